/*
 * Parses server frames from text or JSON into a tagged union and writes them back. Text enters
 * through deserialize, which applies the size limit before detail::read_text parses it; from_json
 * then resolves the "type" tag to an index and reads the fields of that alternative. to_json goes
 * the other way, taking the tag name from the same table by variant index. Calling from_json
 * directly skips the size limit.
 */
#include "vokari/api/server_frame.hpp"

#include <array>

#include "tagged.hpp"
#include "wire.hpp"

namespace vokari::api {
namespace {

using json::ObjectReader;

// The order must match both the alternatives of the ServerFrame variant and the case numbers in
// from_json. "challenge", for instance, is at 3, so case 3 reads a Challenge and a frame whose
// variant index is 3 is written with that name.
constexpr std::array<std::string_view, 7> kFrameTags{"output_events", "input_submissions", "bound", "challenge",
                                                     "renewed",       "stopped",           "error"};
constexpr std::string_view kExpected = "internally tagged enum ServerFrame";

// Reads alternative V from the same object that holds the tag and wraps it in a ServerFrame. The
// tag key is fixed to "type", so callers supply just the error label and the field reader.
template <class V, class Body>
JsonResult<ServerFrame> read_frame_variant(const Json& value, std::string expected, Body body) {
    VOKARI_TRY(V variant, detail::read_struct_variant<V>(value, "type", std::move(expected), body));
    return ServerFrame{std::move(variant)};
}

}  // namespace

// Reduces an arbitrary server code to one of two kinds: an exact, case-sensitive match keeps the
// epoch mismatch, and everything else, including an empty code, becomes CONTROL_REMOTE_ENDED. Both
// results are string literals, so the returned view stays valid after the Error object is gone.
std::string_view ServerFrame::Error::channel_error_kind() const {
    return code == "CONTROL_EPOCH_MISMATCH" ? "CONTROL_EPOCH_MISMATCH" : "CONTROL_REMOTE_ENDED";
}

JsonError frame_too_large(std::size_t size) {
    return json::custom_error("frame of " + std::to_string(size) + " bytes exceeds " + std::to_string(kMaxFrameBytes) +
                              " bytes");
}

JsonResult<ServerFrame> ServerFrame::deserialize(std::string_view text) {
    // Testing the size before parsing keeps an oversized frame from costing any parse work. The
    // limit is inclusive: a text of exactly kMaxFrameBytes is accepted, one byte more is refused.
    if (text.size() > kMaxFrameBytes) return Err(frame_too_large(text.size()));
    return detail::read_text<ServerFrame>(text);
}

JsonResult<ServerFrame> ServerFrame::from_json(const Json& value) {
    // A value that isn't an object is refused here, so the tag lookup below only has to deal with
    // objects.
    if (!value.is_object()) return Err(json::invalid_type(value, kExpected));
    VOKARI_TRY(std::size_t index, detail::read_variant_tag(value, "type", kFrameTags, kExpected, false));
    switch (index) {
        case 0:
            return read_frame_variant<OutputEvents>(value, "struct variant ServerFrame::OutputEvents",
                                                    [](ObjectReader& r, OutputEvents& out) {
                                                        out.scope = r.required("scope", Scope::from_json);
                                                        out.page = r.required("page", OutputEventPage::from_json);
                                                    });
        case 1:
            return read_frame_variant<InputSubmissions>(
                value, "struct variant ServerFrame::InputSubmissions", [](ObjectReader& r, InputSubmissions& out) {
                    out.batch = r.required("batch", InputSubmissionBatch::from_json);
                });
        case 2:
            return read_frame_variant<Bound>(value, "struct variant ServerFrame::Bound",
                                             [](ObjectReader& r, Bound& out) {
                                                 out.protocol_version = r.required<std::uint16_t>("protocol_version");
                                                 out.scope = r.required("scope", Scope::from_json);
                                                 out.phase = r.required("phase", read_control_phase);
                                                 out.remaining_ms = r.required<std::uint64_t>("remaining_ms");
                                             });
        case 3:
            return read_frame_variant<Challenge>(value, "struct variant ServerFrame::Challenge",
                                                 [](ObjectReader& r, Challenge& out) {
                                                     out.scope = r.required("scope", Scope::from_json);
                                                     // The sequence goes through read_nonzero_u64 here
                                                     // and in Renewed, not through the plain integer read
                                                     // used for remaining_ms. to_json writes the number
                                                     // without a check of its own.
                                                     out.challenge_seq = r.required("challenge_seq", read_nonzero_u64);
                                                 });
        case 4:
            return read_frame_variant<Renewed>(value, "struct variant ServerFrame::Renewed",
                                               [](ObjectReader& r, Renewed& out) {
                                                   out.scope = r.required("scope", Scope::from_json);
                                                   out.challenge_seq = r.required("challenge_seq", read_nonzero_u64);
                                                   out.remaining_ms = r.required<std::uint64_t>("remaining_ms");
                                               });
        case 5:
            return read_frame_variant<Stopped>(
                value, "struct variant ServerFrame::Stopped",
                [](ObjectReader& r, Stopped& out) { out.status = r.required("status", StopStatus::from_json); });
        // Index 6, "error", is the one left for this branch. An eighth tag added without a case
        // would be read as an Error as well.
        default:
            return read_frame_variant<Error>(
                value, "struct variant ServerFrame::Error",
                [](ObjectReader& r, Error& out) { out.code = r.required<std::string>("code"); });
    }
}

Json ServerFrame::to_json() const {
    Json out = Json::object();
    out["type"] = kFrameTags[this->value.index()];
    // Adds the active alternative's fields next to the tag. if constexpr compiles only the branch
    // that fits each type, and the final else serves Error, the one type not tested for by name.
    std::visit(
        [&out](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, OutputEvents>) {
                out["scope"] = v.scope.to_json();
                out["page"] = v.page.to_json();
            } else if constexpr (std::is_same_v<V, InputSubmissions>) {
                out["batch"] = v.batch.to_json();
            } else if constexpr (std::is_same_v<V, Bound>) {
                out["protocol_version"] = v.protocol_version;
                out["scope"] = v.scope.to_json();
                out["phase"] = to_string(v.phase);
                out["remaining_ms"] = v.remaining_ms;
            } else if constexpr (std::is_same_v<V, Challenge>) {
                out["scope"] = v.scope.to_json();
                out["challenge_seq"] = v.challenge_seq;
            } else if constexpr (std::is_same_v<V, Renewed>) {
                out["scope"] = v.scope.to_json();
                out["challenge_seq"] = v.challenge_seq;
                out["remaining_ms"] = v.remaining_ms;
            } else if constexpr (std::is_same_v<V, Stopped>) {
                out["status"] = v.status.to_json();
            } else {
                out["code"] = v.code;
            }
        },
        this->value);
    return out;
}

}  // namespace vokari::api
