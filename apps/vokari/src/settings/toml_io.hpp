#pragma once
// Reading and writing of the program's TOML files. Writing goes through an ordered table model,
// so keys come out in the order the records declare them; reading uses toml++ with strict
// per-field checks. No message here ever quotes the file's text: the credentials file holds keys.
#include <toml++/toml.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vokari/core/result.hpp"

namespace vokari::toml_io {

class Value;

// A table whose keys keep the order in which they were added.
class Table {
public:
    Table& add(std::string key, Value value);
    std::size_t size() const { return keys_.size(); }
    const std::string& key(std::size_t i) const { return keys_[i]; }
    const Value& value(std::size_t i) const;

private:
    std::vector<std::string> keys_;
    std::vector<Value> values_;
};

class Value {
public:
    enum class Kind { String, Bool, Int, UInt, Array, Table };

    Value(std::string text) : kind_(Kind::String), text_(std::move(text)) {}
    Value(const char* text) : kind_(Kind::String), text_(text) {}
    Value(bool flag) : kind_(Kind::Bool), flag_(flag) {}
    Value(std::vector<Value> items) : kind_(Kind::Array), items_(std::move(items)) {}
    Value(Table table) : kind_(Kind::Table), table_(std::move(table)) {}
    static Value integer(std::int64_t v);
    // Unsigned numbers above the largest TOML integer make the writer fail.
    static Value unsigned_integer(std::uint64_t v);

    Kind kind() const { return kind_; }
    const std::string& text() const { return text_; }
    bool flag() const { return flag_; }
    std::int64_t int_value() const { return int_; }
    std::uint64_t uint_value() const { return uint_; }
    const std::vector<Value>& items() const { return items_; }
    const Table& table() const { return table_; }

private:
    Kind kind_;
    std::string text_;
    bool flag_ = false;
    std::int64_t int_ = 0;
    std::uint64_t uint_ = 0;
    std::vector<Value> items_;
    Table table_;
};

using Array = std::vector<Value>;

// The document in the plain layout: a table's plain keys first (arrays of plain values on one
// line, empty arrays as []), then its tables as [sections] and its non-empty lists of tables as
// [[arrays of tables]], in key order. Fails on an unsigned value above 2^63-1 (out of range) and
// on text that is not valid UTF-8 (which no reader could load back).
Result<std::string> write(const Table& root);

// Fails with StoredTextNotUtf8, describing the first invalid UTF-8 sequence, when the text is not
// valid UTF-8.
Status check_utf8(std::string_view text);

// Parses a document. A syntax error (StoredFileSyntax) is described by its line and column only.
Result<toml::table> parse(std::string_view text);

// A field's failure carries what went wrong as its code (StoredFieldMissing, StoredFieldType,
// StoredVariantUnknown, StoredValueOutOfRange) and the field's path and place as its detail.
using ReadStatus = Status;

// A variant name with the value it stands for.
template <class E>
using Names = std::span<const std::pair<std::string_view, E>>;

// Reads the fields of one TOML table into a record. Keys are matched exactly; keys the record
// does not know are never looked at. Every check fails with a message naming the field path.
class RecordReader {
public:
    RecordReader(const toml::table& table, std::string path) : table_(&table), path_(std::move(path)) {}

    bool has(std::string_view key) const { return table_->contains(key); }
    const std::string& path() const { return path_; }
    std::string child_path(std::string_view key) const;

    // Optional fields keep `out` when the key is absent; required ones fail.
    ReadStatus text(std::string_view key, std::string& out) const;
    ReadStatus required_text(std::string_view key, std::string& out) const;
    ReadStatus optional_text(std::string_view key, std::optional<std::string>& out) const;
    ReadStatus flag(std::string_view key, bool& out) const;
    ReadStatus required_flag(std::string_view key, bool& out) const;

    template <class T>
    ReadStatus number(std::string_view key, T& out) const {
        return number_impl(key, out, false);
    }
    template <class T>
    ReadStatus required_number(std::string_view key, T& out) const {
        return number_impl(key, out, true);
    }
    template <class T>
    ReadStatus optional_number(std::string_view key, std::optional<T>& out) const {
        if (!has(key)) {
            out.reset();
            return {};
        }
        T v{};
        VOKARI_TRY_STATUS(number_impl(key, v, true));
        out = v;
        return {};
    }

    // A variant without fields, stored as its name.
    template <class E>
    ReadStatus unit_variant(std::string_view key, E& out, Names<E> names, bool required) const {
        const toml::node* node = table_->get(key);
        if (node == nullptr) return required ? missing(key) : ReadStatus{};
        auto* s = node->as_string();
        if (s == nullptr) return wrong_type(key, *node, "a string");
        for (const auto& [name, value] : names) {
            if (s->get() == name) {
                out = value;
                return {};
            }
        }
        return unknown_variant(key, *node, names_list(names));
    }

    // A nested record; `read` fills it from its table (standard or inline).
    ReadStatus record(std::string_view key, bool required,
                      const std::function<ReadStatus(const RecordReader&)>& read) const;

    // A list of records: an array whose every element is a table.
    ReadStatus records(std::string_view key,
                       const std::function<ReadStatus(const RecordReader&)>& read_element) const;

    // A variant with or without fields: a string naming a unit variant, or a table holding one
    // key that names a variant with fields and holds a table of its fields.
    // `unit` answers whether a string names a unit variant (and stores it);
    // `data` reads the fields of a named variant, or answers false for an unknown name.
    ReadStatus tagged(std::string_view key, bool required, const std::function<bool(std::string_view)>& unit,
                      const std::function<Result<bool>(std::string_view, const RecordReader&)>& data,
                      const std::string& expected) const;

    ReadStatus missing(std::string_view key) const;
    ReadStatus wrong_type(std::string_view key, const toml::node& node, std::string_view expected) const;
    ReadStatus unknown_variant(std::string_view key, const toml::node& node, std::string_view expected) const;

private:
    template <class T>
    ReadStatus number_impl(std::string_view key, T& out, bool required) const {
        const toml::node* node = table_->get(key);
        if (node == nullptr) return required ? missing(key) : ReadStatus{};
        auto* i = node->as_integer();
        if (i == nullptr) return wrong_type(key, *node, "an integer");
        // TOML integers are signed 64-bit, which also bounds the unsigned 64-bit fields.
        constexpr std::uint64_t max = std::min<std::uint64_t>(std::numeric_limits<T>::max(),
                                                              std::numeric_limits<std::int64_t>::max());
        std::int64_t v = i->get();
        if (v < 0 || static_cast<std::uint64_t>(v) > max) return out_of_range(key, *node, max);
        out = static_cast<T>(v);
        return {};
    }
    ReadStatus out_of_range(std::string_view key, const toml::node& node, std::uint64_t max) const;

    template <class E>
    static std::string names_list(Names<E> names) {
        // Appended piece by piece: GCC 12's optimizer warns falsely about a literal + string.
        std::string out = "one of ";
        bool first = true;
        for (const auto& [name, value] : names) {
            if (!first) out += ", ";
            first = false;
            out += '`';
            out += name;
            out += '`';
        }
        return out;
    }

    const toml::table* table_;
    std::string path_;
};

// "line L, column C" of a node.
std::string position(const toml::node& node);

}  // namespace vokari::toml_io
