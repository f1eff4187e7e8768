/*
 * Sets up one doubao translation session and then leaves it to the tasks of doubao_tasks.
 * Languages, voice and credentials are settled first, so a request refused for one of them costs
 * no connection. Then come the connect, the start request and the wait for SessionStarted, and
 * only after that are the tasks spawned and the audio sender attached to the session. From there
 * on the closed flag is what start() shares with the running tasks.
 */
#include "vokari/providers/doubao/doubao_provider.hpp"

#include "doubao_tasks.hpp"
#include "vokari/providers/doubao/doubao_protocol.hpp"

namespace vokari::providers {

using namespace std::chrono_literals;
namespace wire = vokari::doubao_wire;

// The key may be absent here: only a start without a managed route needs it, and that start then
// fails with missing_api_key.
DoubaoProvider::DoubaoProvider(std::optional<std::string> api_key, std::optional<std::string> endpoint_override,
                               ProviderTimings timings)
    : ProviderBase(16000, timings, 60s), api_key_(std::move(api_key)), endpoint_override_(std::move(endpoint_override)) {}

namespace {

// Reads until SessionStarted; every other event is passed over.
boost::asio::awaitable<ProviderStatus> await_session_started(WebSocket& ws, detail::Clock::time_point deadline,
                                                             std::string_view secret) {
    // The deadline is one point in time for the whole loop, so events that are passed over do not
    // lengthen the wait.
    for (;;) {
        auto item = co_await detail::read_before(ws, deadline);
        if (!item) co_return Err(ProviderError::timeout("doubao session setup timed out").coded(ErrorCode::ProviderSetupTimeout));
        switch (item->kind) {
            case WsItem::Kind::Text:
            case WsItem::Kind::Binary: break;
            // An end of the stream is reported as a timeout error too, but without the
            // ProviderSetupTimeout code that marks a deadline that really ran out.
            case WsItem::Kind::End: co_return Err(ProviderError::timeout("closed before SessionStarted"));
            default: co_return Err(detail::setup_read_error(*item, secret));
        }
        wire::ByteView message = wire::view_of(item->data);
        // A message without an event code matches neither comparison and is passed over like any
        // other event.
        auto code = wire::find_event_code(message);
        if (code == wire::kSessionStarted) co_return ProviderStatus{};
        if (code == wire::kSessionFailed) {
            std::string text = doubao::session_failed_text(message, secret);
            co_return Err(ProviderError::text_error(text).refused(ErrorCode::ProviderRefused, text));
        }
    }
}

}  // namespace

boost::asio::awaitable<ProviderResult<SessionAudioFormat>> DoubaoProvider::start(ProviderStartRequest request,
                                                                                 EventSender events) {
    auto session = renew_session();
    bool speech_output = voice_ && !voice_->empty();
    auto languages = doubao::language_pair(request.source_language, request.target_language, request.mixed_zh_en,
                                           speech_output);
    if (!languages) co_return Err(std::move(languages).error());
    const std::string session_id = doubao::new_session_id();

    // The empty bytes are only a starting value: each branch below replaces them or returns. A
    // saved voice goes before voice_, and it is refused on the managed route before anything is
    // encoded.
    ProviderResult<wire::Bytes> start_request = wire::Bytes{};
    if (saved_voice_ && managed_route_) {
        co_return Err(ProviderError::text_error("personal cloned voice cannot be used with the Vokari managed service"));
    } else if (saved_voice_) {
        start_request = voice_enrollment::doubao::speaker_setting(session_id, languages->source, languages->target,
                                                                  *saved_voice_);
    } else {
        start_request = doubao::encode_start_request(session_id, languages->source, languages->target, voice_);
    }
    if (!start_request) co_return Err(std::move(start_request).error());

    detail::Route route;
    // The route carries address, headers and secret together. With the user's own key that key is
    // also the secret, which the later steps need to keep it out of error texts.
    if (managed_route_) {
        route = detail::managed(*managed_route_);
    } else {
        if (!api_key_) co_return Err(ProviderError::missing_api_key(ProviderKind::Doubao));
        auto url = doubao::translation_endpoint(endpoint_override_);
        if (!url) co_return Err(std::move(url).error());
        route = {std::move(*url),
                 {{"X-Api-Key", *api_key_}, {"X-Api-Resource-Id", doubao::service_resource_id()}},
                 *api_key_};
    }

    // Taken before the connect, so the time spent connecting and sending the start request comes
    // off the wait for SessionStarted.
    const auto deadline = detail::Clock::now() + setup_timeout();
    auto connected = co_await connect(route.url, route.headers);
    if (!connected) co_return Err(std::move(connected).error());
    WebSocket ws = std::move(connected->websocket);

    std::string start_frame(start_request->begin(), start_request->end());
    const auto limit = setup_write_timeout();
    auto sent = co_await detail::write_setup_message(ws, std::move(start_frame), limit, true);
    if (!sent) co_return Err(std::move(sent).error());
    auto started = co_await await_session_started(ws, deadline, route.secret);
    if (!started) co_return Err(std::move(started).error());

    // The socket moves into the tasks here, so from now on this function can end the connection
    // only through the flag.
    ClosedFlag flag = ProviderSession::new_connection_flag();
    PcmSender pcm = doubao::spawn_session(std::move(ws), std::move(events), flag, route.secret);
    // A close() that came while the service was being set up must not be undone by the attach.
    if (session->is_closed()) {
        // The tasks are already spawned at this point; the set flag makes the audio writer hand on
        // a FinishSession and leave.
        flag.set();
        co_return Err(session_already_closed());
    }
    session->attach_writer(std::move(pcm));
    // The 80 ms equal kTick in the tasks, and 16000 is also the number read_message puts on its
    // audio events; a change to one needs the other.
    co_return SessionAudioFormat{80ms, 16000, 16000, true};
}

}  // namespace vokari::providers
