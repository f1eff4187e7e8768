#pragma once
// The Qwen live translate adapter.
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "vokari/providers/provider_base.hpp"

namespace vokari::providers {

// First-event timing of one session, shared by the adapter and the session's reader.
struct QwenLatencyProbe {
    std::chrono::steady_clock::time_point ready_at;
    std::uint64_t session_id = 0;
    std::atomic<std::uint64_t> first_voice_stamp{0};  // milliseconds since ready_at plus one; 0: none yet
    std::atomic<bool> first_audio_seen{false};
    std::atomic<bool> speech_started_seen{false};
    std::atomic<bool> speech_stopped_seen{false};
};

class QwenProvider final : public detail::ProviderBase {
public:
    struct Settings {
        std::optional<std::string> voice;  // none: "Tina"
        std::optional<QwenClonedVoice> saved_voice;
        bool realtime_clone = false;
        std::optional<QwenRegion> region;  // none: not selected
    };
    QwenProvider(std::optional<std::string> api_key, std::optional<std::string> workspace_id,
                 std::optional<std::string> endpoint_override, Settings settings, ProviderTimings timings = {});

    void set_managed_route(std::optional<ManagedRoute> route) { managed_route_ = std::move(route); }

    boost::asio::awaitable<ProviderResult<SessionAudioFormat>> start(ProviderStartRequest request,
                                                                     EventSender events) override;
    // The rate check, then the first-voice probe, then the session handle.
    ProviderStatus try_send_audio(PcmPacket packet) override;

    std::shared_ptr<QwenLatencyProbe> latency_probe() const;

private:
    std::optional<std::string> api_key_;
    std::optional<std::string> workspace_id_;
    std::optional<std::string> endpoint_override_;
    std::optional<ManagedRoute> managed_route_;
    std::string voice_;
    std::optional<QwenClonedVoice> saved_voice_;
    bool realtime_clone_;
    std::optional<QwenRegion> region_;
    mutable std::mutex probe_lock_;
    std::shared_ptr<QwenLatencyProbe> probe_;
};

namespace qwen {
// Stamps the probe with the first packet whose mean square reaches 107,374 (1 % of full scale);
// the one caller that stamps it writes the "VOKARI_QWEN_LATENCY ... first_input_voice_ms=" line.
void note_first_voice(QwenLatencyProbe& probe, std::span<const std::uint8_t> pcm);
// The reader's diagnostics: the first speech start and stop, and the delay to the first audio.
void note_latency_event(QwenLatencyProbe& probe, std::string_view text, const ServerMessage& message);
}  // namespace qwen

}  // namespace vokari::providers
