/*
 * Opens an OpenAI translation session in one coroutine: it checks the target, picks a route,
 * connects, and goes through a setup exchange in which the service speaks first. The language is
 * sent only after "session.created" arrives, and the socket passes to the session tasks only after
 * "session.updated". A failure on the way returns an error from start(), with service text
 * redacted by the route's secret.
 */
#include "vokari/providers/openai/openai_provider.hpp"

#include "vokari/providers/openai/openai_protocol.hpp"
#include "vokari/providers/redact.hpp"
#include "vokari/providers/relay.hpp"

namespace vokari::providers {

using namespace std::chrono_literals;

OpenAiProvider::OpenAiProvider(std::optional<std::string> api_key, std::optional<std::string> endpoint_override,
                               ProviderTimings timings)
    : ProviderBase(24000, timings, 12s), api_key_(std::move(api_key)), endpoint_override_(std::move(endpoint_override)) {}

boost::asio::awaitable<ProviderResult<SessionAudioFormat>> OpenAiProvider::start(ProviderStartRequest request,
                                                                                 EventSender events) {
    auto session = renew_session();
    if (!openai::is_target_language(request.target_language)) {
        co_return Err(ProviderError::message_error("unsupported openai target " + request.target_language));
    }
    detail::Route route;
    if (managed_route_) {
        route = detail::managed(*managed_route_);
    } else {
        std::string url = endpoint_override_.value_or(openai::default_endpoint());
        // Checked before the key, so a refused model is reported even when the key is missing as
        // well. A managed route does not pass through this check.
        if (openai::names_refused_model(url)) co_return Err(ProviderError::message_error("not the translation model"));
        if (!api_key_) co_return Err(ProviderError::missing_api_key(ProviderKind::OpenAI));
        // The key goes into the header and is given again as the secret, so that later error texts
        // can be redacted.
        route = {std::move(url), {{"Authorization", openai::bearer_value(*api_key_)}}, *api_key_};
    }
    // One deadline spans connecting, the update's write and the reads; each loop pass gets only
    // what is left of it.
    const auto deadline = detail::Clock::now() + setup_timeout();
    auto connected = co_await connect(route.url, route.headers);
    if (!connected) co_return Err(std::move(connected).error());
    WebSocket ws = std::move(connected->websocket);

    openai::SetupState state = openai::SetupState::AwaitCreated;
    while (state != openai::SetupState::Ready) {
        auto item = co_await detail::read_before(ws, deadline);
        if (!item) co_return Err(ProviderError::timeout("openai session setup timed out").coded(ErrorCode::ProviderSetupTimeout));
        if (item->kind != WsItem::Kind::Text && item->kind != WsItem::Kind::Binary) {
            co_return Err(detail::setup_read_error(*item, route.secret));
        }
        std::string text = detail::item_text(*item);
        // Handled here and not in read_setup_event, because the update must be written before the
        // state may advance. A repeated "session.created" then reaches read_setup_event, which
        // leaves AwaitUpdated as it is.
        if (state == openai::SetupState::AwaitCreated && runtime::json_message_type(text) == "session.created") {
            std::string update = openai::session_update(request.target_language);
            const auto limit = setup_write_timeout();
            auto sent = co_await detail::write_setup_message(ws, std::move(update), limit);
            if (!sent) co_return Err(std::move(sent).error());
            state = openai::SetupState::AwaitUpdated;
            continue;
        }
        // Takes the state by reference: "session.updated" sets it to Ready here, which ends the
        // loop.
        if (openai::read_setup_event(state, text) == openai::SetupOutcome::Error) {
            co_return Err(runtime::service_error_failure(translate::redact_service_text(text, route.secret)));
        }
    }
    runtime::ReaderContext reader{route.secret, [](std::string t) { return translate::redact_secrets(t); }, {}};
    // The parser is a plain function, as reading these events needs no memory of earlier ones; a
    // close message is supplied for this service.
    auto attached = detail::attach_session_tasks(*session, std::move(ws), std::move(events),
                                                 openai::session_close_message(), openai::encode_audio_message,
                                                 openai::read_delta_event, std::move(reader));
    if (!attached) co_return Err(std::move(attached).error());
    // The first 24000 repeats the constructor's input rate, the one check_rate holds packets to.
    co_return SessionAudioFormat{200ms, 24000, 24000, true};
}

}  // namespace vokari::providers
