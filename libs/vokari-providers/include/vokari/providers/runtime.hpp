#pragma once
// The provider connection runtime: opening websockets, the set-up helpers of the adapters and
// the writer and reader tasks of a running session.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json_fwd.hpp>

#include "vokari/providers/connect_seams.hpp"
#include "vokari/providers/events.hpp"
#include "vokari/providers/provider_error.hpp"
#include "vokari/providers/relay.hpp"
#include "vokari/providers/session.hpp"
#include "vokari/providers/websocket.hpp"

namespace vokari::providers::runtime {

// --- connecting ---------------------------------------------------------------------------------

// Process-wide TLS library set-up, once; safe from any thread, any number of times.
void ensure_tls_provider();

// One provider connection attempt, bounded to 60 s ("provider connection timed out"), with one
// "VOKARI_CONNECT" line per stage. No settings: the defaults; no TLS configuration: the system store.
boost::asio::awaitable<ProviderResult<UpgradedWebsocket>> connect_with_stage_timing(
    std::string url, HeaderList headers, std::optional<WebsocketSettings> settings = std::nullopt,
    std::optional<TlsConfig> tls = std::nullopt, CreationObserver observer = {}, ConnectSeams seams = {});

// The RTC websockets: message and frame size limited to `size_limit`, trusting the built-in roots.
boost::asio::awaitable<ProviderResult<UpgradedWebsocket>> connect_websocket(std::string url, HeaderList headers,
                                                                            std::size_t size_limit);
// 128 KiB when `large_frames`, else 8 KiB.
boost::asio::awaitable<ProviderResult<UpgradedWebsocket>> open_control_websocket(std::string url, HeaderList headers,
                                                                                 bool large_frames);

// The roots the RTC websockets trust (the account clients' built-in list). Until set, the system store.
void set_builtin_roots(TlsConfig roots);
// Development builds (VOKARI_DEV_SERVICE): the certificates of the file that VOKARI_DEV_TRUST_PEM
// names (a local test CA), which every client trusts beside its own roots. Empty in every other
// build.
std::string development_roots_pem();

// --- set-up helpers -----------------------------------------------------------------------------

enum class SendOutcome : std::uint8_t { Sent, Failed, DeadlinePassed };
struct SendResult {
    SendOutcome outcome = SendOutcome::Sent;
    std::string error;  // the websocket client's error, when Failed
};

// Sends one message, giving up once `deadline` has passed while the send still waits.
boost::asio::awaitable<SendResult> send_ws_message(WebSocket& ws, std::string message,
                                                   std::chrono::steady_clock::duration deadline, bool binary = false);

// The next text message (binary read as UTF-8 with U+FFFD for invalid sequences). A close gives
// its close text, the end of the stream "socket closed".
boost::asio::awaitable<ProviderResult<std::string>> read_text_message(WebSocket& ws);

// The string member "type" of a JSON object, else nothing.
std::optional<std::string> json_message_type(std::string_view text);

// A request identifier from a service answer: 1 to 80 of [A-Za-z0-9._-], never containing the key.
std::optional<std::string> read_request_id(const nlohmann::json* value, std::string_view api_key);

// Bytes as UTF-8, every invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// --- provider keys ------------------------------------------------------------------------------

struct EnvironmentKeys {
    std::optional<std::string> doubao;
    std::optional<std::string> gemini;
    std::optional<std::string> openai;
    std::optional<std::string> qwen;
    std::optional<std::string> qwen_workspace_id;
    bool operator==(const EnvironmentKeys&) const = default;
};

// Reads the key variables once. `normalize_workspace_id` turns a workspace id or address into
// the bare id (the Qwen adapter's rule); a value it cannot read is kept as it is.
EnvironmentKeys provider_keys_from_env(
    const std::function<std::optional<std::string>(std::string_view)>& normalize_workspace_id = {});

// --- session tasks ------------------------------------------------------------------------------

// Cuts PCM into chunks of equal size; the rest waits for the next push.
class PcmChunker {
public:
    explicit PcmChunker(std::size_t chunk_size) : chunk_size_(chunk_size == 0 ? 1 : chunk_size) {}
    std::vector<std::vector<std::uint8_t>> push(std::span<const std::uint8_t> bytes);
    // The same cut without a copy per chunk: append, then take the whole chunks one by one. A
    // chunk stays valid until the next call; the storage is reused, so a steady stream allocates
    // nothing.
    void append(std::span<const std::uint8_t> bytes);
    std::optional<std::span<const std::uint8_t>> next();
    std::vector<std::uint8_t> silence() const { return std::vector<std::uint8_t>(chunk_size_, 0); }
    std::size_t pending() const { return pending_.size() - taken_; }
    std::size_t chunk_size() const { return chunk_size_; }

private:
    std::vector<std::uint8_t> pending_;
    // Bytes at the front of pending_ already handed out as chunks.
    std::size_t taken_ = 0;
    std::size_t chunk_size_;
};

struct Pacing {
    std::size_t chunk_size = 3200;
    std::chrono::milliseconds interval{100};
};
// 9600 bytes every 200 ms when the close message holds "session.close", else 3200 every 100 ms.
Pacing pacing_for(std::string_view close_message);

using AudioMessageBuilder = std::function<std::string(std::span<const std::uint8_t>)>;
// What an adapter makes of one service message: every outcome it carries, in order. Built from a
// parser that finds at most one outcome per message, or from one that may find several.
class MessageParser {
public:
    MessageParser() = default;
    template <class F>
        requires std::is_invocable_r_v<ServerMessage, F&, std::string_view>
    MessageParser(F f)
        : read_([f = std::move(f)](std::string_view text) mutable { return std::vector<ServerMessage>{f(text)}; }) {}
    template <class F>
        requires(std::is_invocable_r_v<std::vector<ServerMessage>, F&, std::string_view> &&
                 !std::is_invocable_r_v<ServerMessage, F&, std::string_view>)
    MessageParser(F f) : read_(std::move(f)) {}

