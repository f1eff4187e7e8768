/*
 * Turns an ordered table model into TOML text and reads parsed TOML back into records field by
 * field. For writing, write() hands the root to Writer, which recurses through the tables and asks
 * inline_value() for whatever fits on one line. For reading, parse() yields a toml++ table, and
 * RecordReader checks each requested field's type, building nested readers whose longer paths name
 * the field in errors. Failures travel as results, and the first one ends the work.
 */
#include "settings/toml_io.hpp"

#include <fmt/format.h>

#include "vokari/core/utf8.hpp"

namespace vokari::toml_io {

// Keys and values are parallel lists sharing an index. A repeated key is not detected and would be
// written twice, which TOML does not allow, so callers add each key once.
Table& Table::add(std::string key, Value value) {
    keys_.push_back(std::move(key));
    values_.push_back(std::move(value));
    return *this;
}

// Defined here because Value is still incomplete where Table is declared. The index is not checked
// and must be below size().
const Value& Table::value(std::size_t i) const { return values_[i]; }

// No constructor takes a number, so this starts from a bool value and then overwrites the kind;
// flag_ stays false and goes unread for this kind.
Value Value::integer(std::int64_t v) {
    Value out(false);
    out.kind_ = Kind::Int;
    out.int_ = v;
    return out;
}

Value Value::unsigned_integer(std::uint64_t v) {
    Value out(false);
    out.kind_ = Kind::UInt;
    out.uint_ = v;
    return out;
}

Status check_utf8(std::string_view text) {
    const auto bad = utf8::first_error(text);
    if (!bad) return {};
    const auto& [at, step] = *bad;
    // Worded as the TOML reader reports it, counting the valid bytes of the sequence.
    if (step.status == utf8::Status::Truncated) {
        return Err(ErrorCode::StoredTextNotUtf8, fmt::format("incomplete utf-8 byte sequence from index {}", at));
    }
    return Err(ErrorCode::StoredTextNotUtf8, fmt::format("invalid utf-8 sequence of {} bytes from index {}", step.size, at));
}

namespace {

// Tells whether a key can stand without quotes. A key such as a.b must be quoted, since a bare dot
// would make it a b inside a, and an empty key can only be written as a quoted one.
bool bare_key(std::string_view k) {
    if (k.empty()) return false;
    for (char c : k) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

Result<std::string> toml_string(std::string_view s) {
    // Checked up front so that the loop can copy multi-byte sequences through byte by byte. The
    // message leaves the text itself out.
    if (!check_utf8(s)) return Err(ErrorCode::StoredTextNotUtf8, "a text to be written is not valid UTF-8");
    std::string out = "\"";
    for (char ch : s) {
        // Where char is signed, a byte such as 0xC3 would be negative, pass the test for control
        // characters below and be escaped instead of copied.
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20 || c == 0x7f) out += fmt::format("\\u{:04X}", c);
                else out.push_back(ch);
        }
    }
    out += "\"";
    return out;
}

Result<std::string> key_text(std::string_view k) {
    if (bare_key(k)) return std::string(k);
    return toml_string(k);
}

// True only for a non-empty array holding nothing but tables. An empty array has no element to
// carry a [[header]], so it counts as plain and is written as []; a mixed array is plain too, with
// its tables inline.
bool is_table_list(const Value& v) {
    if (v.kind() != Value::Kind::Array || v.items().empty()) return false;
    for (const auto& item : v.items())
        if (item.kind() != Value::Kind::Table) return false;
    return true;
}

bool is_plain(const Value& v) { return v.kind() != Value::Kind::Table && !is_table_list(v); }

Result<std::string> inline_value(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::String: return toml_string(v.text());
        case Value::Kind::Bool: return std::string(v.flag() ? "true" : "false");
        case Value::Kind::Int: return std::to_string(v.int_value());
        case Value::Kind::UInt:
            // TOML integers are signed 64-bit: 9223372036854775807 is still written, one more
            // fails.
            if (v.uint_value() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return Err(ErrorCode::StoredValueOutOfRange, "out-of-range value for u64 type");
            return std::to_string(v.uint_value());
        case Value::Kind::Array: {
            std::string out = "[";
            for (std::size_t i = 0; i < v.items().size(); ++i) {
                if (i) out += ", ";
                VOKARI_TRY(std::string item, inline_value(v.items()[i]));
                out += item;
            }
            return out + "]";
        }
        // Reached only through an array that is written on one line, because body() gives a table
        // held directly by a key its own section.
        case Value::Kind::Table: {
            const Table& t = v.table();
            if (t.size() == 0) return std::string("{}");
            std::string out = "{ ";
            for (std::size_t i = 0; i < t.size(); ++i) {
                if (i) out += ", ";
                VOKARI_TRY(std::string k, key_text(t.key(i)));
                VOKARI_TRY(std::string item, inline_value(t.value(i)));
                out += k + " = " + item;
            }
            return out + " }";
        }
    }
    return Err(ErrorCode::StoredFieldType, "unknown value kind");
}

class Writer {
public:
    // Writes the table's content without its header, in two passes. Every key after a header
    // belongs to that header's table, so the plain keys must all be out before the first sub-table
    // opens.
    Status body(const Table& t, const std::string& path) {
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (!is_plain(t.value(i))) continue;
            VOKARI_TRY(std::string k, key_text(t.key(i)));
            VOKARI_TRY(std::string v, inline_value(t.value(i)));
            out_ += k + " = " + v + "\n";
        }
        for (std::size_t i = 0; i < t.size(); ++i) {
            const Value& v = t.value(i);
            if (is_plain(v)) continue;
            VOKARI_TRY(std::string k, key_text(t.key(i)));
            // The path is built from keys already quoted where needed: key b.c under a gives
            // a."b.c", which reads back as two levels, not three.
            std::string child = path.empty() ? k : path + "." + k;
            if (v.kind() == Value::Kind::Table) {
                VOKARI_TRY_STATUS(section(v.table(), child));
            } else {
                for (const auto& item : v.items()) {
                    separate();
                    // Each element repeats the same header, which starts a new one; sub-table
                    // headers written by the nested body() then attach to this latest element.
                    out_ += "[[" + child + "]]\n";
                    VOKARI_TRY_STATUS(body(item.table(), child));
                }
            }
        }
        return {};
    }

