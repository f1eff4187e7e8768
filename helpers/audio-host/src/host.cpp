#include "vokari/audio_host/host.hpp"

#include "vokari/audio/capture.hpp"
#include "vokari/core/log.hpp"

namespace vokari::audio_host {

std::atomic<bool>& stop_requested() {
    static std::atomic<bool> flag{false};
    return flag;
}

namespace {

Status run_list() {
    VOKARI_TRY(const auto entries, list_processes());
    return write_stdout(list_json(entries));
}

Status check_and_capture(const CaptureRequest& request) {
    VOKARI_TRY(const ProcessTree tree, process_tree_snapshot());
    VOKARI_TRY_STATUS(check_process_tree(request, current_pid(), tree));
    VOKARI_TRY(const ProcessIdentity parent, process_identity(request.excluded_pid));
    if (!request.target_pid) return run_capture(request, parent.handle, nullptr);
    VOKARI_TRY(const ProcessIdentity target, process_identity(*request.target_pid));
    if (!equal_ignoring_ascii_case(target.exe, request.expected_exe) || target.start_time != request.expected_start) {
        return Err(failure("selected process identity changed; refresh the process list"));
    }
    return run_capture(request, parent.handle, &target.handle);
}

}  // namespace

Status run_capture(const CaptureRequest& request, const ProcessHandle& parent, const ProcessHandle* target) {
    VOKARI_TRY(std::unique_ptr<CaptureClient> client, open_capture_client(request));
    auto stop_output = std::make_shared<std::atomic<bool>>(false);
    auto worker = audio::cubeb_backend::spawn_capture_thread(kCaptureChannels, kCaptureRate, kQueueSlots, nullptr,
                                                             output_sink(stop_output, [](std::string_view bytes) { return write_stdout(bytes).has_value(); }));
    if (!worker) {
        client->stop();
        return Err(failure(worker.error().message));
    }
    audio::CaptureWriter writer = worker->take_writer();
    const auto finish = [&](Status outcome) {
        client->stop();
        writer = audio::CaptureWriter();
        worker->stop();
        return outcome;
    };

    if (auto handler = install_stop_handler(); !handler) return finish(std::move(handler));
    if (parent.exited() || (target && target->exited())) {
        return finish(Err(failure("selected or parent process exited before capture")));
    }
    log::err(format_event(client->backend()));
    if (auto started = client->start(); !started) return finish(std::move(started));

    const PacketSink sink{[&](const float* samples, std::uint64_t count) { writer.write_block(samples, count); },
                          [&] { writer.record_gap_frame(); }};
    StopChecks stops{[&] { return stop_requested().load() || stop_output->load(std::memory_order_acquire); },
                     [&] { return parent.exited(); }, nullptr};
    if (target) stops.target_exited = [&] { return target->exited(); };
    return finish(read_capture_packets(*client, client->buffer_frames(), sink, stops));
}

Status run(const HostCommand& command) {
    return command.list ? run_list() : check_and_capture(command.capture);
}

int host_main(const std::vector<std::string>& args) {
    prepare_process();
    auto command = parse_arguments(args);
    Status outcome = command ? run(*command) : Status(Err(std::move(command).error()));
    if (outcome) return 0;
    log::err(error_event(outcome.error().message));
    return 1;
}

}  // namespace vokari::audio_host
