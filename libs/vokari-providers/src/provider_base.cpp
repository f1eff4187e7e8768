/*
 * Holds what the providers share: the current session, the audio path into it, and the helpers
 * their start() coroutines call in turn to connect, write the setup message, read answers and
 * attach the running tasks. Each start puts a fresh ProviderSession in place of the old one, under
 * session_lock_. Audio and close() go to whichever session is current at that moment. The helpers
 * return failures as values, so start() can pass them straight to its caller.
 */
#include "vokari/providers/provider_base.hpp"

#include "vokari/providers/redact.hpp"
#include "vokari/providers/relay.hpp"

namespace vokari::providers {

boost::asio::awaitable<ProviderResult<SessionAudioFormat>> TranslationProvider::reconnect(ProviderStartRequest request,
                                                                                          EventSender events) {
    // The start() of a provider that calls renew_session closes the same session again, so
    // ProviderSession::close() must bear a second call.
    close();
    co_return co_await start(std::move(request), std::move(events));
}

// Awaits nothing itself: the packet takes the same path as try_send_audio, and its status is the
// result.
boost::asio::awaitable<ProviderStatus> TranslationProvider::send_audio(PcmPacket packet) {
    co_return try_send_audio(std::move(packet));
}

namespace detail {

ProviderStatus ProviderBase::try_send_audio(PcmPacket packet) {
    // A 48000 Hz packet for a provider that takes 16000 is turned away as "sample rate 48000 !=
    // 16000"; nothing is resampled.
    if (auto e = check_rate(packet)) return Err(std::move(*e));
    return session()->send_pcm(std::move(packet.data));
}

std::optional<ProviderError> ProviderBase::check_rate(const PcmPacket& packet) const {
    if (packet.sample_rate == input_rate_) return std::nullopt;
    return ProviderError::sample_rate_mismatch(packet.sample_rate, input_rate_);
}

void ProviderBase::close() { session()->close(); }

boost::asio::awaitable<ProviderResult<UpgradedWebsocket>> ProviderBase::connect(std::string url,
                                                                               HeaderList headers) const {
    std::optional<WebsocketSettings> default_settings;
    std::optional<TlsConfig> system_roots;
    CreationObserver no_observer;
    auto connected = co_await runtime::connect_with_stage_timing(std::move(url), std::move(headers),
                                                                 std::move(default_settings), std::move(system_roots),
                                                                 std::move(no_observer), connect_seams_);
    co_return connected;
}

// Returns an owning copy, so the session outlives a swap by renew_session while the caller still
// uses it, and the lock is not held during that use.
std::shared_ptr<ProviderSession> ProviderBase::session() const {
    std::lock_guard lock(session_lock_);
    return session_;
}

std::shared_ptr<ProviderSession> ProviderBase::renew_session() {
    auto fresh = ProviderSession::create();
    std::shared_ptr<ProviderSession> old;
    {
        std::lock_guard lock(session_lock_);
        old = std::exchange(session_, fresh);
    }
    // Closed after the lock is released, so a slow close does not hold up session(). There is no
    // null test, so session_ must hold a session from the start.
    old->close();
    return fresh;
}

boost::asio::awaitable<ProviderStatus> write_setup_message(WebSocket& ws, std::string message, Clock::duration limit,
                                                           bool binary) {
    auto sent = co_await runtime::send_ws_message(ws, std::move(message), limit, binary);
    switch (sent.outcome) {
        case runtime::SendOutcome::Sent: co_return ProviderStatus{};
        case runtime::SendOutcome::DeadlinePassed:
            co_return Err(
                ProviderError::timeout(std::string(kSetupWriteTimedOut)).coded(ErrorCode::ProviderSetupWriteTimeout));
        // A failed send leaves the switch and keeps the sender's own error text; only a passed
        // deadline gets the setup write code.
        case runtime::SendOutcome::Failed: break;
    }
    co_return Err(ProviderError::timeout(sent.error));
}

// An empty result means the time is up, even before reading. The limit is worked out anew on each
// call, so a stream of ignored messages cannot stretch the wait: 3 s before the deadline, the read
// gets 3 s.
boost::asio::awaitable<std::optional<WsItem>> read_before(WebSocket& ws, Clock::time_point deadline) {
    auto now = Clock::now();
    if (now >= deadline) co_return std::nullopt;
    const auto limit = deadline - now;
    co_return co_await ws.read_for(limit);
}

ProviderError setup_read_error(const WsItem& item, std::string_view secret) {
    switch (item.kind) {
        case WsItem::Kind::Close: {
            const auto clean = [secret](std::string t) { return translate::redact_service_text(t, secret); };
            ProviderError failure = runtime::close_failure(item.close, clean);
            // close_failure is given the same cleaner, yet the finished message goes through it
            // once more, whatever parts it was put together from.
            failure.message = clean(std::move(failure.message));
            return failure;
        }
        case WsItem::Kind::Error:
            if (item.malformed) return read_failure(true, item.error, {});
            return ProviderError::timeout(translate::redact_service_text(item.error, secret)).broken_link();
        default: return ProviderError::timeout("socket closed");
    }
}

// Moves the text out of the item, so call it once per item. Binary frames go through a lossy
// conversion, so bytes that are not valid UTF-8 do not stop the setup.
std::string item_text(WsItem& item) {
    if (item.kind == WsItem::Kind::Binary) return runtime::utf8_lossy(item.data);
    return std::move(item.data);
}

ProviderStatus attach_session_tasks(ProviderSession& session, WebSocket websocket, EventSender events,
                                    std::string close_message, runtime::AudioMessageBuilder audio_message,
                                    runtime::MessageParser parser, runtime::ReaderContext reader) {
    ClosedFlag flag = ProviderSession::new_connection_flag();
    PcmSender sender = runtime::spawn_session_tasks(std::move(websocket), std::move(events), flag, std::move(close_message),
                                                    std::move(audio_message), std::move(parser), std::move(reader));
    // A close() that came while the service was being set up must not be undone by the attach.
    if (session.is_closed()) {
        // The tasks were spawned with this flag before the check, so setting it is how they learn
        // that the session is over. The writer is not attached.
        flag.set();
        return Err(session_already_closed());
    }
    session.attach_writer(std::move(sender));
    return {};
}

// The access token becomes the route's secret, so redaction treats it as it does a user's own API
// key.
Route managed(const ManagedRoute& route) {
    return Route{route.url, runtime::provider_auth_headers(route), route.access_token};
}

}  // namespace detail
}  // namespace vokari::providers