    explicit operator bool() const { return static_cast<bool>(read_); }
    std::vector<ServerMessage> operator()(std::string_view text) const { return read_(text); }

private:
    std::function<std::vector<ServerMessage>(std::string_view)> read_;
};

// What the reader needs beyond the websocket. Every service's reader takes the user's own key out
// of error texts; `redact` then blanks other secrets; `observe` sees every parsed message.
struct ReaderContext {
    std::string credential;
    std::function<std::string(std::string)> redact;
    std::function<void(std::string_view, const ServerMessage&)> observe;
};

// Starts the writer and the reader of a JSON service's session on the websocket's strand and
// returns the PCM sender for ProviderSession::attach_writer. `closed` is the new connection's
// flag (ProviderSession::new_connection_flag()).
PcmSender spawn_session_tasks(WebSocket websocket, EventSender events, ClosedFlag closed, std::string close_message,
                              AudioMessageBuilder audio_message, MessageParser parser, ReaderContext reader = {});

// Writes one item within 2 s of the first attempt: "provider write timed out", "provider session
// closed" or "provider write failed". The socket must be one that `watch_closed_writes` tied to
// the flag: a close ends the wait at once, so a stalled write holds no closed session.
boost::asio::awaitable<ProviderStatus> send_with_deadline(WebSocket& ws, std::string message, const ClosedFlag& closed,
                                                          bool binary = false);
// The same rules for an outgoing queue (the Doubao socket writer drains it).
boost::asio::awaitable<ProviderStatus> send_with_deadline(Sender<std::string>& queue, std::string item,
                                                          const ClosedFlag& closed);
// Sends one message, giving up after 0.5 s; the outcome is not reported.
boost::asio::awaitable<void> write_with_timeout(WebSocket& ws, std::string message, bool binary = false);

// The next websocket item, or nothing once the reader is to stop: 2 s after it first saw the
// flag set (`drain_deadline` is fixed then and never moved). The reader's socket must be one
// that `watch_closed` tied to the flag: a close ends the wait at once, with no polling.
boost::asio::awaitable<std::optional<WsItem>> reader_select(
    WebSocket& ws, const ClosedFlag& closed, std::optional<std::chrono::steady_clock::time_point>& drain_deadline);

// The next PCM buffer, waiting until `deadline` or the close: Empty when the time ran out or
// the session closed first. The waker must be the one the receiver and the flag notify.
boost::asio::awaitable<Poll> receive_or_close(PcmReceiver& pcm, std::optional<PcmBuffer>& out,
                                              std::chrono::steady_clock::time_point deadline, async::Waker& waker,
                                              const ClosedFlag& closed);

// Ties a reader's socket to its session's flag: setting the flag ends the socket's read wait.
void watch_closed(const WebSocket& reader, const ClosedFlag& closed);
// Ties a writer's socket to its session's flag: setting the flag ends the wait for a write.
void watch_closed_writes(const WebSocket& writer, const ClosedFlag& closed);

// Waits without limit for room; false when the engine has dropped its receiver.
boost::asio::awaitable<bool> send_event(EventSender& events, ProviderEvent event);
// Hands the event on when its queue has room (or drops it when the engine is gone), without a
// coroutine frame per message; false when the queue is full and only send_event can deliver it.
inline bool handed_at_once(EventSender& events, ProviderEvent& event) { return events.try_send(event) != TrySend::Full; }

struct WriterInputs {
    WebSocket websocket;
    PcmReceiver pcm;
    ClosedFlag closed;
    EventSender events;
    std::string close_message;
    AudioMessageBuilder audio_message;
    Pacing pacing;
    // Set by the reader of the same socket when it ends.
    ClosedFlag reader_ended;
};
boost::asio::awaitable<void> write_task(WriterInputs in);

struct ReaderInputs {
    WebSocket websocket;
    ClosedFlag closed;
    EventSender events;
    MessageParser parser;
    ReaderContext context;
    std::uint32_t audio_sample_rate = 24000;
    // Set when the reader ends, after whatever it reported.
    ClosedFlag ended;
};
boost::asio::awaitable<void> read_task(ReaderInputs in);

}  // namespace vokari::providers::runtime