    std::string take() { return std::move(out_); }

private:
    Status section(const Table& t, const std::string& path) {
        bool has_plain = false;
        for (std::size_t i = 0; i < t.size(); ++i) has_plain = has_plain || is_plain(t.value(i));
        // A table with only sub-tables is defined by their headers; an empty one needs its own.
        if (has_plain || t.size() == 0) {
            separate();
            out_ += "[" + path + "]\n";
        }
        return body(t, path);
    }

    // Puts a blank line before a header, except at the very top of the document.
    void separate() {
        if (!out_.empty()) out_ += "\n";
    }

    std::string out_;
};

}  // namespace

Result<std::string> write(const Table& root) {
    Writer w;
    // The root has an empty path and so no header. On failure the partial text is dropped with the
    // writer.
    VOKARI_TRY_STATUS(w.body(root, ""));
    return w.take();
}

std::string position(const toml::node& node) {
    const auto& b = node.source().begin;
    return fmt::format("line {}, column {}", b.line, b.column);
}

Result<toml::table> parse(std::string_view text) {
    try {
        return toml::parse(text);
    } catch (const toml::parse_error& e) {
        // toml++'s own description quotes the offending text; keep only where it is.
        const auto& b = e.source().begin;
        return Err(ErrorCode::StoredFileSyntax, fmt::format("TOML parse error at line {}, column {}", b.line, b.column));
    }
}

