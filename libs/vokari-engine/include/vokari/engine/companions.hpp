#pragma once
// Three small steps of the engine loop: a caption into the transcript with its language facts,
// a finished connection's bill into the archive, and the microphone level for the meter.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "vokari/api/language_direction.hpp"
#include "vokari/archive/shared_history.hpp"
#include "vokari/engine/chat.hpp"
#include "vokari/engine/direction.hpp"
#include "vokari/engine/outcome.hpp"

namespace vokari::engine {

// The local wall-clock time as "%H:%M:%S".
std::string local_time_text();

struct CaptionLanguages {
    std::string source;
    std::string target;
    bool source_is_english = false;
    bool source_uses_spacing = true;
    bool target_uses_spacing = true;
};
CaptionLanguages caption_languages(Direction direction, const api::LanguageDirection& setting);

void append_chat_caption(chat::ChatTranscript& transcript, Direction direction,
                         const api::LanguageDirection& setting, const CaptionEvent& caption,
                         const std::string& time_text = local_time_text(),
                         std::optional<archive::MonoTime> spoken_at = std::nullopt);

// The archive session and the mode of a start, under the bill id it was started with.
struct PendingUsage {
    std::optional<std::string> archive_context;
    bool personal = false;
};
using PendingUsageMap = std::unordered_map<std::string, PendingUsage>;

// Settles one bill: written once, into the archive session its start named; a bill whose id is
// not pending is dropped. Never fails to its caller.
void archive_usage(const archive::SharedHistory& history, PendingUsageMap& pending, UsageRecord record);

inline constexpr std::chrono::milliseconds kMicLevelWindow{250};
// How much sooner than due the loop's periodic chores (the status refresh, the close of a level
// window) may be done when the thread is awake anyway: a little more than the 40 ms at which a
// service streams speech, so that a session's traffic carries them and they wake nobody.
inline constexpr std::chrono::milliseconds kChoreEarly{50};

struct MicLevelState {
    Clock::time_point window_start{};
    double sum_squares = 0.0;
    std::uint64_t count = 0;
    float level = 0.0f;  // 0 (-60 dBFS) to 1 (0 dBFS), of the last closed window
};

// The status text once per 250 ms window, updating the state's level.
std::optional<std::string> mic_level_text(MicLevelState& state, std::span<const float> samples, Clock::time_point now);

}  // namespace vokari::engine
