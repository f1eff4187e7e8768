// First: it quiets GCC's false alarms about Asio's coroutine frames before Asio is seen.
#include "vokari/engine/async.hpp"

#include "venue/venue_session.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>

#include "vokari/audio/worker.hpp"
#include "vokari/core/guarded_thread.hpp"
#include "vokari/core/log.hpp"
#include "vokari/engine/direction_link.hpp"
#include "vokari/engine/drive.hpp"
#include "vokari/engine/meeting_transport.hpp"
#include "vokari/engine/venue_gate.hpp"
#include "vokari/providers/runtime.hpp"
#include "rtc_meeting/rtc_meeting.hpp"
#include "rtc_meeting/stop_jobs.hpp"

namespace vokari::venue {

using namespace std::chrono_literals;
using engine::CaptureInput;
using engine::Clock;
using engine::JoinHandle;
using engine::Receiver;
using engine::Sender;
using engine::StopSignal;
using engine::Task;
using engine::Unit;

namespace {

constexpr std::size_t kPlaybackRing = 960'000;
constexpr std::size_t kCaptureCapacity = 256;
constexpr std::size_t kOutputCapacity = 128;
constexpr std::size_t kCaptionCapacity = 256;
// How often the fan-out looks at the outputs' ready stamps when no capture arrives.
constexpr auto kStampPoll = 100ms;
// A service that ends its session on its own leaves the output silent; the meeting's text says so.
constexpr std::string_view kOutputEnded = "本方向翻译服务已结束，可停止后重新开始";
// How long the meetings of an RTC run may take to confirm their stops with the service.
constexpr auto kMeetingStopBudget = 12s;

float block_level(const audio::CaptureBlock& block) {
    if (block.samples.empty()) return 0;
    double sum = 0;
    for (float s : block.samples) sum += static_cast<double>(s) * s;
    const double rms = std::sqrt(sum / static_cast<double>(block.samples.size()));
    return static_cast<float>(std::clamp(rms * 10.0, 0.0, 1.0));
}

struct Output {
    engine::venue::ReadyStamp stamp;
    std::optional<Sender<CaptureInput>> capture;
    std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
};

// Everything the run's coroutines share; it lives on the session thread's stack.
struct Run {
    VenueRunEvents events;
    std::shared_ptr<engine::venue::VenueInputGate> gate;
    std::vector<Output> outputs;
};

// One captured block reaches every output, but only once an output has been ready since before
// the block was captured: speech from before a service listened is never sent late.
Task<void> fan_out(Receiver<audio::CaptureBlock> capture, std::shared_ptr<Run> shared_run, StopSignal stop) {
    Run& run = *shared_run;
    std::vector<bool> open(run.outputs.size(), false);
    for (;;) {
        if (engine::stop_requested(stop) || stop.sender_gone()) break;
        auto [poll, block] = co_await capture.receive_for(kStampPoll);
        for (std::size_t i = 0; i < run.outputs.size(); ++i) {
            const auto ready = run.outputs[i].stamp->get();
            const bool usable = ready.has_value() && !run.outputs[i].ended->load();
            if (usable && !open[i]) {
                open[i] = true;
                run.gate->open_output(i, *ready);
                if (run.events.output_live) run.events.output_live(i);
            } else if (!usable && open[i]) {
                open[i] = false;
                run.gate->close_output(i);
            }
        }
        if (poll == async::Poll::Closed) break;
        if (!block) continue;
        if (run.events.level) run.events.level(block_level(*block));
        if (!run.gate->admits(block->captured_at)) continue;
        for (auto& output : run.outputs) {
            if (output.capture) (void)output.capture->try_send(CaptureInput{*block, engine::kSpeak, false});
        }
    }
}

Task<void> forward_captions(std::size_t index, Receiver<engine::CaptionEvent> captions, std::shared_ptr<Run> shared_run) {
    Run& run = *shared_run;
    for (;;) {
        auto event = co_await captions.receive();
        if (!event) break;
        if (run.events.caption) {
            run.events.caption(index, event->text, event->is_output, event->stage == providers::TranscriptStage::Final);
        }
    }
}

Task<void> run_output(std::size_t index, StopSignal venue_stop, engine::drive::DriveInputs inputs,
                      std::shared_ptr<Run> shared_run) {
    Run& run = *shared_run;
    auto result = co_await engine::drive::poll_venue_output(std::move(venue_stop), std::move(inputs));
    run.outputs[index].ended->store(true);
    run.outputs[index].capture.reset();
    if (!result) co_return;  // the venue's own stop came first
    if (!*result) {
        if (run.events.output_failed) run.events.output_failed(index, result->error());
        co_return;
    }
    const auto ended = providers::ProviderError::message_error(std::string(kOutputEnded));
    if (run.events.output_ended) {
        run.events.output_ended(index, ended);
    } else if (run.events.output_failed) {
        run.events.output_failed(index, ended);
    }
}

Task<void> run_all(std::vector<Task<void>> outputs, std::vector<Task<void>> captions, Task<void> fan,
                   std::shared_ptr<engine::StopSender> stop) {
    const auto executor = co_await boost::asio::this_coro::executor;
    std::vector<JoinHandle<Unit>> running;
    for (auto& t : outputs) running.push_back(engine::spawn(executor, std::move(t)));
    std::vector<JoinHandle<Unit>> readers;
    for (auto& t : captions) readers.push_back(engine::spawn(executor, std::move(t)));
    auto fanning = engine::spawn(executor, std::move(fan));
    for (auto& h : running) (void)co_await h.join();
    // Every output is over: the capture has nowhere to go.
    stop->send(true);
    (void)co_await fanning.join();
    for (auto& h : readers) (void)co_await h.join();
}

}  // namespace

struct VenueSession::Shared {
    devices::VenueRunGuard guard;
    std::shared_ptr<engine::StopSender> stop = std::make_shared<engine::StopSender>(false);
};

namespace {

// One output's way to its service: a venue meeting over RTC, or a provider session of its own.
Result<engine::TransportPtr, providers::ProviderError> output_transport(const VenuePlan& plan, VenueRtcRoute* rtc,
                                                                         const VenueOutputPlan& output,
                                                                         std::shared_ptr<audio::PlaybackQueue> queue) {
    if (rtc) {
        auto meeting = rtc->meeting(output.target_language, plan.source_language, std::move(queue));
        if (!meeting) return Err(account::rtc::error_text(meeting.error()));
        return std::move(meeting).value();
    }
    auto built = plan.factory ? plan.factory(plan.kind, plan.keys, plan.config)
                              : providers::runtime::build_provider(plan.kind, plan.keys, plan.config);
    if (!built) return Err(std::move(built).error());
    return engine::TransportPtr(std::make_unique<engine::ProviderTransport>(std::move(built).value()));
}

void report_start_failure(const VenueRunEvents& events, const VenueSession::Shared& shared, const Error& failure) {
    const bool superseded = !shared.guard.check();
    if (events.start_failed) events.start_failed(failure, superseded);
}

// The run's devices, services and outputs; `rtc` set: every output is a venue meeting.
void run_outputs(VenuePlan plan, const VenueRunEvents& events, const std::shared_ptr<VenueSession::Shared>& shared,
                 VenueRtcRoute* rtc) {
    const auto fail_start = [&](const Error& failure) { report_start_failure(events, *shared, failure); };
    std::vector<devices::VenueOutput> device_outputs;
    for (const auto& o : plan.outputs) {
        device_outputs.push_back({o.speaker_id, audio::PlaybackQueue::create(kPlaybackRing, plan.buffering_ms,
                                                                             plan.buffering_ms)});
    }
    auto [capture_tx, capture_rx] = engine::make_channel<audio::CaptureBlock>(kCaptureCapacity);
    devices::VenueDeviceRequest request;
    request.input = plan.input;
    request.outputs = device_outputs;
    request.destination = std::move(capture_tx);
    request.guard = shared->guard;
    if (auto owner = rtc ? rtc->device_owner() : nullptr) {
        request.rtc_mode = true;
        request.rtc_owner = [owner]() -> Result<std::shared_ptr<devices::RtcAudioOwner>, Error> { return owner; };
    }
    auto streams = devices::venue_session::open_devices(std::move(request));
    // Told by the code the devices carry, whatever the words: a device failure of the venue's
    // microphone or a speaker, never the connection; the SDK's own refusal by its own code.
    if (!streams) return fail_start(streams.error());

    auto gate = engine::venue::VenueInputGate::create(plan.outputs.size());
    if (!gate) return fail_start(gate.error());

    auto run_state = std::make_shared<Run>(Run{events, std::move(gate).value(), {}});
    Run& run = *run_state;
    run.outputs.resize(plan.outputs.size());
    boost::asio::io_context io;
    const engine::Executor strand = boost::asio::make_strand(io);

    // Each output's speech goes through its own audio worker into its own speaker's queue.
    const auto counter = shared->guard.generation ? shared->guard.generation : audio::make_generation_cell(0);
    const std::uint64_t generation = shared->guard.generation ? shared->guard.run_generation : 0;
    auto [live_tx, live_rx] = engine::make_channel<engine::LiveEvent>(16);
    std::vector<providers::EventSender> placeholders;
    std::vector<Task<void>> output_tasks;
    std::vector<Task<void>> caption_tasks;
    const auto& defaults = engine::provider_defaults(plan.kind);
    for (std::size_t i = 0; i < plan.outputs.size(); ++i) {
        auto built = output_transport(plan, rtc, plan.outputs[i], device_outputs[i].queue);
        if (!built) {
            run.outputs[i].stamp = std::make_shared<engine::Shared<std::optional<Clock::time_point>>>(std::nullopt);
            run.outputs[i].ended->store(true);
            if (events.output_failed) events.output_failed(i, built.error());
            continue;
        }
        auto stamp = std::make_shared<engine::Shared<std::optional<Clock::time_point>>>(std::nullopt);
        run.outputs[i].stamp = stamp;
        engine::TransportPtr transport = std::move(built).value();
        transport = std::make_unique<engine::venue::ReadyStampTransport>(std::move(transport), stamp);
        transport = std::make_unique<engine::venue::ReleaseOnceTransport>(std::move(transport));
        engine::DirectionLink::Parts link;
        link.transport = std::move(transport);
        link.live = live_tx;
        link.status = std::make_shared<engine::WatchSender<std::optional<engine::StatusReport>>>(std::nullopt);
        link.generation = generation;
        link.direction = engine::kSpeak;
        link.started = Clock::now();

        auto [writer_tx, writer_rx] = engine::make_channel<audio::PlaybackCommand>(audio::worker::kChannelCapacity);
        (void)engine::spawn(strand, audio::worker::playback_writer(std::move(writer_rx), device_outputs[i].queue, counter));
        auto [input_tx, input_rx] = engine::make_channel<CaptureInput>(kOutputCapacity);
        auto [caption_tx, caption_rx] = engine::make_channel<engine::CaptionEvent>(kCaptionCapacity);
        auto [placeholder_tx, placeholder_rx] = providers::make_event_channel(1);
        placeholders.push_back(std::move(placeholder_tx));
        run.outputs[i].capture = std::move(input_tx);

        engine::drive::DriveInputs inputs;
        inputs.converter = engine::InputConverter::preset(plan.kind, engine::kSpeak, defaults.input_rate, defaults.packet_bytes);
        inputs.capture = std::move(input_rx);
        inputs.placeholder_events = std::move(placeholder_rx);
        inputs.stop = shared->stop->subscribe();
        inputs.request.target_language = plan.outputs[i].target_language;
        if (!plan.source_language.empty()) inputs.request.source_language = plan.source_language;
        inputs.provider = std::make_unique<engine::DirectionLink>(std::move(link));
        inputs.playback = audio::worker::spawn_audio_worker(strand, writer_tx, counter, generation, std::nullopt);
        inputs.caption_target = std::move(caption_tx);
        output_tasks.push_back(run_output(i, shared->stop->subscribe(), std::move(inputs), run_state));
        caption_tasks.push_back(forward_captions(i, std::move(caption_rx), run_state));
    }
    if (output_tasks.empty()) return;

    auto fan = fan_out(std::move(capture_rx), run_state, shared->stop->subscribe());
    boost::asio::co_spawn(strand, run_all(std::move(output_tasks), std::move(caption_tasks), std::move(fan), shared->stop),
                          [&io](std::exception_ptr failure) {
                              if (failure) log::err("VOKARI_VENUE session failed");
                              // Services still winding down are not waited for.
                              io.stop();
                          });
    io.run();
    if (rtc) {
        // The meetings end with the run; their stops are confirmed with the service on this
        // run's executor, so it keeps running until they are done.
        rtc->stop_meetings();
        io.restart();
        const auto until = Clock::now() + kMeetingStopBudget;
        while (account::rtc::stops_in_flight() > 0 && Clock::now() < until) io.run_for(50ms);
    }
    // The speakers and the capture close before the run reports its end.
    streams->speakers.clear();
    streams->capture.release();
}

void run_session(VenuePlan plan, VenueRunEvents events, const std::shared_ptr<VenueSession::Shared>& shared) {
    VenueServiceRoute route;
    if (plan.choose_route) {
        auto chosen = plan.choose_route();
        if (!chosen) {
            report_start_failure(events, *shared, chosen.error());
            if (events.ended) events.ended();
            return;
        }
        route = std::move(chosen).value();
    }
    if (route.relay) plan.config.managed_route = std::move(route.relay);
    const std::shared_ptr<VenueRtcRoute> rtc = std::move(route.rtc);
    if (rtc) {
        if (auto taken = rtc->take_devices(); !taken) {
            report_start_failure(events, *shared, taken.error());
            if (events.ended) events.ended();
            return;
        }
    }
    run_outputs(std::move(plan), events, shared, rtc.get());
    if (rtc) rtc->restore_devices();
    if (events.ended) events.ended();
}

}  // namespace

Result<std::unique_ptr<VenueSession>, Error> VenueSession::start(VenuePlan plan, VenueRunEvents events,
                                                                       devices::VenueRunGuard guard) {
    std::unique_ptr<VenueSession> session(new VenueSession());
    session->shared_ = std::make_shared<Shared>();
    session->shared_->guard = std::move(guard);
    try {
        session->thread_ = spawn_guarded(
            "vokari-venue-session",
            [plan = std::move(plan), events, shared = session->shared_]() mutable {
                run_session(std::move(plan), events, shared);
            },
            [events](const std::string& text) {
                log::err("VOKARI_VENUE session thread failed: " + text);
                // What the thread threw names no code: the run fails in its words alone.
                if (events.start_failed) events.start_failed(Error(ErrorCode::None, text), false);
                if (events.ended) events.ended();
            });
    } catch (const std::system_error& e) {
        return Err(ErrorCode::VenueThreadStart, std::string("venue session thread: ") + e.what());
    }
    return session;
}

void VenueSession::stop() {
    if (!shared_) return;
    if (shared_->guard.stop) shared_->guard.stop->store(true);
    shared_->stop->send(true);
}

void VenueSession::join() {
    stop();
    if (!thread_.joinable()) return;
    // The run's own events may hold the last owner: then the run ends by itself on the stop (it
    // keeps only what it shares), and joining itself would throw.
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();
        return;
    }
    thread_.join();
}

VenueSession::~VenueSession() { join(); }

}  // namespace vokari::venue
