#pragma once
// One meeting direction as a task of the engine loop: it runs one drive session and then tells
// the loop how the direction ended, by a notice, a client event and its own result.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "vokari/api/language_direction.hpp"
#include "vokari/core/error_code.hpp"
#include "vokari/engine/direction.hpp"
#include "vokari/engine/drive.hpp"
#include "vokari/engine/services.hpp"
#include "vokari/engine/session_error.hpp"

namespace vokari::engine {

struct DirectionNotice {
    std::uint64_t generation = 0;
    Direction direction = kSpeak;
    bool connection_failure = false;
    // What the loop and the window decide on; the window makes the user's text from it.
    ErrorCode code = ErrorCode::None;
    // The failure's words after its code (all of them when none leads), secrets redacted.
    std::string detail;
};

inline constexpr std::size_t kNoticeChannelCapacity = 8;

// The connection to the provider or the transport broke: a failure its producer marked so (among
// them a send refused because the session had already closed itself), or a timeout that is no
// refusal of the service.
bool is_connection_failure(const ProviderError& error);

// The code of a provider's failure: the one it was raised with, by its producer or by the part
// that passed it on.
ErrorCode failure_code(const ProviderError& error);

// The session's language codes; Gemini wants "zh-Hans" and "pt-BR" for the two-letter targets.
providers::ProviderStartRequest direction_language_codes(ProviderKind kind, Direction direction,
                                                         const api::LanguageDirection& setting);

struct DirectionTaskInputs {
    api::LanguageDirection setting;
    Direction direction = kSpeak;
    ProviderKind kind = ProviderKind::Doubao;
    InputConverter converter;
    StopSignal stop;
    Receiver<CaptureInput> capture;
    std::unique_ptr<providers::TranslationProvider> provider;
    std::string bill_id;
    UsageSink usage_sink;
    std::optional<Sender<CaptionEvent>> caption_relay;
    std::optional<Sender<audio::TranslatedAudio>> playback;
    Sender<DirectionNotice> notices;
    std::shared_ptr<ClientEvents> client_events;
    std::uint64_t generation = 0;
    drive::DriveTimings timings;
};

Task<drive::DriveResult> speak_direction_task(DirectionTaskInputs inputs);
Task<drive::DriveResult> listen_direction_task(DirectionTaskInputs inputs);

}  // namespace vokari::engine
