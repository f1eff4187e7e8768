#include "rtc_meeting/created.hpp"

namespace vokari::account::rtc {

using json::Json;
using json::ObjectReader;

json::JsonResult<Created> Created::deserialize(std::string_view text) {
    VOKARI_TRY(Json value, api::parse_frame_text(text));
    ObjectReader r(value, "struct Created", ObjectReader::Form::ObjectOnly);
    Created out;
    out.protocol_version = r.required<std::uint16_t>("protocol_version");
    out.identity = r.required("identity", api::Identity::from_json);
    out.app_id = r.required<std::string>("app_id");
    out.channels = r.required("channels", api::read_channels);
    out.playback_buffer_ms = r.required<std::uint32_t>("playback_buffer_ms");
    out.continuous_playback = r.required<bool>("continuous_playback");
    out.maximum_run_ms = r.required<std::uint32_t>("maximum_run_ms");
    out.packet_media = r.optional<bool>("packet_media").value_or(false);
    out.billing_group_id = r.optional<std::string>("billing_group_id");
    out.direction_status = r.optional<bool>("direction_status").value_or(false);
    VOKARI_TRY_STATUS(r.finish());
    return out;
}

Json Created::to_json() const {
    Json out = Json::object();
    out["protocol_version"] = protocol_version;
    out["identity"] = identity.to_json();
    out["app_id"] = app_id;
    out["channels"] = api::channels_to_json(channels);
    out["playback_buffer_ms"] = playback_buffer_ms;
    out["continuous_playback"] = continuous_playback;
    out["maximum_run_ms"] = maximum_run_ms;
    out["packet_media"] = packet_media;
    if (billing_group_id) out["billing_group_id"] = *billing_group_id;
    out["direction_status"] = direction_status;
    return out;
}

}  // namespace vokari::account::rtc
