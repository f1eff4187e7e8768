#pragma once
// One provider connection's life for one direction (or one venue output): start the provider,
// turn captured blocks into packets, keep the input alive with silence on the packet timer, hand
// captions, translated speech and usage to their sinks, renew a Gemini session at most once,
// and at a normal end wait for the final usage and let the captions drain.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "vokari/audio/worker.hpp"
#include "vokari/engine/async.hpp"
#include "vokari/engine/convert.hpp"
#include "vokari/engine/outcome.hpp"
#include "vokari/providers/provider.hpp"

namespace vokari::engine::drive {

using providers::ProviderStartRequest;
using providers::TranslationProvider;

struct DriveTimings {
    std::chrono::steady_clock::duration usage_wait = std::chrono::seconds(5);
    std::chrono::steady_clock::duration caption_drain = std::chrono::seconds(1);
    std::chrono::steady_clock::duration reconnect = std::chrono::seconds(12);
    // A service that answers nothing for this long after this much speech has gone out has gone
    // silent: the session ends with kNoResponse instead of showing "Translating" for ever.
    std::chrono::steady_clock::duration unanswered_limit = std::chrono::seconds(20);
    std::chrono::steady_clock::duration unanswered_speech = std::chrono::seconds(5);
};

inline constexpr std::string_view kNoResponse = "PROVIDER_NO_RESPONSE";
// Louder than this (of full scale) at its peak, a block counts as speech the service should answer.
inline constexpr float kSpeechPeak = 0.03f;

inline constexpr std::size_t kMaxDrainedBlocks = 256;

struct DriveInputs {
    InputConverter converter;
    Receiver<CaptureInput> capture;
    // Held until the provider has started; its sender belongs to the caller.
    providers::EventReceiver placeholder_events;
    StopSignal stop;
    ProviderStartRequest request;
    std::unique_ptr<TranslationProvider> provider;  // may be empty
    std::optional<Sender<audio::TranslatedAudio>> playback;
    std::optional<Sender<CaptionEvent>> caption_target;
    DriveTimings timings;
};

using DriveResult = providers::ProviderResult<InputConverter>;

// The meeting form: with a bill, sent to the usage sink when the session ends.
Task<DriveResult> drive_session(DriveInputs inputs, std::string bill_id, UsageSink usage_sink);
// The shared loop; the venue form passes no bill.
Task<DriveResult> drive_loop(DriveInputs& inputs, BillRecord* bill);
// A venue output: nothing when the venue's own stop came first.
Task<std::optional<DriveResult>> poll_venue_output(StopSignal venue_stop, DriveInputs inputs);

enum class Delivery : std::uint8_t { Delivered, Stopped };
using DeliveryResult = providers::ProviderResult<Delivery>;

Task<DeliveryResult> send_packet(PcmBuffer bytes, std::uint32_t sample_rate, TranslationProvider& provider,
                                 StopSignal& stop);
Task<DeliveryResult> forward_playback(std::vector<std::int16_t> samples, std::uint32_t sample_rate,
                                      Sender<audio::TranslatedAudio>& playback, StopSignal& stop);

enum class EventAction : std::uint8_t { Continue, End, Reconnect, Fail };
struct EventStep {
    EventAction action = EventAction::Continue;
    std::string text;  // Fail only, with the event's broken link and reason
    bool link_broken = false;
    std::string reason;
};
EventStep event_action(InputConverter& converter, const providers::ProviderEvent& event);

// Completes once the stop signal changes or its sender is gone.
Task<void> stop_changed(StopSignal stop);

}  // namespace vokari::engine::drive
