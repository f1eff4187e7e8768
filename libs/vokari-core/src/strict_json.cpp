#include "vokari/core/strict_json.hpp"

#include <iterator>
#include <unordered_set>

#include "json_text.hpp"

namespace vokari::json {

namespace {

// Walks the text for nlohmann's lexer and remembers the last byte it looked at, which is how
// our own faults (duplicates, depth, trailing text) get a position: the SAX callbacks get none.
class TrackingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    TrackingIterator() = default;
    TrackingIterator(const char* p, const char** last) : p_(p), last_(last) {}

    char operator*() const {
        *last_ = p_;
        return *p_;
    }
    TrackingIterator& operator++() {
        ++p_;
        return *this;
    }
    TrackingIterator operator++(int) {
        TrackingIterator old = *this;
        ++p_;
        return old;
    }
    bool operator==(const TrackingIterator& o) const { return p_ == o.p_; }
    bool operator!=(const TrackingIterator& o) const { return p_ != o.p_; }

private:
    const char* p_ = nullptr;
    const char** last_ = nullptr;
};

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

class Builder : public nlohmann::json_sax<Json> {
public:
    Builder(std::string_view text, std::size_t max_depth, std::string_view keep_last = {})
        : text_(text), max_depth_(max_depth), keep_last_(keep_last) {}

    const char* last = nullptr;

    bool null() override { return put(Json(nullptr), false); }
    bool boolean(bool v) override { return put(Json(v), false); }
    bool number_integer(number_integer_t v) override { return put(Json(v), true); }
    bool number_unsigned(number_unsigned_t v) override { return put(Json(v), true); }
    bool number_float(number_float_t v, const string_t&) override { return put(Json(v), true); }
    bool string(string_t& v) override { return put(Json(std::move(v)), false); }
    bool binary(binary_t&) override { return fault(ErrorCode::JsonSyntax, "unexpected binary value", offset()); }

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& k) override {
        auto& seen = keys_.back();
        if (!seen.insert(k).second) {
            if (keep_last_object_ != stack_.back()) {
                return fault(ErrorCode::JsonDuplicate, "duplicate field `" + short_text(k) + "`", offset());
            }
            stack_.back()->get_ptr<Json::object_t*>()->erase(k);
        }
        key_ = std::move(k);
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        if (root_done_) {
            // The value is whole: whatever the lexer tripped over lies after it.
            std::size_t at = root_end_;
            while (at < text_.size() && is_ws(text_[at])) ++at;
            return fault(ErrorCode::JsonTrailing, "trailing characters", at);
        }
        // The lexer counts the end of input as one more character read.
        if (position > text_.size()) {
            const bool in_string = std::string_view(ex.what()).find("missing closing quote") != std::string_view::npos;
            const char* what = in_string ? "EOF while parsing a string" : "EOF while parsing a value";
            return fault(ErrorCode::JsonEof, what, text_.size());
        }
        return fault(ErrorCode::JsonSyntax, syntax_message(ex.what()), position == 0 ? 0 : position - 1);
    }

    std::optional<JsonError> error;
    Json root;

private:
    std::size_t offset() const { return last ? static_cast<std::size_t>(last - text_.data()) : 0; }

    bool fault(ErrorCode why, std::string message, std::size_t at) {
        auto [line, column] = line_column(text_, at);
        error = JsonError(why, std::move(message), line, column);
        return false;
    }

    // Places a finished value: as the root, as an array element, or under the pending key.
    Json* place(Json&& v) {
        if (stack_.empty()) {
            root = std::move(v);
            return &root;
        }
        Json* top = stack_.back();
        if (top->is_array()) {
            auto& arr = *top->get_ptr<Json::array_t*>();
            arr.push_back(std::move(v));
            return &arr.back();
        }
        // Uniqueness was checked by key(); append without ordered_map's linear search.
        auto& obj = *top->get_ptr<Json::object_t*>();
        obj.Container::emplace_back(std::move(key_), std::move(v));
        return &obj.back().second;
    }

    bool put(Json&& v, bool number) {
        place(std::move(v));
        if (stack_.empty()) finish_root(number);
        return true;
    }

    bool open(Json&& container) {
        if (stack_.size() + 1 > max_depth_) {
            return fault(ErrorCode::JsonDepth, "recursion limit exceeded", offset());
        }
        const bool object = container.is_object();
        const bool keep_last = object && !keep_last_.empty() && stack_.size() == 1 && stack_.back()->is_object() &&
                               key_ == keep_last_;
        stack_.push_back(place(std::move(container)));
        if (keep_last) keep_last_object_ = stack_.back();
        if (object) keys_.emplace_back();
        return true;
    }

    bool close() {
        if (stack_.back()->is_object()) keys_.pop_back();
        if (stack_.back() == keep_last_object_) keep_last_object_ = nullptr;
        stack_.pop_back();
        if (stack_.empty()) finish_root(false);
        return true;
    }

    void finish_root(bool number) {
        root_done_ = true;
        // A number is only known to end when the lexer has read one byte past it; that byte
        // may already be the trailing text. Every other value ends on its own last byte.
        root_end_ = offset() + (number ? 0 : 1);
    }

    std::string_view text_;
    std::size_t max_depth_;
    std::string_view keep_last_;
    const Json* keep_last_object_ = nullptr;
    std::vector<Json*> stack_;
    std::vector<std::unordered_set<std::string>> keys_;
    std::string key_;
    bool root_done_ = false;
    std::size_t root_end_ = 0;
};

}  // namespace

std::string JsonError::to_string() const {
    if (line == 0) return message;
    return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

JsonResult<Json> parse_strict(std::string_view text, const ParseOptions& options) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (text.starts_with(bom) && !options.allow_bom) {
        return Err(JsonError{ErrorCode::JsonBom, "byte order mark not allowed", 1, 1});
    }
    Builder builder(text, options.max_depth, options.keep_last_duplicates_in);
    TrackingIterator first(text.data(), &builder.last);
    TrackingIterator end(text.data() + text.size(), &builder.last);
    const bool ok = Json::sax_parse(first, end, &builder, nlohmann::detail::input_format_t::json, true, false);
    if (!ok || builder.error) {
        if (builder.error) return Err(std::move(*builder.error));
        return Err(JsonError{ErrorCode::JsonSyntax, "invalid JSON", 1, 0});
    }
    // nlohmann's lexer takes a NUL byte for the end of input; a whole value followed by one
    // must not hide whatever comes after it.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        auto [line, column] = line_column(text, nul);
        return Err(JsonError{ErrorCode::JsonTrailing, "trailing characters", line, column});
    }
    return std::move(builder.root);
}

}  // namespace vokari::json
