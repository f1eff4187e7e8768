// The archive file's exact layout; written by hand because the library writers differ from
// it in number forms and escapes.
#include <cmath>

#include "numbers.hpp"
#include "text.hpp"
#include "vokari/archive/records.hpp"

namespace vokari::archive {

namespace {

// Builds indented JSON by appending to one string. The caller supplies the order, which is not
// checked: open, then key or element before each value, then close. One `first_` flag serves every
// nesting level without a stack, because a container that has just closed is itself a member of
// its parent, so the parent's next member needs a comma.
class Writer {
public:
    Writer() = default;
    // Continues inside an open bracket at `depth`, as after `first` or a later element.
    Writer(int depth, bool first) : depth_(depth), first_(first) {}

    // Moves the text out, so the writer is spent after this call.
    std::string take() { return std::move(out_); }

    void open(char bracket) {
        out_ += bracket;
        ++depth_;
        first_ = true;
    }
    void close(char bracket) {
        // The depth drops before the line break, so the bracket lines up with the line that opened
        // it. A container without members gets no break and reads "[]" or "{}".
        --depth_;
        if (!first_) newline();
        out_ += bracket;
        first_ = false;
    }
    // Starts the next member of an object.
    void key(std::string_view k) {
        // Members and array elements share the comma and line break rule; a key only adds its name
        // and the colon.
        element();
        string(k);
        out_ += ": ";
    }
    // Starts the next element of an array.
    void element() {
        if (!first_) out_ += ',';
        newline();
        first_ = false;
    }

    void string(std::string_view s) {
        static constexpr char kHex[] = "0123456789abcdef";
        out_ += '"';
        // Invalid bytes are replaced before escaping, so whatever a caption holds, the output
        // stays valid UTF-8.
        for (char c : text::valid_utf8(s)) {
            switch (c) {
                case '"': out_ += "\\\""; break;
                case '\\': out_ += "\\\\"; break;
                case '\b': out_ += "\\b"; break;
                case '\t': out_ += "\\t"; break;
                case '\n': out_ += "\\n"; break;
                case '\f': out_ += "\\f"; break;
                case '\r': out_ += "\\r"; break;
                default:
                    if (static_cast<unsigned char>(c) < 0x20) {
                        out_ += "\\u00";
                        out_ += kHex[(c >> 4) & 0xF];
                        out_ += kHex[c & 0xF];
                    } else {
                        out_ += c;
                    }
            }
        }
        out_ += '"';
    }
    // Elements of the open array written before by a Writer at this depth.
    void elements(std::string_view text) {
        // Returning early leaves `first_` set, so close still writes an empty array as "[]".
        if (text.empty()) return;
        out_ += text;
        first_ = false;
    }
    void reserve(std::size_t bytes) { out_.reserve(bytes); }

    void boolean(bool b) { out_ += b ? "true" : "false"; }
    void unsigned_int(std::uint64_t v) { out_ += std::to_string(v); }
    void null() { out_ += "null"; }
    void counter(const std::optional<double>& v) {
        // JSON has no form for NaN or infinity, so both are written as null, like an absent
        // counter; json_counter needs a finite value.
        if (v && std::isfinite(*v)) {
            out_ += numbers::json_counter(*v);
        } else {
            null();
        }
    }
    void optional_string(const std::optional<std::string>& s) {
        if (s) {
            string(*s);
        } else {
            null();
        }
    }

    void text_member(std::string_view k, std::string_view v) {
        key(k);
        string(v);
    }
    void unsigned_member(std::string_view k, std::uint64_t v) {
        key(k);
        unsigned_int(v);
    }
    void bool_member(std::string_view k, bool v) {
        key(k);
        boolean(v);
    }
    void counter_member(std::string_view k, const std::optional<double>& v) {
        key(k);
        counter(v);
    }

private:
    // Two spaces for each open bracket: at depth 2 the next line starts with four.
    void newline() {
        out_ += '\n';
        out_.append(static_cast<std::size_t>(depth_) * 2, ' ');
    }

