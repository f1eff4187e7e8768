#pragma once
// How the fake product service answers the client's messages on a run's meeting socket: a first
// resume request with "preparing", a resume after a reconnection with "active" (or, as scripted,
// an "error" refusal), "ready" with "active", and heartbeats with their nonce.
#include <string>

#include <nlohmann/json.hpp>

namespace vokari::peers {

struct MeetingAnswers {
    bool acknowledging_heartbeats = true;
    int refusals_left = 0;
    std::string refusal_code;

    // The reply to one client message; empty for none.
    std::string answer(const nlohmann::json& message);
    // Whether the message is a resume request (it names the run's identity).
    static bool is_resume(const nlohmann::json& message) { return message.contains("identity"); }
    // Whether the message is of this type; resume requests count as "resume".
    static bool of_type(const nlohmann::json& message, const std::string& type) {
        const bool resume = is_resume(message);
        return (type == "resume" && resume) || (!resume && message.value("type", "") == type);
    }
};

}  // namespace vokari::peers
