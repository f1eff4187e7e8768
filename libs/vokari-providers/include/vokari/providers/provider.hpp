#pragma once
// One translation direction's connection to a translation service, as the engine drives it.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "vokari/providers/connect_seams.hpp"
#include "vokari/providers/events.hpp"
#include "vokari/providers/provider_error.hpp"
#include "vokari/providers/provider_voices.hpp"
#include "vokari/providers/relay.hpp"
#include "vokari/providers/session.hpp"

namespace vokari::providers {

// 16-bit little-endian mono PCM at the provider's input rate, of the provider's packet length.
struct PcmPacket {
    PcmBuffer data;
    std::uint32_t sample_rate = 0;
    std::uint32_t channels = 1;
};

// The user's keys. An absent key differs from an empty one.
struct ProviderKeys {
    std::optional<std::string> doubao_api_key;
    std::optional<std::string> gemini_api_key;
    std::optional<std::string> openai_api_key;
    std::optional<std::string> dashscope_api_key;
    std::optional<std::string> qwen_workspace_id;
    bool operator==(const ProviderKeys&) const = default;
};

// The provider settings of one session.
struct ProviderSessionConfig {
    std::optional<DoubaoClonedVoice> doubao_saved_voice;
    std::optional<std::string> doubao_voice;
    std::optional<std::string> qwen_voice;  // none: "Tina"
    std::optional<QwenClonedVoice> qwen_saved_voice;
    std::optional<std::string> endpoint_override;
    std::optional<ManagedRoute> managed_route;
    bool qwen_realtime_clone = false;
    std::optional<QwenRegion> qwen_region;  // none: not selected
    ConnectSeams connect;
};

struct ProviderStartRequest {
    std::string target_language;
    std::optional<std::string> source_language;
    bool mixed_zh_en = false;  // read by Doubao only
};

// What a started session wants from the engine's audio conversion.
struct SessionAudioFormat {
    std::chrono::milliseconds packet_duration{0};
    std::uint32_t input_sample_rate = 0;
    std::uint32_t output_sample_rate = 0;
    bool keep_alive = true;  // a silent packet on every tick without captured input
    bool operator==(const SessionAudioFormat&) const = default;
};

// The six operations, in this order. Not thread-safe apart from close(): the engine drives one
// object from one task.
class TranslationProvider {
public:
    virtual ~TranslationProvider() = default;

    // Connects, configures the service and starts the session's tasks; resolves once the service
    // has accepted the configuration. Events then flow through `events` until the session ends.
    virtual boost::asio::awaitable<ProviderResult<SessionAudioFormat>> start(ProviderStartRequest request,
                                                                             EventSender events) = 0;
    // close(), then start() again. The caller bounds it (12 s).
    virtual boost::asio::awaitable<ProviderResult<SessionAudioFormat>> reconnect(ProviderStartRequest request,
                                                                                 EventSender events);
    // Never waits: a packet at another rate is refused, anything else goes to the session handle.
    virtual ProviderStatus try_send_audio(PcmPacket packet) = 0;
    // try_send_audio as an awaitable; completes when first awaited.
    virtual boost::asio::awaitable<ProviderStatus> send_audio(PcmPacket packet);
    // Whether send_audio may wait for room; when not, try_send_audio is all a sender needs.
    virtual bool send_may_wait() const { return false; }
    virtual bool wants_input_drain() const { return false; }
    // Sets the current session's closed flag; the session's writer winds the service down.
    virtual void close() = 0;
};

// Set-up bounds, which tests shorten. None: the service's own (60 s Doubao and Qwen, 12 s
// Gemini and OpenAI; 2 s for the set-up message).
struct ProviderTimings {
    std::optional<std::chrono::steady_clock::duration> setup;
    std::optional<std::chrono::steady_clock::duration> setup_write;
    ConnectSeams connect;
};

namespace runtime {
// Never fails: a missing key or an unsupported setting is reported by start().
ProviderResult<std::unique_ptr<TranslationProvider>> build_provider(ProviderKind kind, const ProviderKeys& keys,
                                                                    const ProviderSessionConfig& config);
}  // namespace runtime

}  // namespace vokari::providers
