/*
 * Opens a Gemini translation session in one coroutine: it checks the target, picks a route,
 * connects, sends the setup message and reads until the service reports that setup is complete.
 * Only then does the socket pass to the session tasks, which send audio and read captions from
 * there on. A failure on the way returns an error from start(), with service text redacted by the
 * route's secret.
 */
#include "vokari/providers/gemini/gemini_provider.hpp"

#include "vokari/providers/gemini/gemini_protocol.hpp"
#include "vokari/providers/redact.hpp"
#include "vokari/providers/relay.hpp"

namespace vokari::providers {

using namespace std::chrono_literals;

GeminiProvider::GeminiProvider(std::optional<std::string> api_key, std::optional<std::string> endpoint_override,
                               ProviderTimings timings)
    : ProviderBase(16000, timings, 12s), api_key_(std::move(api_key)), endpoint_override_(std::move(endpoint_override)) {}

boost::asio::awaitable<ProviderResult<SessionAudioFormat>> GeminiProvider::start(ProviderStartRequest request,
                                                                                 EventSender events) {
    // Comes before the target check, so a start refused for its language has still closed the
    // session before it.
    auto session = renew_session();
    if (!gemini::is_target_language(request.target_language)) {
        co_return Err(ProviderError::message_error("unsupported gemini target " + request.target_language));
    }
    detail::Route route;
    // A managed route takes precedence: neither the user's key nor the endpoint override is looked
    // at then.
    if (managed_route_) {
        route = detail::managed(*managed_route_);
    } else {
        if (!api_key_) co_return Err(ProviderError::missing_api_key(ProviderKind::Gemini));
        // The key travels in the URL, so there are no headers; it is given again as the secret to
        // redact.
        route = {gemini::endpoint_url(endpoint_override_, *api_key_), {}, *api_key_};
    }
    // Set before connecting, so slow steps shorten the wait: with a limit of 10 s, 4 s spent
    // connecting and writing leave 6 s for the answers.
    const auto deadline = detail::Clock::now() + setup_timeout();
    auto connected = co_await connect(route.url, route.headers);
    if (!connected) co_return Err(std::move(connected).error());
    WebSocket ws = std::move(connected->websocket);

    std::string setup = gemini::setup_message(request.target_language);
    const auto limit = setup_write_timeout();
    auto sent = co_await detail::write_setup_message(ws, std::move(setup), limit);
    if (!sent) co_return Err(std::move(sent).error());
    for (;;) {
        auto item = co_await detail::read_before(ws, deadline);
        if (!item) co_return Err(ProviderError::timeout("gemini session setup timed out").coded(ErrorCode::ProviderSetupTimeout));
        if (item->kind != WsItem::Kind::Text && item->kind != WsItem::Kind::Binary) {
            co_return Err(detail::setup_read_error(*item, route.secret));
        }
        std::string text = detail::item_text(*item);
        auto step = gemini::read_setup_message(text);
        if (step == gemini::SetupStep::Complete) break;
        // An Ignore answer falls through to the next read, and the deadline is what ends a run of
        // them.
        if (step == gemini::SetupStep::Error) {
            co_return Err(runtime::service_error_failure(translate::redact_service_text(text, route.secret)));
        }
    }
    runtime::ReaderContext reader{route.secret, [](std::string t) { return translate::redact_secrets(t); }, {}};
    // The reader's one coroutine is the only caller, so the turn needs no lock.
    auto turn = std::make_shared<gemini::CaptionTurn>();
    // The lambda holds the shared_ptr by value, which keeps the turn alive after this coroutine
    // has returned.
    runtime::MessageParser parser(
        [turn](std::string_view text) { return gemini::read_server_message(text, *turn); });
    auto attached = detail::attach_session_tasks(*session, std::move(ws), std::move(events), std::string(),
                                                 gemini::audio_message, std::move(parser), std::move(reader));
    if (!attached) co_return Err(std::move(attached).error());
    // The 16000 repeats the constructor's input rate; check_rate refuses packets of another rate,
    // so the two must change together.
    co_return SessionAudioFormat{100ms, 16000, 24000, true};
}

}  // namespace vokari::providers
