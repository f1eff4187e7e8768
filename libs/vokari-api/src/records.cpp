/*
 * Holds the shared building blocks of the wire format: enum names, checked readers for ids,
 * counters and ranges, and the records composed from them. Larger records read nested ones by
 * passing their from_json or a checked reader to the object reader, so a rule enforced in a small
 * reader applies wherever that reader is used. Plain record readers such as those for ranges and
 * PCM formats check only types; separate functions add the limits. Token counters are summed here
 * too, with absent values kept apart from zero.
 */
#include "vokari/api/records.hpp"

#include <array>

#include "wire.hpp"

namespace vokari::api {
namespace {

// These tables serve both directions: to_string indexes them with the enum's numeric value and the
// readers search them for a name. Their order must therefore follow the enumerators, which must
// count up from zero without gaps.
constexpr std::array<std::string_view, 2> kDirections{"speak", "listen"};
constexpr std::array<std::string_view, 2> kCaptionSides{"source", "translation"};
constexpr std::array<std::string_view, 3> kCaptionPhases{"delta", "snapshot", "final"};
constexpr std::array<std::string_view, 4> kControlPhases{"preparing", "active", "recovering", "stopped"};

constexpr std::size_t kMaxOpaqueIdBytes = 96;
constexpr std::uint32_t kMinPcmRate = 8000;
constexpr std::uint32_t kMaxPcmRate = 192000;

bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// PcmWire::from_json accepts whatever 32-bit rate it finds; this reader adds the rate limits for
// formats that belong to a delivery.
JsonResult<PcmWire> read_delivery_format(const Json& value) {
    VOKARI_TRY(PcmWire format, PcmWire::from_json(value));
    VOKARI_TRY_STATUS(validate_pcm_rate(format.rate_hz));
    return format;
}

// An absent addend leaves the sum alone, so two absent counters stay absent instead of turning
// into zero. An absent sum plus 5 becomes 5.
void add(std::optional<double>& into, const std::optional<double>& other) {
    if (other) into = into.value_or(0.0) + *other;
}

}  // namespace

// The value is used as an index without a bounds check, so it must be a declared enumerator; a
// number cast to the enum from elsewhere could read past the table. The same holds for the three
// overloads below.
std::string_view to_string(Direction value) { return kDirections[static_cast<std::size_t>(value)]; }
std::string_view to_string(CaptionSide value) { return kCaptionSides[static_cast<std::size_t>(value)]; }
std::string_view to_string(CaptionPhase value) { return kCaptionPhases[static_cast<std::size_t>(value)]; }
std::string_view to_string(ControlPhase value) { return kControlPhases[static_cast<std::size_t>(value)]; }

JsonResult<Direction> read_direction(const Json& value) {
    return detail::read_enum_as<Direction>(value, kDirections, "enum Direction");
}
JsonResult<CaptionSide> read_caption_side(const Json& value) {
    return detail::read_enum_as<CaptionSide>(value, kCaptionSides, "enum CaptionSide");
}
JsonResult<CaptionPhase> read_caption_phase(const Json& value) {
    return detail::read_enum_as<CaptionPhase>(value, kCaptionPhases, "enum CaptionPhase");
}
JsonResult<ControlPhase> read_control_phase(const Json& value) {
    return detail::read_enum_as<ControlPhase>(value, kControlPhases, "enum ControlPhase");
}

JsonResult<std::vector<Direction>> read_directions(const Json& value) {
    return json::read_array(value, read_direction);
}

Json directions_to_json(const std::vector<Direction>& directions) {
    return detail::array_to_json(directions, [](Direction d) { return Json(to_string(d)); });
}

// The empty test has to come before id[0] is read. The first character must be a letter or digit,
// so "a.b-1" is accepted while ".a" and "-a" are not. Slashes, spaces and non-ASCII bytes are
// refused everywhere, and 96 bytes is the longest id that passes.
bool is_opaque_id(std::string_view id) {
    if (id.empty() || id.size() > kMaxOpaqueIdBytes || !is_ascii_alnum(id[0])) return false;
    for (char c : id) {
        if (!is_ascii_alnum(c) && c != '-' && c != '.' && c != '_') return false;
    }
    return true;
}

// The returned view refers to the caller's characters and is valid only as long as they are.
JsonResult<std::string_view> validate_opaque_id(std::string_view id) {
    if (!is_opaque_id(id)) return Err(json::custom_error(std::string(kInvalidOpaqueId)));
    return id;
}

// Checks the id after copying it out of the JSON value, so the result does not depend on the
// document staying alive.
JsonResult<std::string> read_opaque_id(const Json& value) {
    VOKARI_TRY(std::string id, json::read<std::string>(value));
    VOKARI_TRY_STATUS(validate_opaque_id(id));
    return id;
}

// Used for generations, epochs, turns and utterance sequences, which therefore start at 1 on the
// wire. Sample positions and page sequences are read as plain integers because zero is a valid
// value there.
JsonResult<std::uint64_t> read_nonzero_u64(const Json& value) {
    VOKARI_TRY(std::uint64_t n, json::read<std::uint64_t>(value));
    if (n == 0) return Err(json::invalid_value(value, "a nonzero u64"));
    return n;
}

// Both limits are inclusive: 8000 and 192000 pass, 7999 and 192001 do not.
JsonResult<std::uint32_t> validate_pcm_rate(std::uint32_t rate_hz) {
    if (rate_hz < kMinPcmRate || rate_hz > kMaxPcmRate)
        return Err(json::custom_error(std::string(kUnsupportedPcmRate)));
    return rate_hz;
}

JsonResult<RunIdentity> RunIdentity::from_json(const Json& value) {
    return detail::read_record<RunIdentity>(value, "struct RunIdentity", [](json::ObjectReader& r, RunIdentity& out) {
        out.run_id = r.required("run_id", read_opaque_id);
        out.generation = r.required("generation", read_nonzero_u64);
    });
}

JsonResult<RunIdentity> RunIdentity::deserialize(std::string_view text) { return detail::read_text<RunIdentity>(text); }

Json RunIdentity::to_json() const {
    Json out = Json::object();
    out["run_id"] = run_id;
    out["generation"] = generation;
    return out;
}

JsonResult<Identity> Identity::from_json(const Json& value) {
    return detail::read_record<Identity>(value, "struct Identity", [](json::ObjectReader& r, Identity& out) {
        out.run = r.required("run", RunIdentity::from_json);
        out.runtime_instance_id = r.required("runtime_instance_id", read_opaque_id);
        out.client_instance_id = r.required("client_instance_id", read_opaque_id);
    });
}

JsonResult<Identity> Identity::deserialize(std::string_view text) { return detail::read_text<Identity>(text); }

Json Identity::to_json() const {
    Json out = Json::object();
    out["run"] = run.to_json();
    out["runtime_instance_id"] = runtime_instance_id;
    out["client_instance_id"] = client_instance_id;
    return out;
}

JsonResult<Scope> Scope::from_json(const Json& value) {
    return detail::read_record<Scope>(value, "struct Scope", [](json::ObjectReader& r, Scope& out) {
        out.identity = r.required("identity", Identity::from_json);
        out.control_epoch = r.required("control_epoch", read_nonzero_u64);
    });
}

Json Scope::to_json() const {
    Json out = Json::object();
    out["identity"] = identity.to_json();
    out["control_epoch"] = control_epoch;
    return out;
}

// Takes the two numbers as they come, even when begin is greater than end. Code that subtracts
// them should read through read_sample_range instead.
JsonResult<RangeWire> RangeWire::from_json(const Json& value) {
    return detail::read_record<RangeWire>(value, "struct RangeWire", [](json::ObjectReader& r, RangeWire& out) {
        out.begin = r.required<std::uint64_t>("begin");
        out.end = r.required<std::uint64_t>("end");
    });
}

Json RangeWire::to_json() const {
    Json out = Json::object();
    out["begin"] = begin;
    out["end"] = end;
    return out;
}

// Adds the order check to the plain reader. Equal bounds are allowed and describe an empty range,
// so callers that need samples must test for that themselves.
JsonResult<RangeWire> read_sample_range(const Json& value) {
    VOKARI_TRY(RangeWire range, RangeWire::from_json(value));
    if (range.begin > range.end) return Err(json::custom_error(std::string(kReversedSampleRange)));
    return range;
}

JsonResult<PcmWire> PcmWire::from_json(const Json& value) {
    return detail::read_record<PcmWire>(value, "struct PcmWire", [](json::ObjectReader& r, PcmWire& out) {
        out.rate_hz = r.required<std::uint32_t>("rate_hz");
    });
}

Json PcmWire::to_json() const {
    Json out = Json::object();
    out["rate_hz"] = rate_hz;
    return out;
}

JsonResult<OutputDelivery> OutputDelivery::from_json(const Json& value) {
    return detail::read_record<OutputDelivery>(
        value, "struct OutputDelivery", [](json::ObjectReader& r, OutputDelivery& out) {
            out.run = r.required("run", RunIdentity::from_json);
            out.direction = r.required("direction", read_direction);
            out.policy_epoch = r.required("policy_epoch", read_nonzero_u64);
            out.delivery_id = r.required("delivery_id", read_opaque_id);
            out.content_stream_id = r.required("content_stream_id", read_opaque_id);
            out.utterance_id = r.required("utterance_id", read_opaque_id);
            out.utterance_sequence = r.required("utterance_sequence", read_nonzero_u64);
            // Uses the checking reader, not PcmWire::from_json, so an OutputDelivery read from
            // JSON has a rate within the limits. One built in code has not passed that check.
            out.format = r.required("format", read_delivery_format);
            out.begin_sample = r.required<std::uint64_t>("begin_sample");
        });
}

Json OutputDelivery::to_json() const {
    Json out = Json::object();
    out["run"] = run.to_json();
    out["direction"] = to_string(direction);
    out["policy_epoch"] = policy_epoch;
    out["delivery_id"] = delivery_id;
    out["content_stream_id"] = content_stream_id;
    out["utterance_id"] = utterance_id;
    out["utterance_sequence"] = utterance_sequence;
    out["format"] = format.to_json();
    out["begin_sample"] = begin_sample;
    return out;
}

JsonResult<OutputCaption> OutputCaption::from_json(const Json& value) {
    return detail::read_record<OutputCaption>(
        value, "struct OutputCaption", [](json::ObjectReader& r, OutputCaption& out) {
            out.source_id = r.required("source_id", read_opaque_id);
            out.segment_id = r.required("segment_id", read_opaque_id);
            out.turn = r.required("turn", read_nonzero_u64);
            out.provider_start_ms = r.required<std::uint64_t>("provider_start_ms");
            out.side = r.required("side", read_caption_side);
            out.phase = r.required("phase", read_caption_phase);
            // No length limit applies to the text here, and it may be empty. The byte limit for
            // captions is enforced by OutputEventPage::validate.
            out.text = r.required<std::string>("text");
        });
}

Json OutputCaption::to_json() const {
    Json out = Json::object();
    out["source_id"] = source_id;
    out["segment_id"] = segment_id;
    out["turn"] = turn;
    out["provider_start_ms"] = provider_start_ms;
    out["side"] = to_string(side);
    out["phase"] = to_string(phase);
    out["text"] = text;
    return out;
}

JsonResult<Span> Span::from_json(const Json& value) {
    return detail::read_record<Span>(value, "struct Span", [](json::ObjectReader& r, Span& out) {
        // The complete delivery is nested in each span, so it goes through the same id, epoch and
        // rate checks as a delivery that arrives on its own.
        out.delivery = r.required("delivery", OutputDelivery::from_json);
        out.transport_epoch = r.required("transport_epoch", read_nonzero_u64);
        out.range = r.required("range", read_sample_range);
        out.presentation_ms = r.required<std::uint32_t>("presentation_ms");
    });
}

Json Span::to_json() const {
    Json out = Json::object();
    out["delivery"] = delivery.to_json();
    out["transport_epoch"] = transport_epoch;
    out["range"] = range.to_json();
    out["presentation_ms"] = presentation_ms;
    return out;
}

// Adds counter by counter and derives none from another. A counter that only one side reports
// keeps that side's value, so the result can mix counters with different coverage.
void TokenUsage::accumulate(const TokenUsage& other) {
    add(total_tokens, other.total_tokens);
    add(input_tokens, other.input_tokens);
    add(output_tokens, other.output_tokens);
    add(input_audio_tokens, other.input_audio_tokens);
    add(input_text_tokens, other.input_text_tokens);
    add(input_image_tokens, other.input_image_tokens);
    add(output_audio_tokens, other.output_audio_tokens);
    add(output_text_tokens, other.output_text_tokens);
}

// Picks the best available source in order: the reported total, then input plus output, then the
// sum of the detailed counters. Input 100 and output 40 give 140. If output is absent, the 100 is
// not used on its own: with 60 input audio and 20 output text tokens the answer is 80, and with no
// detailed counters it is nullopt, meaning unknown and not zero.
std::optional<double> TokenUsage::total() const {
    if (total_tokens) return total_tokens;
    if (input_tokens && output_tokens) return *input_tokens + *output_tokens;
    // Summed from -0.0 so that a single counter, -0.0 included, comes back unchanged.
    std::optional<double> sum;
    for (const auto& counter :
         {input_audio_tokens, input_text_tokens, input_image_tokens, output_audio_tokens, output_text_tokens}) {
        if (counter) sum = sum.value_or(-0.0) + *counter;
    }
    return sum;
}

// Turns the type_error that dump() throws for text it cannot encode into an ApiEncoding error, so
// callers handle it like other failures. Exceptions of other types still pass through.
Result<std::string> to_text(const Json& value) {
    try {
        return value.dump();
    } catch (const Json::type_error& e) {
        return Err(ErrorCode::ApiEncoding, e.what());
    }
}

JsonResult<Json> parse_frame_text(std::string_view text) {
    json::ParseOptions options;
    // Deeply nested input would otherwise be held only to the parser's own default, so the frame
    // limit is set explicitly before parsing.
    options.max_depth = kMaxNestingDepth;
    return json::parse_strict(text, options);
}

}  // namespace vokari::api
