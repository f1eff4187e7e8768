#pragma once
// What the venue runner knows of its venue at one moment: the run's state, its texts and
// counters and the outputs it runs. The window reads copies of it; nothing here touches Qt.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vokari/account/admission.hpp"
#include "vokari/core/result.hpp"

namespace vokari::venue {

// The window holds the same values in its own enum (venue_state); connecting and both live states count as live.
enum class VenueState : int {
    Idle = 0,
    Connecting = 1,   // devices opening and services connecting; nothing translated yet
    Live = 2,         // every output that started is translating
    LivePartial = 3,  // translating, but at least one output has failed
    Stopped = 4,      // the user stopped the run
    Failed = 5,       // the run could not start, or every output failed
};

constexpr bool is_live(VenueState state) {
    return state == VenueState::Connecting || state == VenueState::Live || state == VenueState::LivePartial;
}

struct VenueOutputStatus {
    std::string device;           // the output's device key ("default" or "uid:<id>")
    std::string target_language;  // the output's language code
    bool live = false;
    std::optional<Error> failure; // why the output stopped; none while it runs
    std::string last_source;      // the newest recognised speech
    std::string last_translation; // the newest translation
    std::uint64_t captions = 0;   // caption updates received
};

// The venue panel's message. Kept as what happened, not as text, so a change of the interface
// language shows it in the new language at once.
enum class VenueNote : int { None = 0, OutputLimit = 1, SaveFailed = 2 };

// What the venue's error line tells, kept as what happened for the same reason: the window words
// it (venue_texts), and nothing decides by its words.
enum class VenueErrorLine : int {
    None = 0,
    Refused = 1,            // the account turned the start away: `refusal`
    Failed = 2,             // the run failed: `failure`, told by its code
    ThreadNotStarted = 3,   // the run's thread would not start: `failure`, in its own words
    MicrophoneMissing = 4,  // the chosen microphone is not listed
    SharedSpeaker = 5,      // two outputs play to one speaker: `shared_outputs`
};

struct VenueSnapshot {
    VenueState state = VenueState::Idle;
    VenueNote note = VenueNote::None;
    std::string note_error;      // the failed save's error
    VenueErrorLine error_line = VenueErrorLine::None;
    account::Admission refusal = account::Admission::Allowed;  // the account's answer to a refused start
    // The same failure as the services and devices reported it: its code decides what the window
    // says, its message is the detail; no code and no words while nothing failed.
    Error failure;
    std::optional<std::chrono::steady_clock::time_point> live_since;
    float mic_level = 0;         // 0 to 1
    std::uint64_t run = 0;       // the run counter: one more per start
    std::vector<VenueOutputStatus> outputs;
    std::optional<std::string> record_id;  // the archive session of the latest run
    std::pair<std::size_t, std::size_t> shared_outputs{};  // the outputs, from 1, of a shared speaker

    // The panel's message in the interface language; empty when there is none.
    std::string status_message(bool english) const {
        switch (note) {
            case VenueNote::None: break;
            case VenueNote::OutputLimit: return english ? "Up to 32 outputs are supported" : "最多支持 32 路输出";
            case VenueNote::SaveFailed:
                return (english ? "Could not save venue settings: " : "会场配置保存失败：") + note_error;
        }
        return {};
    }
};

}  // namespace vokari::venue
