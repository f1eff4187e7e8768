#pragma once
// The answer of a successful meeting creation: the run's identity, the channel grants of the
// requested directions and the run's playback and duration terms.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vokari/api/records.hpp"
#include "vokari/api/replies.hpp"

namespace vokari::account::rtc {

struct Created {
    std::uint16_t protocol_version = 1;
    api::Identity identity;
    std::string app_id;
    std::vector<api::Channel> channels;  // carry tokens: never logged
    std::uint32_t playback_buffer_ms = 0;
    bool continuous_playback = false;
    std::uint32_t maximum_run_ms = 0;
    bool packet_media = false;
    std::optional<std::string> billing_group_id;
    bool direction_status = false;

    // Strict: unknown or repeated members, missing required ones and out-of-range numbers are
    // refused; only white space may follow the object.
    static json::JsonResult<Created> deserialize(std::string_view text);
    json::Json to_json() const;
};

}  // namespace vokari::account::rtc
