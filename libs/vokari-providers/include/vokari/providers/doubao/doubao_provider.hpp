#pragma once
// The Doubao AST 2.0 adapter: three tasks per session (audio writer, socket writer, reader).
#include <optional>
#include <string>

#include "vokari/providers/provider_base.hpp"

namespace vokari::providers {

class DoubaoProvider final : public detail::ProviderBase {
public:
    DoubaoProvider(std::optional<std::string> api_key, std::optional<std::string> endpoint_override,
                   ProviderTimings timings = {});

    void set_managed_route(std::optional<ManagedRoute> route) { managed_route_ = std::move(route); }
    void set_voice(std::optional<std::string> voice) { voice_ = std::move(voice); }
    void set_saved_voice(std::optional<DoubaoClonedVoice> voice) { saved_voice_ = std::move(voice); }

    boost::asio::awaitable<ProviderResult<SessionAudioFormat>> start(ProviderStartRequest request,
                                                                     EventSender events) override;

private:
    std::optional<std::string> api_key_;
    std::optional<std::string> endpoint_override_;
    std::optional<ManagedRoute> managed_route_;
    std::optional<std::string> voice_;
    std::optional<DoubaoClonedVoice> saved_voice_;
};

// The name the voice code uses for the same adapter.
using DoubaoAstProvider = DoubaoProvider;

namespace doubao {
// The outgoing frame queue between the audio writer and the socket writer (8 encoded messages).
using FrameSender = Sender<std::string>;
using FrameReceiver = Receiver<std::string>;
inline constexpr std::size_t kFrameQueueCapacity = 8;

// Creates the PCM channel (128 packets) and starts the audio writer on `executor`; the sender
// goes to ProviderSession::attach_writer.
PcmSender spawn_send_task(const boost::asio::any_io_executor& executor, FrameSender frames, ClosedFlag closed);
}  // namespace doubao

}  // namespace vokari::providers
