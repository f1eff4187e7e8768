#include "vokari/engine/engine_loop.hpp"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>

#include "engine_state.hpp"
#include "vokari/core/guarded_thread.hpp"
#include "vokari/core/log.hpp"
#include "vokari/core/serial_runtime.hpp"
#include "vokari/core/utf8.hpp"
#include "vokari/platform/thread.hpp"

namespace vokari::engine {
namespace detail {
namespace {

// At most five characters (code points) of the first row with text.
// From the rows the live list keeps: the last 200.
std::string preview_of(const std::vector<chat::ChatRow>& rows) {
    const std::size_t first = rows.size() > chat::kLiveRows ? rows.size() - chat::kLiveRows : 0;
    for (std::size_t i = first; i < rows.size(); ++i) {
        const auto& row = rows[i];
        const std::string& text = row.original.empty() ? row.translation : row.original;
        if (text.empty()) continue;
        return std::string(utf8::first_scalars(text, 5));
    }
    return {};
}

}  // namespace

EngineLoop::EngineLoop(EngineInputs inputs, Executor executor)
    : in_(std::move(inputs)), executor_(std::move(executor)), waker_(Waker::make(executor_)), rng_(std::random_device{}()) {}

GenerationStamp EngineLoop::stamp(Direction d) const { return GenerationStamp{in_.counters[index(d)], current(d)}; }

Task<void> EngineLoop::run() {
    if (in_.monitor) {
        auto [feed, feed_rx] = audio::SpeakMonitor::feed_channel(in_.monitor);
        monitor_feed_ = std::move(feed);
        (void)spawn(executor_, audio::monitor::monitor_writer(std::move(feed_rx), in_.monitor));
    }
    for (const Direction d : api::kBothDirections) {
        auto [writer_tx, writer_rx] = make_channel<audio::PlaybackCommand>(audio::worker::kChannelCapacity);
        dirs_[index(d)].playback = std::move(writer_tx);
        if (in_.queues[index(d)]) {
            (void)spawn(executor_, audio::worker::playback_writer(std::move(writer_rx), in_.queues[index(d)], in_.counters[index(d)]));
        }
        StopSender initial(false);
        dirs_[index(d)].initial_stop = initial.subscribe();
        dirs_[index(d)].stop = std::move(initial);
        dirs_[index(d)].status = std::make_shared<WatchSender<std::optional<StatusReport>>>(std::nullopt);
        dirs_[index(d)].status_rx = dirs_[index(d)].status->subscribe();
        dirs_[index(d)].status_rx.add_waker(waker_);
        dirs_[index(d)].record.since = Clock::now();
    }
    std::tie(notice_tx_, notice_rx_) = make_channel<DirectionNotice>(kNoticeChannelCapacity);
    std::tie(live_tx_, live_rx_) = make_channel<LiveEvent>(0);
    std::tie(caption_tx_, caption_rx_) = make_channel<RelayedCaption>(kLoopCaptionCapacity);
    std::tie(usage_tx_, usage_rx_) = make_channel<UsageRecord>(0);
    mic_forward_ = closed_sender<CaptureInput>(kMicForwardCapacity);
    for (const Direction d : api::kBothDirections) dirs_[index(d)].task = spawn_placeholder(executor_, d);
    level_.window_start = Clock::now();
    speak_start_ = Clock::now();

    mic_rx_ = std::move(in_.microphone);
    for (auto* rx : {&notice_rx_}) rx->set_waker(waker_);
    live_rx_.set_waker(waker_);
    caption_rx_.set_waker(waker_);
    usage_rx_.set_waker(waker_);
    mic_rx_.set_waker(waker_);
    in_.commands.set_waker(waker_);
    if (in_.shutdown) in_.shutdown.add_waker(waker_);
    if (in_.epoch) in_.epoch.add_waker(waker_);

    Clock::time_point next_refresh = Clock::now() + in_.timings.refresh;
    enum Branch : std::uint8_t {
        Shutdown, SpeakStatus, ListenStatus, Refresh, Usage, Epoch, Notice, Live, Caption, Microphone, Command
    };
    std::array<Branch, 11> order{Shutdown, SpeakStatus, ListenStatus, Refresh, Usage, Epoch,
                                 Notice,   Live,        Caption,      Microphone, Command};
    for (;;) {
        std::shuffle(order.begin(), order.end(), rng_);
        bool acted = false;
        bool shutting_down = false;
        for (Branch branch : order) {
            switch (branch) {
                case Shutdown:
                    if (in_.shutdown && (in_.shutdown.has_changed() || in_.shutdown.borrow())) shutting_down = true;
                    break;
                case SpeakStatus:
                case ListenStatus: {
                    const Direction d = branch == SpeakStatus ? kSpeak : kListen;
                    if (dirs_[index(d)].status_rx.has_changed() && !dirs_[index(d)].status_rx.sender_gone()) {
                        on_status(d);
                        acted = true;
                    }
                    break;
                }
                case Refresh: {
                    // Done up to kChoreEarly before due on a wake-up for something else; the
                    // grid stays where it was.
                    const auto now = Clock::now() + kChoreEarly;
                    if (now < next_refresh) break;
                    while (next_refresh <= now) next_refresh += in_.timings.refresh;
                    on_refresh();
                    acted = true;
                    break;
                }
                case Usage:
                    if (auto record = usage_rx_.try_receive()) {
                        on_usage(std::move(*record));
                        acted = true;
                    }
                    break;
                case Epoch:
                    if (in_.epoch && in_.epoch.has_changed() && !in_.epoch.sender_gone()) {
                        (void)in_.epoch.borrow_and_update();
                        reconcile();
                        acted = true;
                    }
                    break;
                case Notice:
                    if (auto notice = notice_rx_.try_receive()) {
                        on_notice(std::move(*notice));
                        acted = true;
                    }
                    break;
                case Live:
                    if (auto event = live_rx_.try_receive()) {
                        on_live(*event);
                        acted = true;
                    }
                    break;
                case Caption:
                    if (auto event = caption_rx_.try_receive()) {
                        on_caption(std::move(*event));
                        acted = true;
                    }
                    break;
                case Microphone:
                    if (auto block = mic_rx_.try_receive()) {
                        on_microphone(std::move(*block));
                        acted = true;
                    }
                    break;
                case Command:
                    if (auto command = in_.commands.try_receive()) {
                        on_command(std::move(*command));
                        acted = true;
                    }
                    break;
            }
            if (acted || shutting_down) break;
        }
        if (shutting_down) break;
        if (!acted) {
            hold_back_microphone();
            // The refresh and the close of the level window ride on the thread's other wake-ups
            // from kChoreEarly before due; only a quiet thread is woken for them.
            const auto early = std::min(next_refresh, level_due()) - kChoreEarly;
            (void)co_await waker_->wait_until(next_refresh, early);
        }
    }
    co_await wind_down();
}

void EngineLoop::store_status(DirectionStatusRecord& record, StatusKind kind, std::uint8_t attempt,
                              std::uint8_t total) {
    record.kind = kind;
    record.attempt = attempt;
    record.total = total;
    record.since = Clock::now();
}

void EngineLoop::on_status(Direction d) {
    const auto report = dirs_[index(d)].status_rx.borrow_and_update();
    if (!report || report->generation != current(d)) return;
    auto& record = dirs_[index(d)].record;
    if (record.generation != report->generation) {
        record.generation = report->generation;
        record.live = false;
        store_status(record, report->kind, report->attempt, report->total);
    } else if (record.kind != StatusKind::Unavailable) {
        store_status(record, report->kind, report->attempt, report->total);
    }
}

void EngineLoop::on_refresh() {
    settle_held_refusal();
    if (!in_.ui) return;
    in_.ui->refresh(RefreshUpdate{{dirs_[0].record, dirs_[1].record}, {stamp(kSpeak), stamp(kListen)}});
}

void EngineLoop::on_usage(UsageRecord record) {
    archive_usage(in_.history, pending_, std::move(record));
    if (in_.ui) in_.ui->usage_saved(in_.history);
}

void EngineLoop::close_speak_input() { mic_forward_ = closed_sender<CaptureInput>(1); }

void EngineLoop::close_listen_input() {
    if (in_.capture_sender) in_.capture_sender->reset_channel().close_and_drain();
}

void EngineLoop::reconcile() {
    const std::uint64_t speak = current(kSpeak);
    if (speak != dirs_[index(kSpeak)].seen) {
        stop_direction(kSpeak, false);
        close_speak_input();
        speak_start_ = Clock::now();
        level_.window_start = Clock::now();
        level_.sum_squares = 0.0;
        level_.count = 0;
        dirs_[index(kSpeak)].seen = speak;
    }
    const std::uint64_t listen = current(kListen);
    if (listen != dirs_[index(kListen)].seen) {
        stop_direction(kListen, false);
        close_listen_input();
        dirs_[index(kListen)].seen = listen;
    }
}

void EngineLoop::stop_direction(Direction d, bool clear_queue) {
    auto& dir = dirs_[index(d)];
    if (dir.stop && dir.stop->has_receivers()) dir.stop->send(true);
    DirectionHandle old = std::exchange(dir.task, spawn_placeholder(executor_, d));
    std::erase_if(retirements_, [](const JoinHandle<Unit>& r) { return r.is_finished(); });
    retirements_.push_back(spawn_retirement(executor_, std::move(old), in_.timings.retirement));
    if (clear_queue && in_.queues[index(d)]) in_.queues[index(d)]->clear();
}

void EngineLoop::on_notice(DirectionNotice notice) {
    const Direction d = notice.direction;
    // The failure is taken by moving its own generation on, in one step: a stop or a start the
    // window made first has moved it already, and the notice goes with the session it ended.
    std::uint64_t seen = notice.generation;
    if (!in_.counters[index(d)]->compare_exchange_strong(seen, notice.generation + 1)) return;
    const Direction other = api::opposite(d);
    // Over: its task has ended, or a failure of its own has taken it and nothing started it again
    // (its placeholder task may not have run yet when both fail within a moment).
    const auto& ended = dirs_[index(other)].ended;
    const bool other_over = dirs_[index(other)].task.is_finished() || (ended && ended->generation == current(other));
    // Neither side has gone live: the session is still starting.
    const bool starting = !live(d, notice.generation) && !live(other, current(other));
    if ((notice.connection_failure || starting) && other_over) {
        // Both failed at once (both went silent, or both starts were refused): the other's task
        // ended by a failure whose notice still waits. This one goes first, as if it had come
        // alone, and the other's then ends the session naming both.
        std::vector<DirectionNotice> passed;
        if (auto queued = queued_notice_of(other, passed)) {
            if (notice.connection_failure) {
                partial_failure(notice);
            } else {
                hold_refusal(notice);
            }
            on_notice(std::move(*queued));
        } else {
            total_failure(notice);
        }
        for (auto& later : passed) on_notice(std::move(later));
        return;
    }
    if (!notice.connection_failure && starting) {
        hold_refusal(notice);
        return;
    }
    if (!notice.connection_failure) {
        total_failure(notice);
    } else {
        partial_failure(notice);
    }
}

std::optional<DirectionNotice> EngineLoop::queued_notice_of(Direction d, std::vector<DirectionNotice>& passed) {
    while (auto next = notice_rx_.try_receive()) {
        if (next->direction == d && next->generation == current(d)) return std::move(*next);
        passed.push_back(std::move(*next));
    }
    return std::nullopt;
}

bool EngineLoop::live(Direction d, std::uint64_t generation) const {
    const auto& record = dirs_[index(d)].record;
    return record.generation == generation && record.live;
}

void EngineLoop::hold_refusal(const DirectionNotice& notice) {
    const Direction d = notice.direction;
    dirs_[index(d)].ended = DirectionState::Ended{notice.generation + 1, notice.code, notice.detail};
    stop_direction(d, true);
    if (d == kListen) {
        close_listen_input();
    } else {
        close_speak_input();
    }
    held_refusal_ = notice;
}

void EngineLoop::settle_held_refusal() {
    if (!held_refusal_) return;
    const DirectionNotice notice = *held_refusal_;
    const Direction other = api::opposite(notice.direction);
    // A stop or a new start of the window has moved on from the refused session: it says nothing more.
    if (current(notice.direction) != notice.generation + 1) {
        held_refusal_.reset();
        return;
    }
    if (dirs_[index(other)].task.is_finished()) {
        // Its notice, when it failed too, went out before its task ended: it ends the session.
        std::vector<DirectionNotice> passed;
        if (auto queued = queued_notice_of(other, passed)) {
            on_notice(std::move(*queued));
        }
        if (held_refusal_) total_failure(notice);
        for (auto& later : passed) on_notice(std::move(later));
        return;
    }
    if (live(other, current(other))) total_failure(notice);
}

void EngineLoop::total_failure(const DirectionNotice& notice) {
    held_refusal_.reset();
    const Direction failed = notice.direction;
    const Direction other = api::opposite(failed);
    // Stamped with the generations this failure took, not read again once it is handled: a stop
    // the window makes meanwhile outdates them, and the window never shows a failure after its stop.
    std::array<GenerationStamp, 2> stamps;
    std::optional<FailureUpdate::Earlier> other_failure;
    if (const auto& ended = dirs_[index(other)].ended; ended && ended->generation == current(other)) {
        other_failure = FailureUpdate::Earlier{ended->code, ended->detail};
    }
    stamps[index(failed)] = GenerationStamp{in_.counters[index(failed)], notice.generation + 1};
    stamps[index(other)] = GenerationStamp{in_.counters[index(other)], in_.counters[index(other)]->fetch_add(1) + 1};
    for (const Direction d : api::kBothDirections) stop_direction(d, true);
    close_speak_input();
    close_listen_input();
    if (in_.history) {
        auto guard = archive::lock_history(*in_.history);
        const archive::Session* open = guard->open_session();
        if (open && open->mode != api::SessionMode::Venue) {
            if (auto closed = guard->close_open_session(); !closed) {
                log::err("VOKARI_ARCHIVE finish failed: " + closed.error().message);
            }
        }
    }
    if (in_.ui) {
        in_.ui->total_failure(FailureUpdate{stamps, failed, false, notice.code, notice.detail, std::move(other_failure)},
                              in_.history);
    }
}

void EngineLoop::partial_failure(const DirectionNotice& notice) {
    const Direction d = notice.direction;
    const ErrorCode code = notice.code;
    const std::uint64_t taken = notice.generation + 1;
    // As the failure found them: its own generation as it took it, the other as it ran.
    std::array<GenerationStamp, 2> stamps{stamp(kSpeak), stamp(kListen)};
    stamps[index(d)] = GenerationStamp{in_.counters[index(d)], taken};
    dirs_[index(d)].ended = DirectionState::Ended{taken, code, notice.detail};
    stop_direction(d, true);
    if (d == kListen) {
        close_listen_input();
    } else {
        close_speak_input();
    }
    const bool unavailable = code == ErrorCode::RtcSpeakUnavailable || code == ErrorCode::RtcListenUnavailable;
    if (unavailable) {
        auto& record = dirs_[index(d)].record;
        record = DirectionStatusRecord{Clock::now(), taken, false, StatusKind::Unavailable, 0, 0};
    }
    if (in_.ui) {
        in_.ui->partial_failure(FailureUpdate{stamps, d, unavailable, code, notice.detail});
    }
}

void EngineLoop::on_live(LiveEvent event) {
    const Direction d = event.direction;
    if (event.generation != current(d)) return;
    auto& record = dirs_[index(d)].record;
    if (record.generation != event.generation) {
        record.since = Clock::now();
        record.generation = event.generation;
        record.kind.reset();
    }
    record.live = true;
    // The other side's start was refused: this one going live ends the session, unsaid.
    if (held_refusal_ && held_refusal_->direction != d) {
        settle_held_refusal();
        if (event.generation != current(d)) return;
    }
    if (in_.ui) in_.ui->direction_live(d, GenerationStamp{in_.counters[index(d)], event.generation});
}

void EngineLoop::on_caption(RelayedCaption event) {
    const Direction d = event.caption.direction;
    if (event.generation != current(d)) return;
    std::shared_ptr<archive::CaptionInbox> inbox;
    if (in_.history) {
        std::optional<std::string> open_id;
        {
            auto guard = archive::lock_history(*in_.history);
            open_id = guard->open_session_id;
            inbox = guard->caption_inbox;
        }
        if (open_id != transcript_id_) {
            transcript_ = chat::ChatTranscript{};
            transcript_id_ = std::move(open_id);
            transcript_serial_ = 0;
        }
    }
    // Numbered across the process, so that a window never mistakes a later session for one it ended.
    static std::atomic<std::uint64_t> transcripts{0};
    if (transcript_serial_ == 0) transcript_serial_ = ++transcripts;
    const api::LanguageDirection setting =
        in_.language_direction ? in_.language_direction->get() : api::LanguageDirection::zh_en();
    append_chat_caption(transcript_, d, setting, event.caption, local_time_text(), archive::MonoTime::clock::now());
    chat::RowChanges changes = transcript_.changes();
    if (in_.history && transcript_id_) {
        archive::CaptionBatch batch{*transcript_id_, {}, changes.row_count, {}, false};
        batch.changes.reserve(changes.rows.size());
        for (const chat::RowChange& c : changes.rows) batch.changes.push_back(chat::archive_change(c));
        if (in_.ui) batch.on_listed = [ui = in_.ui, history = in_.history] { ui->session_listed(history); };
        // The caption writer applies it off this loop, which never waits for the history's file;
        // without one running (not yet, or past its stop) the session's close does.
        assert(inbox && "a history always has its caption inbox");
        inbox->put(std::move(batch));
    }
    if (in_.ui) {
        std::string preview = preview_of(transcript_.built_rows());
        in_.ui->captions(CaptionsUpdate{std::move(changes), transcript_serial_, std::move(preview), d,
                                        GenerationStamp{in_.counters[index(d)], event.generation}});
    }
    // The archive and the caption view hold what was reported; the transcript keeps only what a
    // caption may still change, so a long session's captions are not held twice over here.
    transcript_.release_settled();
}

void EngineLoop::hold_back_microphone() {
    // Microphone blocks wake the loop only once the speak session wants them or the level's
    // window closes; in between they wait in their queue, and the loop sleeps.
    mic_forward_.watch_demand(waker_);
    const Clock::duration level_left = level_.window_start + kMicLevelWindow - Clock::now();
    mic_rx_.wake_when_queued(std::min(mic_forward_.wake_shortfall(), std::max(level_left, Clock::duration{})));
}

Clock::time_point EngineLoop::level_due() const {
    // Only a window that has audio and is still to close counts: a microphone that went quiet
    // must not keep the loop turning.
    const auto due = level_.window_start + kMicLevelWindow;
    if (level_.count == 0 || due <= Clock::now()) return Clock::time_point::max();
    return due;
}

void EngineLoop::on_microphone(audio::CaptureBlock block) {
    if (!audio::gate::is_open(block)) return;
    // A window closes up to kChoreEarly before due when the loop is awake then anyway; the next
    // one still starts when this one was due, so a level comes four times a second.
    const auto now = Clock::now();
    const auto due = level_.window_start + kMicLevelWindow;
    auto text = mic_level_text(level_, block.samples, now + kChoreEarly);
    if (text) level_.window_start = std::max(due, now);
    if (block.captured_at >= speak_start_) {
        CaptureInput input{std::move(block), kSpeak, true};
        if (mic_forward_.try_send(input) == TrySend::Full) {
            ++dropped_mic_chunks_;
            if (log::power_of_two(dropped_mic_chunks_)) {
                log::err("VOKARI_MIC forward_queue_dropped_chunks=" + std::to_string(dropped_mic_chunks_));
            }
        }
    }
    if (text && in_.ui) in_.ui->microphone_level(MicLevelUpdate{std::move(*text), level_.level, stamp(kSpeak)});
}

void EngineLoop::on_command(DirectionCommand command) {
    const Direction d = command.direction;
    if (command.generation != current(d)) return;
    if (!command.start) {
        if (d == kSpeak) {
            level_ = MicLevelState{};
            level_.window_start = Clock::now();
            speak_start_ = Clock::now();
        }
        stop_direction(d, true);
        return;
    }
    dirs_[index(d)].seen = command.generation;
    if (d == kSpeak) speak_start_ = command.instant;
    stop_direction(d, false);
    start_direction(command);
}

Task<void> EngineLoop::wind_down() {
    const auto usage_deadline = Clock::now() + in_.timings.usage_deadline;
    for (auto& dir : dirs_) {
        if (dir.stop && dir.stop->has_receivers()) dir.stop->send(true);
    }
    const bool joined = co_await join_directions_within(dirs_[0].task, dirs_[1].task, in_.timings.wind_down);
    if (!joined) {
        dirs_[0].task.abort();
        dirs_[1].task.abort();
        co_await poll_direction_pair(dirs_[0].task, dirs_[1].task);
    }
    // Replaced sessions end within their own retirement limit, which began before this
    // wind-down; a runtime torn down under a running session would destroy it mid-step.
    {
        auto waker = Waker::make(executor_);
        for (auto& r : retirements_) r.add_waker(waker);
        while (!std::all_of(retirements_.begin(), retirements_.end(), [](const auto& r) { return r.is_finished(); })) {
            co_await waker->wait();
        }
        retirements_.clear();
    }
    while (auto record = usage_rx_.try_receive()) archive_usage(in_.history, pending_, std::move(*record));
    while (!pending_.empty()) {
        auto [polled, record] = co_await usage_rx_.receive_until(usage_deadline);
        if (polled != Poll::Item) break;
        archive_usage(in_.history, pending_, std::move(*record));
    }
    close_speak_input();
    close_listen_input();
}

}  // namespace detail

Task<void> engine_loop(EngineInputs inputs) {
    const Executor executor = co_await boost::asio::this_coro::executor;
    detail::EngineLoop loop(std::move(inputs), executor);
    co_await loop.run();
}

void engine_runtime_thread(EngineInputs inputs, unsigned workers) {
    boost::asio::io_context io(static_cast<int>(std::max(1u, workers)));
    if (workers <= 1) async::mark_serial(io);
    const Executor serial = async::serial_or_strand(io);
    boost::asio::co_spawn(serial, engine_loop(std::move(inputs)), [&](std::exception_ptr failure) {
        if (failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                log::err(std::string("VOKARI_ENGINE loop failed: ") + e.what());
            } catch (...) {
                log::err("VOKARI_ENGINE loop failed: unknown exception");
            }
        }
        io.stop();
    });
    // The extra workers carry the engine thread's name, as threads it started always did.
    const std::string name = platform::current_thread_name();
    std::vector<std::thread> extra;
    for (unsigned i = 1; i < std::max(1u, workers); ++i) {
        extra.push_back(spawn_guarded(name, [&] { io.run(); }, [&](const std::string& text) {
            log::err("VOKARI_ENGINE loop failed: " + text);
            io.stop();
        }));
    }
    io.run();
    for (auto& t : extra) t.join();
}

}  // namespace vokari::engine
