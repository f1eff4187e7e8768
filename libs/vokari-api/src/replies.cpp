/*
 * Converts reply records between JSON and C++ structs. Each from_json hands detail::read_record a
 * lambda that fills the fields by key, and the matching to_json writes the same keys back. The
 * records nest: CreationStatus may hold a QueryStatus, which in turn may hold a LeaseView, so
 * reading or writing the outer one runs the inner conversions too. A key is spelled once per
 * direction, and both spellings must be changed together or the record no longer round-trips.
 */
#include "vokari/api/replies.hpp"

#include "wire.hpp"

namespace vokari::api {

using json::ObjectReader;

JsonResult<LeaseView> LeaseView::from_json(const Json& value) {
    return detail::read_record<LeaseView>(value, "struct LeaseView", [](ObjectReader& r, LeaseView& out) {
        out.control_epoch = r.required<std::uint64_t>("control_epoch");
        // The phase travels as text: read_control_phase reads it here and to_string writes it in
        // to_json, so a new phase needs support in both.
        out.phase = r.required("phase", read_control_phase);
        out.connected = r.required<bool>("connected");
        out.remaining_ms = r.required<std::uint64_t>("remaining_ms");
    });
}

Json LeaseView::to_json() const {
    Json out = Json::object();
    out["control_epoch"] = control_epoch;
    out["phase"] = to_string(phase);
    out["connected"] = connected;
    out["remaining_ms"] = remaining_ms;
    return out;
}

JsonResult<QueryStatus> QueryStatus::from_json(const Json& value) {
    return detail::read_record<QueryStatus>(value, "struct QueryStatus", [](ObjectReader& r, QueryStatus& out) {
        out.identity = r.required("identity", Identity::from_json);
        // A status without a lease is still valid. to_json then leaves the key out instead of
        // writing a null, so the object has four keys, not five.
        out.local_control = r.optional("local_control", LeaseView::from_json);
        out.stop_recorded = r.required<bool>("stop_recorded");
        out.stop_applied = r.required<bool>("stop_applied");
        out.usage_finalized = r.required<bool>("usage_finalized");
    });
}

JsonResult<QueryStatus> QueryStatus::deserialize(std::string_view text) { return detail::read_text<QueryStatus>(text); }

Json QueryStatus::to_json() const {
    Json out = Json::object();
    out["identity"] = identity.to_json();
    if (local_control) out["local_control"] = local_control->to_json();
    out["stop_recorded"] = stop_recorded;
    out["stop_applied"] = stop_applied;
    out["usage_finalized"] = usage_finalized;
    return out;
}

JsonResult<CreationStatus> CreationStatus::from_json(const Json& value) {
    return detail::read_record<CreationStatus>(value, "struct CreationStatus",
                                               [](ObjectReader& r, CreationStatus& out) {
                                                   out.protocol_version = r.required<std::uint16_t>("protocol_version");
                                                   out.create_id = r.required("create_id", read_opaque_id);
                                                   // Without a run the status carries only
                                                   // protocol_version and create_id, so callers must
                                                   // test run before using it.
                                                   out.run = r.optional("run", QueryStatus::from_json);
                                               });
}

JsonResult<CreationStatus> CreationStatus::deserialize(std::string_view text) {
    return detail::read_text<CreationStatus>(text);
}

Json CreationStatus::to_json() const {
    Json out = Json::object();
    out["protocol_version"] = protocol_version;
    out["create_id"] = create_id;
    if (run) out["run"] = run->to_json();
    return out;
}

JsonResult<Channel> Channel::from_json(const Json& value) {
    return detail::read_record<Channel>(value, "struct Channel", [](ObjectReader& r, Channel& out) {
        out.direction = r.required("direction", read_direction);
        out.name = r.required<std::string>("name");
        out.token = r.required<std::string>("token");
        // Both uids and the expiry are read as 32-bit values, unlike the 64-bit counters in
        // LeaseView.
        out.uid = r.required<std::uint32_t>("uid");
        out.gateway_uid = r.required<std::uint32_t>("gateway_uid");
        out.expires_at_unix = r.required<std::uint32_t>("expires_at_unix");
    });
}

Json Channel::to_json() const {
    Json out = Json::object();
    out["direction"] = to_string(direction);
    out["name"] = name;
    out["token"] = token;
    out["uid"] = uid;
    out["gateway_uid"] = gateway_uid;
    out["expires_at_unix"] = expires_at_unix;
    return out;
}

// A bare vector has no from_json member of its own, so this free function applies
// Channel::from_json to the elements of the array.
JsonResult<std::vector<Channel>> read_channels(const Json& value) {
    return json::read_array(value, Channel::from_json);
}

Json channels_to_json(const std::vector<Channel>& channels) {
    return detail::array_to_json(channels, [](const Channel& c) { return c.to_json(); });
}

}  // namespace vokari::api
