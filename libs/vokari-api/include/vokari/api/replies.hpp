#pragma once
// Replies of the RTC creation query and run query, and the channel grants of the create reply.
// The stop reply is StopStatus (output_events.hpp).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vokari/api/records.hpp"

namespace vokari::api {

struct LeaseView {
    std::uint64_t control_epoch = 0;
    ControlPhase phase = ControlPhase::Active;
    bool connected = false;
    std::uint64_t remaining_ms = 0;

    static JsonResult<LeaseView> from_json(const Json& value);
    Json to_json() const;
    bool operator==(const LeaseView&) const = default;
};

struct QueryStatus {
    Identity identity;
    std::optional<LeaseView> local_control;
    bool stop_recorded = false;
    bool stop_applied = false;
    bool usage_finalized = false;

    static JsonResult<QueryStatus> from_json(const Json& value);
    static JsonResult<QueryStatus> deserialize(std::string_view text);
    // Written for peers and tests; an absent lease is left out.
    Json to_json() const;
    bool operator==(const QueryStatus&) const = default;
};

struct CreationStatus {
    std::uint16_t protocol_version = kControlProtocolVersion;
    std::string create_id;
    std::optional<QueryStatus> run;

    static JsonResult<CreationStatus> from_json(const Json& value);
    static JsonResult<CreationStatus> deserialize(std::string_view text);
    Json to_json() const;
    bool operator==(const CreationStatus&) const = default;
};

// The grant of one RTC channel for one direction, an element of the create reply's "channels".
struct Channel {
    Direction direction = Direction::Speak;
    std::string name;
    std::string token;  // a channel credential: never logged or shown
    std::uint32_t uid = 0;
    std::uint32_t gateway_uid = 0;
    std::uint32_t expires_at_unix = 0;

    static JsonResult<Channel> from_json(const Json& value);
    Json to_json() const;
    bool operator==(const Channel&) const = default;
};

// The "channels" array of the create reply; one failing element fails it all.
JsonResult<std::vector<Channel>> read_channels(const Json& value);
Json channels_to_json(const std::vector<Channel>& channels);

}  // namespace vokari::api
