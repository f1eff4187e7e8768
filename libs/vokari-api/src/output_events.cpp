/*
 * Reads and writes the records for output events, stop status and submitted input ranges, and
 * checks pages and batches as a whole. Each from_json checks members one at a time, through the
 * readers it passes in; rules that span several members or entries are in the validate methods.
 * from_json does not call validate, so code that receives a page or batch has to call it before
 * relying on those rules. Pages and batches both cover a sequence interval from after_sequence to
 * through.
 */
#include "vokari/api/output_events.hpp"

#include "wire.hpp"

namespace vokari::api {
namespace {

using json::ObjectReader;

// Needs begin <= end; the unsigned subtraction would otherwise wrap to a huge length.
// InputSubmissionBatch::validate checks the order before calling it.
std::uint64_t length(const RangeWire& r) { return r.end - r.begin; }

// All three members count, so the same stream_id under a new input_epoch is a different stream
// whose positions may start over.
bool same_stream(const InputSource& a, const InputSource& b) {
    return a.direction == b.direction && a.stream_id == b.stream_id && a.input_epoch == b.input_epoch;
}

}  // namespace

JsonResult<SubmittedInputRange> SubmittedInputRange::from_json(const Json& value) {
    return detail::read_record<SubmittedInputRange>(value, "struct SubmittedInputRange",
                                                    [](ObjectReader& r, SubmittedInputRange& out) {
                                                        out.turn = r.required("turn", read_nonzero_u64);
                                                        out.output_epoch = r.required("output_epoch", read_nonzero_u64);
                                                        // read_sample_range refuses a reversed range but
                                                        // accepts an empty one. That the source is not empty
                                                        // and that both ranges have equal length is checked
                                                        // later, by InputSubmissionBatch::validate.
                                                        out.source = r.required("source", read_sample_range);
                                                        out.provider = r.required("provider", read_sample_range);
                                                    });
}

Json SubmittedInputRange::to_json() const {
    Json out = Json::object();
    out["turn"] = turn;
    out["output_epoch"] = output_epoch;
    out["source"] = source.to_json();
    out["provider"] = provider.to_json();
    return out;
}

JsonResult<StopStatus> StopStatus::from_json(const Json& value) {
    return detail::read_record<StopStatus>(value, "struct StopStatus", [](ObjectReader& r, StopStatus& out) {
        out.run = r.required("run", RunIdentity::from_json);
        out.stop_id = r.required("stop_id", read_opaque_id);
        out.stop_recorded = r.required<bool>("stop_recorded");
        out.stop_applied = r.required<bool>("stop_applied");
        out.usage_finalized = r.required<bool>("usage_finalized");
    });
}

JsonResult<StopStatus> StopStatus::deserialize(std::string_view text) { return detail::read_text<StopStatus>(text); }

Json StopStatus::to_json() const {
    Json out = Json::object();
    out["run"] = run.to_json();
    out["stop_id"] = stop_id;
    out["stop_recorded"] = stop_recorded;
    out["stop_applied"] = stop_applied;
    out["usage_finalized"] = usage_finalized;
    return out;
}

// Answers only whether this very stop request for this very run has been recorded. stop_applied
// and usage_finalized are left out, so true does not mean that the stop has taken effect or that
// usage is settled. A status for another generation of the same run_id does not count, provided
// run equality compares both members.
bool StopStatus::confirms(const RunIdentity& own_run, std::string_view own_stop_id) const {
    return run == own_run && stop_id == own_stop_id && stop_recorded;
}

JsonResult<OutputEvent> OutputEvent::from_json(const Json& value) {
    return detail::read_record<OutputEvent>(value, "struct OutputEvent", [](ObjectReader& r, OutputEvent& out) {
        out.direction = r.required("direction", read_direction);
        out.control = r.required("control", OutputControl::from_json);
    });
}

Json OutputEvent::to_json() const {
    Json out = Json::object();
    out["direction"] = to_string(direction);
    out["control"] = control.to_json();
    return out;
}

JsonResult<OutputEventPage> OutputEventPage::from_json(const Json& value) {
    return detail::read_record<OutputEventPage>(
        value, "struct OutputEventPage", [](ObjectReader& r, OutputEventPage& out) {
            out.identity = r.required("identity", Identity::from_json);
            out.after_sequence = r.required<std::uint64_t>("after_sequence");
            out.through = r.required<std::uint64_t>("through");
            out.snapshot_required = r.required<bool>("snapshot_required");
            out.more = r.required<bool>("more");
            out.events =
                r.required("events", [](const Json& v) { return json::read_array(v, OutputEvent::from_json); });
        });
}

Json OutputEventPage::to_json() const {
    Json out = Json::object();
    out["identity"] = identity.to_json();
    out["after_sequence"] = after_sequence;
    out["through"] = through;
    out["snapshot_required"] = snapshot_required;
    out["more"] = more;
    out["events"] = detail::array_to_json(events, [](const OutputEvent& e) { return e.to_json(); });
    return out;
}

// Returns the same error code for each broken rule, so a caller learns that the page is invalid
// but not why. Nothing in the page is changed.
Status OutputEventPage::validate() const {
    const auto refuse = [] { return Status(Err(Error(ErrorCode::InvalidOutputEventPage))); };
    for (const OutputEvent& event : events) {
        const auto* caption = std::get_if<OutputControl::Caption>(&event.control.value);
        // The limit is on bytes of text, not characters, so a caption in a multi-byte script
        // reaches it with fewer characters.
        if (caption != nullptr && caption->caption.text.size() > kMaxCaptionBytes) return refuse();
    }
    if (through < after_sequence) return refuse();
    if (events.size() > kMaxPageEvents) return refuse();
    // A page that asks for a snapshot carries nothing else: events and more must both be unset.
    // through may still be ahead of after_sequence, and the remaining rules have nothing to check.
    if (snapshot_required) {
        if (!events.empty() || more) return refuse();
        return {};
    }
    // A page that does not advance can hold no events and promise no further ones. With
    // after_sequence 7 and through 7 only an empty last page passes; through 9 with no events is
    // accepted, so callers should not take an empty page as a sign that nothing advanced.
    if (through == after_sequence && (!events.empty() || more)) return refuse();
    for (const OutputEvent& event : events) {
        const auto* begin = std::get_if<OutputControl::Begin>(&event.control.value);
        // Of the four control kinds only Begin holds a full delivery with its own run and
        // direction. The others have nothing that could contradict the page's identity or the
        // event's direction, so they are skipped.
        if (begin == nullptr) continue;
        if (begin->delivery.run != identity.run || begin->delivery.direction != event.direction) return refuse();
    }
    return {};
}

JsonResult<InputSource> InputSource::from_json(const Json& value) {
    return detail::read_record<InputSource>(value, "struct InputSource", [](ObjectReader& r, InputSource& out) {
        out.direction = r.required("direction", read_direction);
        out.stream_id = r.required("stream_id", read_opaque_id);
        out.input_epoch = r.required("input_epoch", read_nonzero_u64);
    });
}

Json InputSource::to_json() const {
    Json out = Json::object();
    out["direction"] = to_string(direction);
    out["stream_id"] = stream_id;
    out["input_epoch"] = input_epoch;
    return out;
}

JsonResult<InputSubmissionEntry> InputSubmissionEntry::from_json(const Json& value) {
    return detail::read_record<InputSubmissionEntry>(
        value, "struct InputSubmissionEntry", [](ObjectReader& r, InputSubmissionEntry& out) {
            out.source = r.required("source", InputSource::from_json);
            out.range = r.required("range", SubmittedInputRange::from_json);
        });
}

Json InputSubmissionEntry::to_json() const {
    Json out = Json::object();
    out["source"] = source.to_json();
    out["range"] = range.to_json();
    return out;
}

JsonResult<InputSubmissionBatch> InputSubmissionBatch::from_json(const Json& value) {
    return detail::read_record<InputSubmissionBatch>(
        value, "struct InputSubmissionBatch", [](ObjectReader& r, InputSubmissionBatch& out) {
            out.scope = r.required("scope", Scope::from_json);
            out.after_sequence = r.required<std::uint64_t>("after_sequence");
            out.through = r.required<std::uint64_t>("through");
            out.snapshot_required = r.required<bool>("snapshot_required");
            out.entries = r.required(
                "entries", [](const Json& v) { return json::read_array(v, InputSubmissionEntry::from_json); });
        });
}

Json InputSubmissionBatch::to_json() const {
    Json out = Json::object();
    out["scope"] = scope.to_json();
    out["after_sequence"] = after_sequence;
    out["through"] = through;
    out["snapshot_required"] = snapshot_required;
    out["entries"] = detail::array_to_json(entries, [](const InputSubmissionEntry& e) { return e.to_json(); });
    return out;
}

// Applies the rules for the whole batch first and those for single entries after. The size limit
// is tested before the loops because the stream check compares each entry with all earlier ones.
Status InputSubmissionBatch::validate() const {
    const auto refuse = [] { return Status(Err(Error(ErrorCode::InvalidInputSubmissionBatch))); };
    if (through < after_sequence) return refuse();
    if (entries.size() > kMaxBatchEntries) return refuse();
    // An empty batch is accepted whether or not it advances or asks for a snapshot. From here on
    // there is at least one entry, which front() below needs.
    if (entries.empty()) return {};
    // Entries require progress in the sequence and cannot be combined with a snapshot request.
    if (through == after_sequence || snapshot_required) return refuse();
    const InputSubmissionEntry& first = entries.front();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const InputSubmissionEntry& entry = entries[i];
        const RangeWire& source = entry.range.source;
        const RangeWire& provider = entry.range.provider;
        // Ranges read from the wire are ordered; ones built in code are checked here as well.
        if (source.begin > source.end || provider.begin > provider.end) return refuse();
        if (source.end == source.begin) return refuse();
        // The two ranges may sit at different positions but must cover the same number of samples:
        // source 480 to 640 fits provider 0 to 160.
        if (length(provider) != length(source)) return refuse();
        // A batch belongs to one direction, one input epoch and one turn, taken from the first
        // entry. stream_id is not compared, so entries from several streams may be mixed.
        if (entry.source.direction != first.source.direction || entry.source.input_epoch != first.source.input_epoch ||
            entry.range.turn != first.range.turn) {
            return refuse();
        }
        if (i == 0) continue;
        // Provider ranges must follow each other in entry order across all streams. Touching
        // ranges and gaps pass: after 0 to 160 the next may begin at 160 or 200, but not at 159.
        if (entries[i - 1].range.provider.end > provider.begin) return refuse();
        // Source positions are ordered per stream, and entries of one stream need not be
        // neighbours. With stream A at 0 to 160, B at 0 to 160 and then A at 100 to 260, only the
        // comparison with the first entry finds the overlap.
        for (std::size_t j = 0; j < i; ++j) {
            if (same_stream(entries[j].source, entry.source) && entries[j].range.source.end > source.begin) {
                return refuse();
            }
        }
    }
    return {};
}

}  // namespace vokari::api
