#pragma once
// One table of fields per record: each field's key in the file and the member it is held in. The
// record's writing, reading and any access by position go through its table, so a field is named
// once and keeps its place in the file.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "settings/toml_io.hpp"

namespace vokari::toml_io {

// A field the plain kinds do not cover, written and read by the record's own functions; a write
// of none leaves the key out.
template <class R>
struct NestedField {
    std::optional<Value> (*write)(const R& record);
    ReadStatus (*read)(const RecordReader& reader, std::string_view key, R& record);
};

template <class R>
struct Field {
    std::string_view key;
    // Text and flags keep the record's value when their key is absent; an optional text is
    // written only when present and reads as none when absent.
    // Numbers are checked against their member's range when read.
    std::variant<std::string R::*, bool R::*, std::optional<std::string> R::*, std::uint32_t R::*, std::uint8_t R::*,
                 NestedField<R>>
        member;
};

template <class R>
Table write_fields(const R& record, std::span<const Field<R>> fields) {
    Table t;
    for (const auto& f : fields) {
        if (auto* text = std::get_if<std::string R::*>(&f.member)) {
            t.add(std::string(f.key), record.**text);
        } else if (auto* flag = std::get_if<bool R::*>(&f.member)) {
            t.add(std::string(f.key), record.**flag);
        } else if (auto* optional = std::get_if<std::optional<std::string> R::*>(&f.member)) {
            if (const auto& value = record.**optional) t.add(std::string(f.key), *value);
        } else if (auto* u32 = std::get_if<std::uint32_t R::*>(&f.member)) {
            t.add(std::string(f.key), Value::integer(record.**u32));
        } else if (auto* u8 = std::get_if<std::uint8_t R::*>(&f.member)) {
            t.add(std::string(f.key), Value::integer(record.**u8));
        } else if (auto value = std::get<NestedField<R>>(f.member).write(record)) {
            t.add(std::string(f.key), std::move(*value));
        }
    }
    return t;
}

template <class R>
ReadStatus read_fields(const RecordReader& r, R& record, std::span<const Field<R>> fields) {
    for (const auto& f : fields) {
        if (auto* text = std::get_if<std::string R::*>(&f.member)) {
            VOKARI_TRY_STATUS(r.text(f.key, record.**text));
        } else if (auto* flag = std::get_if<bool R::*>(&f.member)) {
            VOKARI_TRY_STATUS(r.flag(f.key, record.**flag));
        } else if (auto* optional = std::get_if<std::optional<std::string> R::*>(&f.member)) {
            VOKARI_TRY_STATUS(r.optional_text(f.key, record.**optional));
        } else if (auto* u32 = std::get_if<std::uint32_t R::*>(&f.member)) {
            VOKARI_TRY_STATUS(r.number(f.key, record.**u32));
        } else if (auto* u8 = std::get_if<std::uint8_t R::*>(&f.member)) {
            VOKARI_TRY_STATUS(r.number(f.key, record.**u8));
        } else {
            VOKARI_TRY_STATUS(std::get<NestedField<R>>(f.member).read(r, f.key, record));
        }
    }
    return {};
}

}  // namespace vokari::toml_io
