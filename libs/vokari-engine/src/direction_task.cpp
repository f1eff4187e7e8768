/*
 * Runs one direction's session to its end and reports how it ended. The speak and listen entry
 * points fix the direction and share one coroutine, which moves its inputs into the drive, waits
 * for the result and then picks a path. An error sends a notice with its code, a result marked
 * closed sends none, and any other end counts as the peer disconnecting.
 */
#include "vokari/engine/direction_task.hpp"

#include "vokari/providers/redact.hpp"

namespace vokari::engine {
namespace {

std::string long_target(std::string_view code) {
    if (code == "zh") return "zh-Hans";
    if (code == "pt") return "pt-BR";
    return std::string(code);
}

Task<drive::DriveResult> direction_task(DirectionTaskInputs in) {
    // Kept apart because in.stop is moved into the drive below, while the error path still has to
    // read the signal afterwards.
    StopSignal own_stop = in.stop;
    // The sending end is held here until drive_session returns, so the placeholder channel stays
    // open while the drive runs.
    auto [placeholder_tx, placeholder_rx] = providers::make_event_channel(1);
    drive::DriveInputs drive_in;
    drive_in.converter = std::move(in.converter);
    drive_in.capture = std::move(in.capture);
    drive_in.placeholder_events = std::move(placeholder_rx);
    drive_in.stop = std::move(in.stop);
    drive_in.request = direction_language_codes(in.kind, in.direction, in.setting);
    drive_in.provider = std::move(in.provider);
    drive_in.playback = std::move(in.playback);
    drive_in.caption_target = std::move(in.caption_relay);
    drive_in.timings = in.timings;
    auto result = co_await drive::drive_session(std::move(drive_in), std::move(in.bill_id), std::move(in.usage_sink));
    placeholder_tx.reset();

    if (!result) {
        const ProviderError& error = result.error();
        // An error after a stop was signalled is not reported to the client events, but the notice
        // below is sent either way.
        if (!own_stop.borrow() && in.client_events) report_session_error(in.client_events.get(), error, in.direction);
        DirectionNotice notice{in.generation, in.direction, is_connection_failure(error), failure_code(error),
                               providers::translate::redact_secrets(error.detail())};
        (void)co_await in.notices.send(std::move(notice));
        co_return result;
    }
    if (result->closed) co_return result;
    if (in.client_events) {
        in.client_events->record(ClientEventKind::UnexpectedDisconnect, ClientEventPhase::Runtime,
                                 ClientEventReason::PeerClosed, ErrorCode::None, in.direction);
    }
    // The third field marks this as a connection failure, as is_connection_failure does for the
    // error path.
    DirectionNotice notice{in.generation, in.direction, true, ErrorCode::TranslationDirectionEnded};
    (void)co_await in.notices.send(std::move(notice));
    co_return result;
}

}  // namespace

// A broken link counts whatever the code says. A timeout counts too, unless its code is a refusal
// by the service.
bool is_connection_failure(const ProviderError& error) {
    if (error.link_broken) return true;
    return error.form == ProviderError::Form::Timeout && !providers::is_service_refusal(error.code);
}

ErrorCode failure_code(const ProviderError& error) {
    return error.code;
}

providers::ProviderStartRequest direction_language_codes(ProviderKind kind, Direction direction,
                                                         const api::LanguageDirection& setting) {
    const api::LanguageRoute route = direction == kListen ? setting.listen() : setting.speak();
    providers::ProviderStartRequest request;
    request.source_language = std::string(route.source);
    // Only Gemini gets the longer target codes: "zh" becomes "zh-Hans" and "pt" becomes "pt-BR",
    // while others pass unchanged. The source code is never lengthened.
    request.target_language = kind == ProviderKind::Gemini ? long_target(route.target) : std::string(route.target);
    request.mixed_zh_en = false;
    return request;
}

Task<drive::DriveResult> speak_direction_task(DirectionTaskInputs inputs) {
    // Overrides whatever direction the caller left in the inputs, so language codes and notices
    // agree with the entry point used.
    inputs.direction = kSpeak;
    return direction_task(std::move(inputs));
}

Task<drive::DriveResult> listen_direction_task(DirectionTaskInputs inputs) {
    inputs.direction = kListen;
    return direction_task(std::move(inputs));
}

}  // namespace vokari::engine