    std::string out_;
    int depth_ = 0;
    bool first_ = true;
};

void write_tokens(Writer& w, const TokenUsage& t) {
    w.open('{');
    w.counter_member("total_tokens", t.total_tokens);
    w.counter_member("input_tokens", t.input_tokens);
    w.counter_member("output_tokens", t.output_tokens);
    w.counter_member("input_audio_tokens", t.input_audio_tokens);
    w.counter_member("input_text_tokens", t.input_text_tokens);
    w.counter_member("input_image_tokens", t.input_image_tokens);
    w.counter_member("output_audio_tokens", t.output_audio_tokens);
    w.counter_member("output_text_tokens", t.output_text_tokens);
    w.close('}');
}

void write_caption(Writer& w, const Caption& c) {
    w.open('{');
    w.bool_member("mine", c.mine);
    w.text_member("original", c.original);
    w.text_member("translation", c.translation);
    w.unsigned_member("elapsed_ms", c.elapsed_ms);
    // Only where known, so that a record without them reads as older programs wrote it.
    if (!c.source_language.empty()) w.text_member("source_language", c.source_language);
    if (!c.target_language.empty()) w.text_member("target_language", c.target_language);
    w.close('}');
}

void write_bill(Writer& w, const ArchivedBill& b) {
    w.open('{');
    w.text_member("id", b.id);
    w.text_member("direction", b.direction);
    w.text_member("model", b.model);
    w.unsigned_member("started_at_ms", b.started_at_ms);
    w.unsigned_member("ended_at_ms", b.ended_at_ms);
    w.unsigned_member("connected_ms", b.connected_ms);
    w.key("tokens");
    // The key is written either way, with null for missing tokens; `usage_note` below is left out
    // altogether when it has no name.
    if (b.tokens) {
        write_tokens(w, *b.tokens);
    } else {
        w.null();
    }
    w.bool_member("finalized", b.finalized);
    w.key("error");
    w.optional_string(b.error);
    if (const std::string_view note = usage_note_name(b.usage_note); !note.empty()) w.text_member("usage_note", note);
    // Only a failure has a code: the other bills are written as before it was kept.
    if (b.error_code != ErrorCode::None) {
        w.text_member("error_code", error_code_name(b.error_code));
        w.text_member("error_detail", b.error_detail);
    }
    w.bool_member("personal_api", b.personal_api);
    w.close('}');
}

}  // namespace

namespace {

// The members before the captions, then the captions' array opened; the captions go in next.
void write_head(Writer& w, const Session& s) {
    // Leaves two brackets open, the object's and the array's, which write_tail must close on the
    // same writer.
    w.open('{');
    w.text_member("mode", s.mode.word());
    w.text_member("source_code", s.source_code);
    w.text_member("target_code", s.target_code);
    w.text_member("listen_source_code", s.listen_source_code);
    w.text_member("listen_target_code", s.listen_target_code);
    w.text_member("id", s.id);
    w.text_member("started_at", format_rfc3339(s.started_at));
    w.key("ended_at");
    if (s.ended_at) {
        w.string(format_rfc3339(*s.ended_at));
    } else {
        w.null();
    }
    w.text_member("provider", s.provider);
    w.text_member("direction", s.direction);
    w.key("captions");
    w.open('[');
}

// Closes the captions' array and writes what follows it.
void write_tail(Writer& w, const Session& s) {
    // Expects the writer as write_head left it, with nothing but complete caption elements added
    // since.
    w.close(']');
    w.key("bills");
    w.open('[');
    for (const ArchivedBill& b : s.bills) {
        w.element();
        write_bill(w, b);
    }
    w.close(']');
    w.close('}');
}

// The depth of the captions' elements: inside the session's object and the array.
constexpr int kCaptionDepth = 2;

}  // namespace

// Serialises every caption afresh; the overload with a cache must give the same text.
std::string Session::to_json() const {
    Writer w;
    write_head(w, *this);
    for (const Caption& c : captions) {
        w.element();
        write_caption(w, c);
    }
    write_tail(w, *this);
    return w.take();
}

// Reuses the text of rows written by an earlier call and serialises the rest. Rows below
// `clean_rows` are taken over without comparison, so whoever changes such a row must lower
// `clean_rows` first, or the old text is written again.
std::string Session::to_json(CaptionsJson& cache) const {
    // Rows of another session are of no use: all is dropped except the running count of serialised
    // rows.
    if (cache.session_id != id) cache = CaptionsJson{id, {}, {}, 0, cache.serialised};
    // A row is kept only if it is clean, has a recorded end and still exists. With 5 clean rows, 5
    // ends and 3 captions left, 3 are kept and the text is cut at the third end.
    const std::size_t kept = std::min({cache.clean_rows, cache.ends.size(), captions.size()});
    cache.ends.resize(kept);
    // Calling back() on an empty vector is undefined, hence the test for no kept rows.
    cache.text.resize(kept ? cache.ends.back() : 0);
    for (std::size_t row = kept; row < captions.size(); ++row) {
        // Each row gets a writer that starts at the captions' depth. Its text includes the comma
        // before it, for all but row 0, so cutting the cache at any recorded end leaves a
        // well-formed list.
        Writer element(kCaptionDepth, row == 0);
        element.element();
        write_caption(element, captions[row]);
        cache.text += element.take();
        cache.ends.push_back(cache.text.size());
        ++cache.serialised;
    }
    cache.clean_rows = captions.size();
    Writer w;
    // The extra bytes are only headroom for the head and the bills; a longer text still fits, at
    // the price of a reallocation.
    w.reserve(cache.text.size() + 4096);
    write_head(w, *this);
    w.elements(cache.text);
    write_tail(w, *this);
    return w.take();
}

}  // namespace vokari::archive