// Gives the dotted path used in messages, such as a.b for key b in table a. Unlike the writer's
// paths it adds no quotes, so it is for display only.
std::string RecordReader::child_path(std::string_view key) const {
    return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

ReadStatus RecordReader::missing(std::string_view key) const {
    if (path_.empty()) return Err(ErrorCode::StoredFieldMissing, fmt::format("missing field `{}`", key));
    return Err(ErrorCode::StoredFieldMissing, fmt::format("missing field `{}` in `{}`", key, path_));
}

ReadStatus RecordReader::wrong_type(std::string_view key, const toml::node& node, std::string_view expected) const {
    return Err(ErrorCode::StoredFieldType, fmt::format("invalid type for `{}` at {}: expected {}", child_path(key), position(node), expected));
}

ReadStatus RecordReader::unknown_variant(std::string_view key, const toml::node& node,
                                         std::string_view expected) const {
    return Err(ErrorCode::StoredVariantUnknown, fmt::format("unknown variant for `{}` at {}: expected {}", child_path(key), position(node), expected));
}

// The limit comes from the field's own type: for an 8-bit unsigned field the message says from 0
// to 255.
ReadStatus RecordReader::out_of_range(std::string_view key, const toml::node& node, std::uint64_t max) const {
    return Err(ErrorCode::StoredValueOutOfRange, fmt::format("invalid value for `{}` at {}: expected an integer from 0 to {}", child_path(key),
                           position(node), max));
}

ReadStatus RecordReader::text(std::string_view key, std::string& out) const {
    const toml::node* node = table_->get(key);
    if (node == nullptr) return {};
    auto* s = node->as_string();
    if (s == nullptr) return wrong_type(key, *node, "a string");
    out = s->get();
    return {};
}

ReadStatus RecordReader::required_text(std::string_view key, std::string& out) const {
    // text() treats an absent key as success, so presence has to be settled first.
    if (!has(key)) return missing(key);
    return text(key, out);
}

ReadStatus RecordReader::optional_text(std::string_view key, std::optional<std::string>& out) const {
    if (!has(key)) {
        out.reset();
        return {};
    }
    // Read into a local first, so a field of the wrong type leaves `out` as it was.
    std::string v;
    VOKARI_TRY_STATUS(text(key, v));
    out = std::move(v);
    return {};
}

ReadStatus RecordReader::flag(std::string_view key, bool& out) const {
    const toml::node* node = table_->get(key);
    if (node == nullptr) return {};
    auto* b = node->as_boolean();
    if (b == nullptr) return wrong_type(key, *node, "a boolean");
    out = b->get();
    return {};
}

ReadStatus RecordReader::required_flag(std::string_view key, bool& out) const {
    if (!has(key)) return missing(key);
    return flag(key, out);
}

// An absent optional record succeeds without calling `read`, so the target keeps its values. The
// nested reader only points at the table, so it must not be kept beyond the parsed document.
ReadStatus RecordReader::record(std::string_view key, bool required,
                                const std::function<ReadStatus(const RecordReader&)>& read) const {
    const toml::node* node = table_->get(key);
    if (node == nullptr) return required ? missing(key) : ReadStatus{};
    auto* t = node->as_table();
    if (t == nullptr) return wrong_type(key, *node, "a table");
    return read(RecordReader(*t, child_path(key)));
}

ReadStatus RecordReader::records(std::string_view key,
                                 const std::function<ReadStatus(const RecordReader&)>& read_element) const {
    const toml::node* node = table_->get(key);
    if (node == nullptr) return {};
    auto* a = node->as_array();
    if (a == nullptr) return wrong_type(key, *node, "an array of tables");
    for (std::size_t i = 0; i < a->size(); ++i) {
        const toml::node& element = *a->get(i);
        // Indexes count from zero: the second element of list is named list[1], and its field x
        // appears as list[1].x.
        std::string element_path = fmt::format("{}[{}]", child_path(key), i);
        auto* t = element.as_table();
        if (t == nullptr)
            return Err(ErrorCode::StoredFieldType, fmt::format("invalid type for `{}` at {}: expected a table", element_path, position(element)));
        // Stops at the first element that fails; what `read_element` stored for earlier ones is
        // not undone here.
        VOKARI_TRY_STATUS(read_element(RecordReader(*t, element_path)));
    }
    return {};
}

// Accepts two shapes: key = "a" goes to `unit`, and key = { b = { x = 1 } } goes to `data` with
// the name b and a reader over its fields.
ReadStatus RecordReader::tagged(
    std::string_view key, bool required, const std::function<bool(std::string_view)>& unit,
    const std::function<Result<bool>(std::string_view, const RecordReader&)>& data,
    const std::string& expected) const {
    const toml::node* node = table_->get(key);
    if (node == nullptr) return required ? missing(key) : ReadStatus{};
    if (auto* s = node->as_string()) {
        if (unit(s->get())) return {};
        return unknown_variant(key, *node, expected);
    }
    auto* t = node->as_table();
    if (t == nullptr) return wrong_type(key, *node, "a string or a table");
    // The single key is the variant's name, so an empty table names none and two keys leave the
    // choice open; both are refused.
    if (t->size() != 1) return unknown_variant(key, *node, expected);
    // toml++ hands out entries through a proxy that lives in the iterator.
    auto entry = t->begin();
    const toml::key& name = entry->first;
    const toml::node& fields = entry->second;
    auto* ft = fields.as_table();
    if (ft == nullptr) {
        return Err(ErrorCode::StoredFieldType, fmt::format("invalid type for `{}` at {}: expected a table of fields", child_path(key),
                               position(fields)));
    }
    // An error from reading the fields is passed on as it is, while a plain false means the name
    // is unknown and gets its message below. The fields' path includes the variant, as in key.b.x.
    VOKARI_TRY(bool known, data(name.str(), RecordReader(*ft, child_path(key) + "." + std::string(name.str()))));
    if (!known) return unknown_variant(key, *node, expected);
    return {};
}

}  // namespace vokari::toml_io
