/*
 * Joins one direction's session to the transport it owns. Audio and start requests pass straight
 * through, and a start that succeeds is announced to the client events, the log and the live
 * channel. Destroying the link stops the transport, so a session that drops its link needs no
 * separate close.
 */
#include "vokari/engine/direction_link.hpp"

#include "vokari/core/log.hpp"
#include "vokari/core/start_mark.hpp"

namespace vokari::engine {

DirectionLink::~DirectionLink() {
    if (parts_.transport) parts_.transport->stop_now();
}

// The elapsed time counts from parts_.started. The live event is sent without waiting and its
// result is ignored, so a full channel cannot hold up the start.
void DirectionLink::announce_ready() {
    const Direction d = parts_.direction;
    if (parts_.client_events) {
        parts_.client_events->record(ClientEventKind::TranslationReady, ClientEventPhase::Runtime, std::nullopt,
                                     ErrorCode::None, d);
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - parts_.started).count();
    const auto mark = start_mark::elapsed_ms();
    log::err("VOKARI_START phase=ready direction=" + std::string(api::to_string(d)) +
             " elapsed_ms=" + std::to_string(elapsed) + " mark_ms=" + std::to_string(mark));
    (void)parts_.live.try_send(LiveEvent{parts_.generation, d});
}

Task<ProviderResult<SessionAudioFormat>> DirectionLink::start(ProviderStartRequest request, EventSender events) {
    auto started = co_await parts_.transport->start_direction(std::move(request), std::move(events));
    // A failed start announces nothing, and its error goes back to the caller unchanged.
    if (started) announce_ready();
    co_return started;
}

Task<ProviderResult<SessionAudioFormat>> DirectionLink::reconnect(ProviderStartRequest request, EventSender events) {
    return parts_.transport->stop_direction(std::move(request), std::move(events));
}

providers::ProviderStatus DirectionLink::try_send_audio(PcmPacket packet) {
    return parts_.transport->try_send(std::move(packet));
}

Task<providers::ProviderStatus> DirectionLink::send_audio(PcmPacket packet) {
    return parts_.transport->send(std::move(packet));
}

void DirectionLink::close() { parts_.transport->stop_now(); }

}  // namespace vokari::engine
