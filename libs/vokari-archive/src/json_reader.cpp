// The strict archive reader: a file is taken whole or not at all.
#include <functional>
#include <initializer_list>

#include "vokari/archive/records.hpp"
#include "vokari/core/strict_json.hpp"

namespace vokari::archive {

namespace {

using json::Json;

// All refusals in this reader go through here, so callers of from_json see one error code and tell
// the causes apart by the message.
Unexpected<Error> unreadable(std::string message) { return Err(ErrorCode::ArchiveUnreadable, std::move(message)); }

using Read = std::function<Status(const Json&)>;

// Ties a JSON name to the function that stores its value. That function writes straight into a
// field of the record being read, so a Member must not outlive the record.
struct Member {
    std::string_view name;
    bool required;
    Read read;
};

// Reads the members that the record defines, in any order; members it does not define are
// skipped (the parser has already checked them and refused repeated names).
Status read_object(const Json& value, std::string_view record, std::initializer_list<Member> members) {
    if (!value.is_object()) return unreadable(std::string(record) + " is not an object");
    // Goes by the order of this list, not that of the file. With several faults, the first one in
    // the list is reported, and fields read before it are already filled in, so a failed record
    // must be thrown away.
    for (const Member& m : members) {
        const auto it = value.find(m.name);
        if (it == value.end()) {
            // A missing optional member leaves its field at the value it had before, which is the
            // record's default.
            if (m.required) return unreadable("missing field `" + std::string(m.name) + "`");
            continue;
        }
        VOKARI_TRY_STATUS(m.read(*it));
    }
    return {};
}

// Puts the kind of value in front of the JSON error, as in "u64: " followed by its text.
Status field_error(std::string_view what, const json::JsonError& e) {
    return unreadable(std::string(what) + ": " + e.to_string());
}

// The returned reader keeps a reference to `out` and writes only when it is run. A null is refused
// like any other value that is not a string, so an optional text member may be absent but not
// null.
Read text(std::string& out) {
    return [&out](const Json& v) -> Status {
        if (!v.is_string()) return unreadable("expected a string, found " + json::describe(v));
        out = v.get<std::string>();
        return {};
    };
}

Read optional_text(std::optional<std::string>& out) {
    return [&out](const Json& v) -> Status {
        if (v.is_null()) {
            out.reset();
            return {};
        }
        // The string must exist before text() can be given a reference to it. If the value is then
        // refused, an empty string stays behind, but the whole record is dropped with it.
        out.emplace();
        return text(*out)(v);
    };
}

// Accepts any string and leaves its meaning to RecordMode::named, so an unfamiliar mode name is
// not refused here.
Read record_mode(RecordMode& out) {
    return [&out](const Json& v) -> Status {
        if (!v.is_string()) return unreadable("expected a string, found " + json::describe(v));
        out = RecordMode::named(v.get_ref<const std::string&>());
        return {};
    };
}

// A code a later program added is no fault of the file: it reads as none, and its text as a record
// without a code.
Read code_name(ErrorCode& out) {
    return [&out](const Json& v) -> Status {
        if (!v.is_string()) return unreadable("expected a code name, found " + json::describe(v));
        out = find_error_code(v.get_ref<const std::string&>()).value_or(ErrorCode::None);
        return {};
    };
}

// A note a later program added is still a note, not a failure.
Read note_name(UsageNote& out) {
    return [&out](const Json& v) -> Status {
        if (!v.is_string()) return unreadable("expected a note name, found " + json::describe(v));
        const UsageNote note = usage_note_named(v.get_ref<const std::string&>());
        // The lookup gives None for a name it does not know. Storing that would say the bill has
        // no note, so it becomes Other.
        out = note == UsageNote::None ? UsageNote::Other : note;
        return {};
    };
}

Read boolean(bool& out) {
    return [&out](const Json& v) -> Status {
        if (!v.is_boolean()) return unreadable("expected a boolean, found " + json::describe(v));
        out = v.get<bool>();
        return {};
    };
}

Read unsigned64(std::uint64_t& out) {
    return [&out](const Json& v) -> Status {
        auto r = json::read<std::uint64_t>(v);
        if (!r) return field_error("u64", r.error());
        out = *r;
        return {};
    };
}

// Null means that no count is known and is kept apart from a count of 0.
Read counter(std::optional<double>& out) {
    return [&out](const Json& v) -> Status {
        if (v.is_null()) {
            out.reset();
            return {};
        }
        auto r = json::read<double>(v);
        if (!r) return field_error("counter", r.error());
        out = *r;
        return {};
    };
}

// Takes the time only as RFC 3339 text; a number is refused, and so is a string that does not
// parse.
Read time(Timestamp& out) {
    return [&out](const Json& v) -> Status {
        if (!v.is_string()) return unreadable("expected a date-time string, found " + json::describe(v));
        const auto t = parse_rfc3339(v.get_ref<const std::string&>());
        if (!t) return unreadable("invalid date-time");
        out = *t;
        return {};
    };
}

// A session without an end may have null here or lack the member; both read as no end. A string
// that is not a valid time still refuses the file.
Read optional_time(std::optional<Timestamp>& out) {
    return [&out](const Json& v) -> Status {
        if (v.is_null()) {
            out.reset();
            return {};
        }
        out.emplace();
        return time(*out)(v);
    };
}

Read tokens(std::optional<TokenUsage>& out) {
    return [&out](const Json& v) -> Status {
        if (v.is_null()) {
            out.reset();
            return {};
        }
        // The value is created first so that the counters below have fields to refer to. An empty
        // object therefore gives a usage record with no counts, which differs from null, where
        // there is no record at all.
        TokenUsage& t = out.emplace();
        return read_object(v, "tokens",
                           {
                               {"total_tokens", false, counter(t.total_tokens)},
                               {"input_tokens", false, counter(t.input_tokens)},
                               {"output_tokens", false, counter(t.output_tokens)},
                               {"input_audio_tokens", false, counter(t.input_audio_tokens)},
                               {"input_text_tokens", false, counter(t.input_text_tokens)},
                               {"input_image_tokens", false, counter(t.input_image_tokens)},
                               {"output_audio_tokens", false, counter(t.output_audio_tokens)},
                               {"output_text_tokens", false, counter(t.output_text_tokens)},
                           });
    };
}

// The two languages may be missing, and the caption then keeps their defaults. The other four
// members must be present, so a caption without its text or time refuses the whole session.
Status read_caption(const Json& v, Caption& c) {
    return read_object(v, "caption",
                       {
                           {"mine", true, boolean(c.mine)},
                           {"original", true, text(c.original)},
                           {"translation", true, text(c.translation)},
                           {"elapsed_ms", true, unsigned64(c.elapsed_ms)},
                           {"source_language", false, text(c.source_language)},
                           {"target_language", false, text(c.target_language)},
                       });
}

// Reads the members first and settles the note afterwards, because that step needs the note, the
// code and the error text together, whatever their order in the file.
Status read_bill(const Json& v, ArchivedBill& b) {
    VOKARI_TRY_STATUS(read_object(v, "bill",
                       {
                           {"id", true, text(b.id)},
                           {"direction", true, text(b.direction)},
                           {"model", true, text(b.model)},
                           {"started_at_ms", true, unsigned64(b.started_at_ms)},
                           {"ended_at_ms", true, unsigned64(b.ended_at_ms)},
                           {"connected_ms", true, unsigned64(b.connected_ms)},
                           {"tokens", false, tokens(b.tokens)},
                           {"finalized", true, boolean(b.finalized)},
                           {"error", false, optional_text(b.error)},
                           {"error_code", false, code_name(b.error_code)},
                           {"error_detail", false, text(b.error_detail)},
                           {"usage_note", false, note_name(b.usage_note)},
                           {"personal_api", false, boolean(b.personal_api)},
                       }));
    // Records written before the note was kept apart have it as their `error`'s words.
    if (b.usage_note == UsageNote::None && b.error_code == ErrorCode::None && b.error) {
        // If the words are not those of a known note, the lookup gives None and the bill stays one
        // with an error. `error` itself is left as it is in both cases.
        b.usage_note = usage_note_named(*b.error);
    }
    return {};
}

template <class T>
Read list(std::vector<T>& out, Status (*element)(const Json&, T&)) {
    // Elements are built in place at the end of `out` and filled by `element`. One bad element
    // ends the reading with its error, so a session is not accepted with some captions or bills
    // left out.
    return [&out, element](const Json& v) -> Status {
        if (!v.is_array()) return unreadable("expected an array, found " + json::describe(v));
        out.clear();
        out.reserve(v.size());
        for (const Json& e : v) {
            VOKARI_TRY_STATUS(element(e, out.emplace_back()));
        }
        return {};
    };
}

}  // namespace

// Parses the text, then fills a session from it, going down through the lists into captions and
// bills. It checks the form of the id member but not whether the id may be used in a path;
// read_entry and read_stored_captions do that before they accept the result.
Result<Session, Error> Session::from_json(std::string_view bytes) {
    // Repeated names, nesting beyond the limit and a leading byte order mark are refused by the
    // parser, before any field is read.
    auto parsed = json::parse_strict(bytes, json::ParseOptions{.max_depth = 127, .allow_bom = false});
    if (!parsed) return unreadable(parsed.error().to_string());
    Session s;
    // A session needs its id, start time, provider, direction and caption list, though the list
    // may be empty. The other members may be missing, so a file without modes, language codes or
    // bills still loads with the defaults.
    VOKARI_TRY_STATUS(read_object(*parsed, "session",
                                  {
                                      {"mode", false, record_mode(s.mode)},
                                      {"source_code", false, text(s.source_code)},
                                      {"target_code", false, text(s.target_code)},
                                      {"listen_source_code", false, text(s.listen_source_code)},
                                      {"listen_target_code", false, text(s.listen_target_code)},
                                      {"id", true, text(s.id)},
                                      {"started_at", true, time(s.started_at)},
                                      {"ended_at", false, optional_time(s.ended_at)},
                                      {"provider", true, text(s.provider)},
                                      {"direction", true, text(s.direction)},
                                      {"captions", true, list(s.captions, &read_caption)},
                                      {"bills", false, list(s.bills, &read_bill)},
                                  }));
    return s;
}

}  // namespace vokari::archive
