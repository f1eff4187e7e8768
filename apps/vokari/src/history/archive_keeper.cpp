#include "history/archive_keeper.hpp"

#include <QString>
#include <QTimer>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "history/history_handlers.hpp"
#include "shell/line_notice_keys.hpp"
#include "shell/qt_text.hpp"
#include "shell/ui_timers.hpp"
#include "shell/ui_worker.hpp"
#include "vokari/archive/history.hpp"
#include "vokari/core/log.hpp"
#include "vokari/ui/history_controller.hpp"
#include "vokari/ui/line_notices.hpp"

namespace vokari::wiring {

namespace {

constexpr auto kResumedShownFor = std::chrono::milliseconds(6000);
constexpr const char* kResumed = "会话记录已恢复保存";

}  // namespace

struct ArchiveKeeper::State {
    Deps deps;
    bool opened = true;
    std::string off_reason;
    bool reading = false;  // a read of the folder runs on a worker
    bool off_said = false;
    bool unsaved_said = false;
};

ArchiveKeeper::ArchiveKeeper(Deps deps) : state_(std::make_shared<State>()), timer_(std::make_unique<QTimer>()) {
    state_->opened = deps.unopened_reason.empty();
    state_->off_reason = deps.unopened_reason;
    state_->deps = std::move(deps);
    timer_->setInterval(static_cast<int>(state_->deps.period.count()));
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { look(); });
    if (state_->deps.history) timer_->start();
}

ArchiveKeeper::~ArchiveKeeper() = default;

namespace {

std::string records_off(const std::string& reason) {
    return "会话记录已暂停：数据文件夹无法写入（" + reason + "）。可以写入后自动恢复";
}

void hold(const ui::MainWindow& w, std::string_view key, bool& said, const std::string& text) {
    // Said as news the first time; later it waits behind newer words.
    ui::hold_notice(w, key, qs(text), said ? ui::NoticeNews::Restated : ui::NoticeNews::News);
    said = true;
}

void lift(const ui::MainWindow& w, std::string_view key, bool& said) {
    if (!std::exchange(said, false)) return;
    ui::lift_notice(w, key);
    show_archive_status(w, QString::fromUtf8(kResumed), kResumedShownFor);
}

// Reads the folder the start could not make, now that it may be made; what it holds joins the
// history, and the records begun meanwhile stay.
void read_folder(const std::shared_ptr<ArchiveKeeper::State>& state) {
    state->reading = true;
    start_plain_worker([weak = std::weak_ptr<ArchiveKeeper::State>(state), folder = state->deps.folder] {
        auto loaded = archive::ArchiveHistory::load(folder, {}, archive::CaptionLoad::InFile);
        (void)ui::post_to_ui([weak, loaded = std::move(loaded)]() mutable {
            auto state = weak.lock();
            if (!state) return;
            state->reading = false;
            auto w = state->deps.window.upgrade();
            if (!w) return;
            if (!loaded) {
                if (state->off_reason != loaded.error().message) {
                    state->off_reason = loaded.error().message;
                    hold(*w, notice_keys::kSessionRecordsOff, state->off_said, records_off(state->off_reason));
                }
                return;
            }
            state->opened = true;
            log::err("VOKARI_ARCHIVE available again");
            auto guard = archive::lock_history(*state->deps.history);
            guard->adopt_loaded(std::move(loaded.value().sessions));
            w->history_controller().clear_status_of(ui::HistoryController::StatusKind::RecordsUnavailable);
            lift(*w, notice_keys::kSessionRecordsOff, state->off_said);
            actions::refresh_archive_list(*w, *guard);
        });
    });
}

}  // namespace

bool ArchiveKeeper::reading_folder() const { return state_->reading; }

void ArchiveKeeper::look() {
    auto w = state_->deps.window.upgrade();
    if (!w || !state_->deps.history) return;
    if (!state_->opened) {
        if (!state_->off_said) hold(*w, notice_keys::kSessionRecordsOff, state_->off_said, records_off(state_->off_reason));
        if (!state_->reading) read_folder(state_);
    }
    // Without a caption writer the engine's captions would wait for the session's close.
    std::vector<std::function<void()>> listed;
    {
        auto guard = archive::try_lock_history(*state_->deps.history);
        if (guard) listed = (*guard)->take_in_waiting_captions().listed;
    }
    for (auto& notice : listed) notice();
    // A holder writing a long record or searching a long history keeps it for a while: the window
    // does not wait for it, the next look comes soon.
    auto guard = archive::try_lock_history(*state_->deps.history);
    if (!guard) return;
    archive::ArchiveHistory& history = **guard;
    if (!history.unsaved && !history.end_unsaved()) {
        lift(*w, notice_keys::kSessionRecord, state_->unsaved_said);
        return;
    }
    const std::string id = history.end_unsaved() ? *history.open_session_id : history.unsaved->id;
    // A running session's captions are the caption writer's to write again.
    const bool writer_retries = history.captions_unsaved && history.wake_caption_writer && !history.end_unsaved() &&
                                history.open_session_id == id;
    std::optional<std::string> failed;
    if (writer_retries && history.unsaved) {
        failed = history.unsaved->reason;
    } else if (auto saved = history.save_unsaved(); !saved) {
        failed = saved.error().message;
    }
    if (failed) {
        // While the folder cannot be made, the paused records are what the line says.
        if (state_->opened) {
            hold(*w, notice_keys::kSessionRecord, state_->unsaved_said,
                 "会话记录暂时无法保存：" + *failed + "。可以写入后自动补存");
        }
        return;
    }
    log::err("VOKARI_ARCHIVE saved again: " + id);
    lift(*w, notice_keys::kSessionRecord, state_->unsaved_said);
    actions::refresh_archive_list(*w, history);
}

}  // namespace vokari::wiring
