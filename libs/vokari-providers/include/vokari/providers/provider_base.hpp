#pragma once
// What the four adapters share: the session handle, the rate check, close, and the steps of a
// start that talk to the connection runtime.
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "vokari/providers/provider.hpp"
#include "vokari/providers/runtime.hpp"

namespace vokari::providers::detail {

using Clock = std::chrono::steady_clock;

class ProviderBase : public TranslationProvider {
public:
    ProviderBase(std::uint32_t input_rate, ProviderTimings timings, Clock::duration default_setup)
        : input_rate_(input_rate),
          setup_timeout_(timings.setup.value_or(default_setup)),
          setup_write_timeout_(timings.setup_write.value_or(std::chrono::seconds(2))),
          connect_seams_(std::move(timings.connect)) {}

    ProviderStatus try_send_audio(PcmPacket packet) override;
    void close() override;

    // The handle in effect (tests and the engine read its state).
    std::shared_ptr<ProviderSession> session() const;

protected:
    // Closes the current handle and puts a fresh one (open, no writer) in its place.
    std::shared_ptr<ProviderSession> renew_session();
    // The rate check every adapter makes before anything else.
    std::optional<ProviderError> check_rate(const PcmPacket& packet) const;

    Clock::duration setup_timeout() const { return setup_timeout_; }
    Clock::duration setup_write_timeout() const { return setup_write_timeout_; }
    // One bounded, staged connection attempt to the service.
    boost::asio::awaitable<ProviderResult<UpgradedWebsocket>> connect(std::string url, HeaderList headers) const;

private:
    std::uint32_t input_rate_;
    Clock::duration setup_timeout_;
    Clock::duration setup_write_timeout_;
    ConnectSeams connect_seams_;
    mutable std::mutex session_lock_;
    std::shared_ptr<ProviderSession> session_ = ProviderSession::create();
};

// Sends one set-up message within the limit: "provider setup write timed out", or the
// websocket's error text (both of the timeout kind).
boost::asio::awaitable<ProviderStatus> write_setup_message(WebSocket& ws, std::string message, Clock::duration limit,
                                                           bool binary = false);

// The next item before the deadline; nothing once it has passed. The read is never cancelled.
boost::asio::awaitable<std::optional<WsItem>> read_before(WebSocket& ws, Clock::time_point deadline);

// A set-up read that brought no message: the close text, "socket closed" or the read error,
// with the session's secret and known credentials taken out.
ProviderError setup_read_error(const WsItem& item, std::string_view secret);

// The message's text: text frames as they are, binary frames read as UTF-8 with replacement.
std::string item_text(WsItem& item);

// The last step of a JSON service's start: the writer and the reader run, the writer is attached.
// Fails, and stops the new tasks, when the session was closed while it was being set up.
ProviderStatus attach_session_tasks(ProviderSession& session, WebSocket websocket, EventSender events,
                                    std::string close_message, runtime::AudioMessageBuilder audio_message,
                                    runtime::MessageParser parser, runtime::ReaderContext reader);

// The route's address and headers, and the secret to take out of service texts.
struct Route {
    std::string url;
    HeaderList headers;
    std::string secret;
};
Route managed(const ManagedRoute& route);

}  // namespace vokari::providers::detail
