/*
 * Converts request records and client messages to JSON and back. Plain records are read field by
 * field through detail::read_record, while tagged unions first turn their tag into an index in a
 * constant name table and then read the fields of the alternative at that index. Records nest, so
 * reading a CreateRequest can run ProviderOptions::from_json, which runs VoiceChoice::from_json.
 * The to_json methods rebuild the same keys by hand, and serialize, where a type has it, passes
 * that object to to_text.
 */
#include "vokari/api/requests.hpp"

#include <array>

#include "tagged.hpp"
#include "wire.hpp"

namespace vokari::api {
namespace {

using json::ObjectReader;

// Position in these tables ties a wire name to a variant alternative: to_json looks the name up
// with value.index(), and from_json branches on the position found for the tag. The order must
// therefore match the order of the alternatives in the variant. For VoiceChoice, index 0 is
// "input" and index 1 is "builtin"; swapping the two names alone would write each choice under the
// other's name.
constexpr std::array<std::string_view, 2> kVoiceModes{"input", "builtin"};
constexpr std::array<std::string_view, 2> kProviders{"qwen", "doubao"};
constexpr std::array<std::string_view, 2> kOperations{"renew", "stop"};
// The case numbers in ClientMessage::from_json follow this order, from "heartbeat" at 0 to
// "progress" at 5, which is handled by the default branch. Inserting a name in the middle shifts
// the later cases.
constexpr std::array<std::string_view, 6> kClientMessages{"heartbeat",   "mobile_ready", "begin_turn",
                                                          "finish_turn", "ready",        "progress"};

// The tag of an object-only tagged record.
JsonResult<std::size_t> object_tag(const Json& value, std::string_view tag, std::span<const std::string_view> variants,
                                   std::string_view expected) {
    // Checking for an object first means that an array, a string or a null is reported as a wrong
    // JSON type, naming the enum in expected, before any tag is looked up.
    if (!value.is_object()) return Err(json::invalid_type(value, expected));
    return detail::read_variant_tag(value, tag, variants, expected, false);
}

// Reads the fields of one alternative V and wraps the result in the union type Outer. The caller
// must already have matched the tag to V, because this function does not compare the tag with V
// itself. Outer is named explicitly at the call, since it can't be deduced from the arguments, and
// V has to be one of its variant's alternatives.
template <class Outer, class V, class Body>
JsonResult<Outer> read_variant(const Json& value, std::string_view tag, std::string expected, Body body) {
    VOKARI_TRY(V variant, detail::read_struct_variant<V>(value, tag, std::move(expected), body));
    return Outer{std::move(variant)};
}

// Starts the output of a tagged union with its tag; the caller then adds the alternative's fields
// to the same object, so tag and fields end up side by side, not nested. A field with the same key
// as the tag would overwrite it.
Json tagged(std::string_view tag, std::string_view name) {
    Json out = Json::object();
    out[std::string(tag)] = name;
    return out;
}

// A named function, so that it can be passed to ObjectReader::required as the reader for a whole
// array field.
JsonResult<std::vector<DirectionRequest>> read_direction_requests(const Json& value) {
    return json::read_array(value, DirectionRequest::from_json);
}

JsonResult<std::vector<RangeWire>> read_ranges(const Json& value) {
    return json::read_array(value, RangeWire::from_json);
}

Json ranges_to_json(const std::vector<RangeWire>& ranges) {
    return detail::array_to_json(ranges, [](const RangeWire& r) { return r.to_json(); });
}

}  // namespace

// Input has no fields, so matching its tag is enough and the function returns at once. Builtin
// goes on to read its name from the same object that holds the tag: {"mode":"builtin","name":"x"}
// gives index 1 and then a Builtin named "x".
JsonResult<VoiceChoice> VoiceChoice::from_json(const Json& value) {
    VOKARI_TRY(std::size_t index, object_tag(value, "mode", kVoiceModes, "internally tagged enum VoiceChoice"));
    if (index == 0) return VoiceChoice{Input{}};
    return read_variant<VoiceChoice, Builtin>(
        value, "mode", "struct variant VoiceChoice::Builtin",
        [](ObjectReader& r, Builtin& out) { out.name = r.required<std::string>("name"); });
}

Json VoiceChoice::to_json() const {
    Json out = tagged("mode", kVoiceModes[this->value.index()]);
    // For Input the pointer is null and the object keeps just its mode.
    if (const auto* builtin = std::get_if<Builtin>(&this->value)) out["name"] = builtin->name;
    return out;
}

// Both alternatives carry a nested voice, but only Doubao has auto_zh_en, and there it is
// required. The voice is a tagged object of its own with the key "mode", so it doesn't clash with
// the "provider" tag one level up.
JsonResult<ProviderOptions> ProviderOptions::from_json(const Json& value) {
    VOKARI_TRY(std::size_t index, object_tag(value, "provider", kProviders, "internally tagged enum ProviderOptions"));
    if (index == 0) {
        return read_variant<ProviderOptions, Qwen>(
            value, "provider", "struct variant ProviderOptions::Qwen",
            [](ObjectReader& r, Qwen& out) { out.voice = r.required("voice", VoiceChoice::from_json); });
    }
    return read_variant<ProviderOptions, Doubao>(value, "provider", "struct variant ProviderOptions::Doubao",
                                                 [](ObjectReader& r, Doubao& out) {
                                                     out.voice = r.required("voice", VoiceChoice::from_json);
                                                     out.auto_zh_en = r.required<bool>("auto_zh_en");
                                                 });
}

Json ProviderOptions::to_json() const {
    Json out = tagged("provider", kProviders[this->value.index()]);
    // The tag written above and the branch taken here both come from the active alternative, so
    // they agree as long as kProviders keeps the variant's order.
    if (const auto* qwen = std::get_if<Qwen>(&this->value)) {
        out["voice"] = qwen->voice.to_json();
    } else if (const auto* doubao = std::get_if<Doubao>(&this->value)) {
        out["voice"] = doubao->voice.to_json();
        out["auto_zh_en"] = doubao->auto_zh_en;
    }
    return out;
}

JsonResult<DirectionRequest> DirectionRequest::from_json(const Json& value) {
    return detail::read_record<DirectionRequest>(value, "struct DirectionRequest",
                                                 [](ObjectReader& r, DirectionRequest& out) {
                                                     out.direction = r.required("direction", read_direction);
                                                     // Languages are taken as plain strings, with no
                                                     // check of their content at this point, whereas
                                                     // direction goes through read_direction.
                                                     out.source_language = r.required<std::string>("source_language");
                                                     out.target_language = r.required<std::string>("target_language");
                                                 });
}

Json DirectionRequest::to_json() const {
    Json out = Json::object();
    out["direction"] = to_string(direction);
    out["source_language"] = source_language;
    out["target_language"] = target_language;
    return out;
}

// Fields fall into three groups: required ones, optional ones that stay empty when absent
// (options, venue_session_id), and output_audio, which falls back to a default. The provider
// string and the provider tag inside options are separate fields, and each is read on its own.
JsonResult<CreateRequest> CreateRequest::from_json(const Json& value) {
    return detail::read_record<CreateRequest>(value, "struct CreateRequest", [](ObjectReader& r, CreateRequest& out) {
        out.protocol_version = r.required<std::uint16_t>("protocol_version");
        out.create_id = r.required<std::string>("create_id");
        out.client_instance_id = r.required<std::string>("client_instance_id");
        out.platform = r.required<std::string>("platform");
        out.provider = r.required<std::string>("provider");
        out.price_version = r.required<std::string>("price_version");
        out.options = r.optional("options", ProviderOptions::from_json);
        out.venue_session_id = r.optional<std::string>("venue_session_id");
        out.directions = r.required("directions", read_direction_requests);
        // A missing output_audio means true. The struct holds the resolved bool, so after reading
        // it is no longer known whether the key was present.
        out.output_audio = r.optional<bool>("output_audio").value_or(true);
    });
}

Json CreateRequest::to_json() const {
    Json out = Json::object();
    out["protocol_version"] = protocol_version;
    out["create_id"] = create_id;
    out["client_instance_id"] = client_instance_id;
    out["platform"] = platform;
    out["provider"] = provider;
    out["price_version"] = price_version;
    if (options) out["options"] = options->to_json();
    if (venue_session_id) out["venue_session_id"] = *venue_session_id;
    out["directions"] = detail::array_to_json(directions, [](const DirectionRequest& d) { return d.to_json(); });
    // Only the non-default value is written, which mirrors the default used when reading. An input
    // with "output_audio":true therefore comes back out without the key, yet reads as true again.
    // Changing the default on one side alone would flip the meaning of an absent key.
    if (!output_audio) out["output_audio"] = false;
    return out;
}

// Building the object can't report an error, but turning it into text returns a Result, so callers
// have to check it before using the string.
Result<std::string> CreateRequest::serialize() const { return to_text(to_json()); }

JsonResult<CreationQuery> CreationQuery::from_json(const Json& value) {
    return detail::read_record<CreationQuery>(value, "struct CreationQuery", [](ObjectReader& r, CreationQuery& out) {
        out.protocol_version = r.required<std::uint16_t>("protocol_version");
        out.create_id = r.required<std::string>("create_id");
        // The query repeats two ids of CreateRequest, create_id and client_instance_id, under the
        // same keys and types.
        out.client_instance_id = r.required<std::string>("client_instance_id");
    });
}

Json CreationQuery::to_json() const {
    Json out = Json::object();
    out["protocol_version"] = protocol_version;
    out["create_id"] = create_id;
    out["client_instance_id"] = client_instance_id;
    return out;
}

Result<std::string> CreationQuery::serialize() const { return to_text(to_json()); }

JsonResult<RunQuery> RunQuery::from_json(const Json& value) {
    return detail::read_record<RunQuery>(value, "struct RunQuery", [](ObjectReader& r, RunQuery& out) {
        out.protocol_version = r.required<std::uint16_t>("protocol_version");
        // Identity does its own conversion, so its layout is defined in one place for the requests
        // that embed it.
        out.identity = r.required("identity", Identity::from_json);
    });
}

Json RunQuery::to_json() const {
    Json out = Json::object();
    out["protocol_version"] = protocol_version;
    out["identity"] = identity.to_json();
    return out;
}

Result<std::string> RunQuery::serialize() const { return to_text(to_json()); }

JsonResult<StopRequest> StopRequest::from_json(const Json& value) {
    return detail::read_record<StopRequest>(value, "struct StopRequest", [](ObjectReader& r, StopRequest& out) {
        out.protocol_version = r.required<std::uint16_t>("protocol_version");
        out.identity = r.required("identity", Identity::from_json);
        // Read as a plain string under the same key as in ControlOperation::Stop, where it sits
        // next to a "type" tag instead of an identity.
        out.stop_id = r.required<std::string>("stop_id");
    });
}

Json StopRequest::to_json() const {
    Json out = Json::object();
    out["protocol_version"] = protocol_version;
    out["identity"] = identity.to_json();
    out["stop_id"] = stop_id;
    return out;
}

Result<std::string> StopRequest::serialize() const { return to_text(to_json()); }

// The epoch is mandatory, while each after-sequence is independent of the other: a request may
// carry both, one or neither.
JsonResult<ControlSyncRequest> ControlSyncRequest::from_json(const Json& value) {
    return detail::read_record<ControlSyncRequest>(
        value, "struct ControlSyncRequest", [](ObjectReader& r, ControlSyncRequest& out) {
            out.protocol_version = r.required<std::uint16_t>("protocol_version");
            out.identity = r.required("identity", Identity::from_json);
            out.expected_control_epoch = r.required<std::uint64_t>("expected_control_epoch");
            out.input_after_sequence = r.optional<std::uint64_t>("input_after_sequence");
            out.output_after_sequence = r.optional<std::uint64_t>("output_after_sequence");
        });
}

Json ControlSyncRequest::to_json() const {
    Json out = Json::object();
    out["protocol_version"] = protocol_version;
    out["identity"] = identity.to_json();
    out["expected_control_epoch"] = expected_control_epoch;
    // The test is for presence, not for a nonzero number. A stored 0 is written as 0, while an
    // empty optional leaves the key out, so "after sequence 0" and "no sequence given" remain
    // distinct on the wire.
    if (input_after_sequence) out["input_after_sequence"] = *input_after_sequence;
    if (output_after_sequence) out["output_after_sequence"] = *output_after_sequence;
    return out;
}

Result<std::string> ControlSyncRequest::serialize() const { return to_text(to_json()); }

// Renew and Stop share no fields, so the tag has to be resolved before any field is read. Index 0
// selects Renew; the only other index in the two-entry table is 1, which is why Stop needs no test
// of its own. A third operation would need one, or it would be read as a Stop.
JsonResult<ControlOperation> ControlOperation::from_json(const Json& value) {
    VOKARI_TRY(std::size_t index, object_tag(value, "type", kOperations, "internally tagged enum ControlOperation"));
    if (index == 0) {
        return read_variant<ControlOperation, Renew>(value, "type", "struct variant ControlOperation::Renew",
                                                     [](ObjectReader& r, Renew& out) {
                                                         out.challenge_seq = r.required<std::uint64_t>("challenge_seq");
                                                         // Both flags are required: a renewal that omits
                                                         // either doesn't default to false.
                                                         out.intent = r.required<bool>("intent");
                                                         out.foreground = r.required<bool>("foreground");
                                                     });
    }
    return read_variant<ControlOperation, Stop>(
        value, "type", "struct variant ControlOperation::Stop",
        [](ObjectReader& r, Stop& out) { out.stop_id = r.required<std::string>("stop_id"); });
}

Json ControlOperation::to_json() const {
    // The name is picked by variant index, so a Stop at index 1 gives
    // {"type":"stop","stop_id":...}.
    Json out = tagged("type", kOperations[this->value.index()]);
    if (const auto* renew = std::get_if<Renew>(&this->value)) {
        out["challenge_seq"] = renew->challenge_seq;
        out["intent"] = renew->intent;
        out["foreground"] = renew->foreground;
    } else if (const auto* stop = std::get_if<Stop>(&this->value)) {
        out["stop_id"] = stop->stop_id;
    }
    return out;
}

// Addresses the run by a Scope, where StopRequest and ControlSyncRequest use an Identity. The
// operation is nested under its own key, so its "type" tag stays apart from the request's fields.
JsonResult<ControlOperationRequest> ControlOperationRequest::from_json(const Json& value) {
    return detail::read_record<ControlOperationRequest>(
        value, "struct ControlOperationRequest", [](ObjectReader& r, ControlOperationRequest& out) {
            out.protocol_version = r.required<std::uint16_t>("protocol_version");
            out.scope = r.required("scope", Scope::from_json);
            out.operation = r.required("operation", ControlOperation::from_json);
        });
}

Json ControlOperationRequest::to_json() const {
    Json out = Json::object();
    out["protocol_version"] = protocol_version;
    out["scope"] = scope.to_json();
    out["operation"] = operation.to_json();
    return out;
}

Result<std::string> ControlOperationRequest::serialize() const { return to_text(to_json()); }

JsonResult<ResumeRequest> ResumeRequest::from_json(const Json& value) {
    return detail::read_record<ResumeRequest>(value, "struct ResumeRequest", [](ObjectReader& r, ResumeRequest& out) {
        out.protocol_version = r.required<std::uint16_t>("protocol_version");
        out.identity = r.required("identity", Identity::from_json);
        // Stays empty when absent, so a reader of the struct can tell a fresh resume from one that
        // continues after position 0.
        out.resume_after = r.optional<std::uint64_t>("resume_after");
    });
}

Json ResumeRequest::to_json() const {
    Json out = Json::object();
    out["protocol_version"] = protocol_version;
    out["identity"] = identity.to_json();
    if (resume_after) out["resume_after"] = *resume_after;
    return out;
}

Result<std::string> ResumeRequest::serialize() const { return to_text(to_json()); }

// Carries two separate range lists, accepted and consumed. Both keys are required. No relation
// between the two lists is checked here, nor the order or overlap of ranges within one.
JsonResult<DeliveryProgress> DeliveryProgress::from_json(const Json& value) {
    return detail::read_record<DeliveryProgress>(
        value, "struct DeliveryProgress", [](ObjectReader& r, DeliveryProgress& out) {
            out.protocol_version = r.required<std::uint16_t>("protocol_version");
            out.delivery = r.required("delivery", OutputDelivery::from_json);
            out.transport_epoch = r.required<std::uint64_t>("transport_epoch");
            out.accepted = r.required("accepted", read_ranges);
            out.consumed = r.required("consumed", read_ranges);
            // An absent flag counts as false, so the value is a plain bool after reading.
            out.receiver_end = r.optional<bool>("receiver_end").value_or(false);
        });
}

Json DeliveryProgress::to_json() const {
    Json out = Json::object();
    out["protocol_version"] = protocol_version;
    out["delivery"] = delivery.to_json();
    out["transport_epoch"] = transport_epoch;
    out["accepted"] = ranges_to_json(accepted);
    out["consumed"] = ranges_to_json(consumed);
    // Written only when true, matching the false default above. For output_audio the rule is the
    // reverse: there the default is true and only false is written.
    if (receiver_end) out["receiver_end"] = true;
    return out;
}

// Each case instantiates read_variant for one alternative with a lambda that knows only that
// alternative's fields. An unknown tag must already have failed in object_tag, since index is used
// below without a range check.
JsonResult<ClientMessage> ClientMessage::from_json(const Json& value) {
    VOKARI_TRY(std::size_t index, object_tag(value, "type", kClientMessages, "internally tagged enum ClientMessage"));
    switch (index) {
        case 0:
            return read_variant<ClientMessage, Heartbeat>(
                value, "type", "struct variant ClientMessage::Heartbeat",
                [](ObjectReader& r, Heartbeat& out) { out.nonce = r.required<std::uint64_t>("nonce"); });
        case 1:
            return read_variant<ClientMessage, MobileReady>(
                value, "type", "struct variant ClientMessage::MobileReady", [](ObjectReader& r, MobileReady& out) {
                    // read_directions takes the whole list in one call; its counterpart when
                    // writing is directions_to_json.
                    out.directions = r.required("directions", read_directions);
                    out.audible = r.required<bool>("audible");
                });
        case 2:
            return read_variant<ClientMessage, BeginTurn>(value, "type", "struct variant ClientMessage::BeginTurn",
                                                          [](ObjectReader& r, BeginTurn& out) {
                                                              out.direction = r.required("direction", read_direction);
                                                              out.turn = r.required<std::uint64_t>("turn");
                                                              // BeginTurn and FinishTurn have the same shape apart
                                                              // from this field: the first carries "begin", the
                                                              // second "end".
                                                              out.begin = r.required<std::uint64_t>("begin");
                                                          });
        case 3:
            return read_variant<ClientMessage, FinishTurn>(value, "type", "struct variant ClientMessage::FinishTurn",
                                                           [](ObjectReader& r, FinishTurn& out) {
                                                               out.direction = r.required("direction", read_direction);
                                                               out.turn = r.required<std::uint64_t>("turn");
                                                               out.end = r.required<std::uint64_t>("end");
                                                           });
        case 4:
            return read_variant<ClientMessage, Ready>(
                value, "type", "struct variant ClientMessage::Ready",
                [](ObjectReader& r, Ready& out) { out.directions = r.required("directions", read_directions); });
        // Handles index 5, "progress", and gives the function a return on every path. A name added
        // at the end of kClientMessages without its own case would also land here and be parsed as
        // Progress.
        default:
            return read_variant<ClientMessage, Progress>(
                value, "type", "struct variant ClientMessage::Progress", [](ObjectReader& r, Progress& out) {
                    // The report is nested under "progress" and not merged into the message, so it
                    // keeps its own protocol_version.
                    out.progress = r.required("progress", DeliveryProgress::from_json);
                });
    }
}

Json ClientMessage::to_json() const {
    Json out = tagged("type", kClientMessages[this->value.index()]);
    // The lambda is instantiated once per alternative, and if constexpr discards the branches for
    // other types. That is what lets each branch use members that only its own type has; with a
    // plain if, the code would not compile.
    std::visit(
        [&out](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, Heartbeat>) {
                out["nonce"] = v.nonce;
            } else if constexpr (std::is_same_v<V, MobileReady>) {
                out["directions"] = directions_to_json(v.directions);
                out["audible"] = v.audible;
            } else if constexpr (std::is_same_v<V, BeginTurn>) {
                out["direction"] = to_string(v.direction);
                out["turn"] = v.turn;
                out["begin"] = v.begin;
            } else if constexpr (std::is_same_v<V, FinishTurn>) {
                out["direction"] = to_string(v.direction);
                out["turn"] = v.turn;
                out["end"] = v.end;
            } else if constexpr (std::is_same_v<V, Ready>) {
                out["directions"] = directions_to_json(v.directions);
            } else {
                // Takes whatever type the tests above leave over, which is Progress. A new
                // alternative without a branch would end up here and fail to compile unless it had
                // a suitable progress member.
                out["progress"] = v.progress.to_json();
            }
        },
        this->value);
    return out;
}

Result<std::string> ClientMessage::serialize() const { return to_text(to_json()); }

}  // namespace vokari::api
