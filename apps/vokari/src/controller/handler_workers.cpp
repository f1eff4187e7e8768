/*
 * Joins the device workers to the window's handlers in both directions. attach_handler_workers
 * puts forwarding functions into the handler context, and poll_handler_followers copies the
 * workers' latest state back into the ready flags of the audio selection. The forwarders to the
 * source, catalog and output workers hold weak pointers, so the context does not keep those
 * workers alive, and a call that comes too late reports a failure.
 */
#include "controller/handler_workers.hpp"

#include "cables/preflight.hpp"
#include "controller/handlers/audio_controls.hpp"
#include "controller/startup/devices_startup.hpp"
#include "devices/audio_devices.hpp"

namespace vokari::controller {

void poll_handler_followers(handlers::AudioSelection& audio, const HandlerWorkers& workers,
                            const std::string& listen_output) {
    // Without a virtual microphone callback the flag keeps the value it had.
    if (workers.virtual_mic) audio.virtual_mic_ready = workers.virtual_mic().ready;
    if (workers.microphone) {
        const auto status = workers.microphone->status();
        const auto choice = audio.chosen_microphone();
        // A missing session_active callback counts as no running session.
        const bool active = workers.session_active && workers.session_active();
        audio.speak_input_ready = handlers::microphone_choice_ready(choice, active, status.selection, status.ready);
    } else {
        // With no follower to ask, readiness is the fixed fact of whether a microphone was opened.
        audio.speak_input_ready = workers.microphone_open;
    }
    if (workers.source) {
        // The worker's state counts only for its newest request: a request publishes itself as
        // not ready at once. At rest the capture is off, and the choice alone decides.
        const auto state = workers.source->snapshot();
        // If the user picks B while the snapshot still says ready for A, the selections differ and
        // the result is not ready, so A's readiness is never credited to B.
        const bool worker_ready = state.ready && state.selection == workers.source->selection()->load();
        const auto choice = audio.chosen_listen_source();
        const bool active = workers.session_active && workers.session_active();
        audio.listen_source_ready =
            handlers::listen_choice_ready(choice, active, audio.meeting_bus_available, worker_ready);
    }
    if (workers.output) {
        const auto status = workers.output->status();
        // The same guard for the output: a worker ready on an earlier preference does not count
        // until its status names the one passed in.
        audio.voice_output_ready = status.ready && status.preference == listen_output;
    }
}

void attach_handler_workers(handlers::HandlerContext& ctx, const HandlerWorkers& workers) {
    if (workers.source) {
        // The worker raises and publishes its own generation; the channel end stays unused.
        handlers::SourceControlSender sender(make_channel<handlers::ListenSourceRequest>().first, nullptr,
                                             workers.source->selection());
        sender.forward = [weak = std::weak_ptr(workers.source)](const devices::ListenSource& source) {
            auto control = weak.lock();
            // False tells the sender that the worker is gone and the request was not taken.
            if (!control) return false;
            control->request(source);
            return true;
        };
        ctx.source_control = std::move(sender);
    }
    if (workers.catalog) {
        handlers::AudioCatalogSender sender(make_channel<std::uint64_t>().first);
        // Gives the number the catalog assigned to this request, or nothing when the catalog has
        // ended.
        sender.forward = [weak = std::weak_ptr(workers.catalog)]() -> std::optional<std::uint64_t> {
            auto catalog = weak.lock();
            if (!catalog) return std::nullopt;
            return catalog->request();
        };
        ctx.audio_catalog = std::move(sender);
    }
    if (workers.output) {
        // The result is an error text; an empty optional means the preference was accepted.
        ctx.listen_output = [weak = std::weak_ptr(workers.output)](std::string preference) -> handlers::CommandResult {
            auto output = weak.lock();
            if (!output) return std::string("listen output worker closed");
            auto set = output->set_preference(std::move(preference));
            if (!set) return set.error().message;
            return std::nullopt;
        };
    }
    if (workers.microphone) ctx.microphone = device_startup::microphone_command(workers.microphone);
    ctx.open_privacy_settings = [] { return audio_setup::open_microphone_privacy_settings(); };
    if (workers.listen_queue) {
        ctx.listen_volume = [queue = workers.listen_queue](std::uint32_t percent) { queue->set_volume_percent(percent); };
    }
    // A failed listing yields an empty list, which the caller cannot tell from a computer without
    // capture endpoints.
    ctx.endpoints = [] {
        std::vector<std::pair<std::string, std::string>> named;
        if (auto endpoints = devices::list_capture_endpoints()) {
            for (const auto& e : *endpoints) named.emplace_back(e.id, e.name);
        }
        return named;
    };
}

}  // namespace vokari::controller
