/*
 * Carries the engine's updates to the main window by posting closures to the UI thread. Each
 * override ends in post_session_update, which drops the work if one of its stamps is stale or the
 * window is gone. Failure messages and caption changes are prepared before the post, on the
 * calling thread, while whatever reads or changes the window waits for the posted part. The stop
 * steps are captured as shared pointers, so posted work does not need this object to be alive.
 */
#include "startup/window_engine_ui.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "history/history_handlers.hpp"
#include "vokari/ui/said_text.hpp"

#include <QString>

#include "session/window/handlers.hpp"
#include "shell/caption_changes.hpp"
#include "session/direction_status.hpp"
#include "session/session_errors.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/session_phase.hpp"

namespace vokari::wiring {
namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// Refreshes the session lists; a history poisoned by a failed holder is taken over.
void refresh_history_list(const ui::MainWindow& w, const archive::SharedHistory& history) {
    // The lock is held across the refresh, so the lists are built from one state of the history.
    // The pointer is dereferenced unchecked: both callers test it first.
    auto guard = archive::lock_history(*history);
    actions::refresh_archive_list(w, *guard);
}

}  // namespace

void post_session_update(ui::MainWindowWeak window, std::vector<engine::GenerationStamp> stamps,
                         std::function<void(const ui::MainWindow&)> work) {
    (void)ui::post_to_ui([window = std::move(window), stamps = std::move(stamps), work = std::move(work)] {
        // Checked when the work runs, not when it is posted, because a generation can end while
        // the work waits in the queue. With two stamps, one stale stamp is enough to drop the
        // work; an empty list lets it through for any generation.
        for (const auto& stamp : stamps) {
            if (!stamp.current()) return;
        }
        auto main = window.upgrade();
        if (!main) return;
        work(*main);
    });
}

void WindowEngineUi::refresh(engine::RefreshUpdate update) {
    auto stamps = std::vector<engine::GenerationStamp>(update.stamps.begin(), update.stamps.end());
    post_session_update(window_, std::move(stamps), [update](const ui::MainWindow& w) {
        // Stays at its defaults when no session is running, so the empty text below clears a route
        // line left by an earlier session.
        DirectionStatusText status;
        // Taken on the UI thread as the work runs, so the time the update spent in the queue
        // counts towards the status.
        const auto now = engine::Clock::now();
        const std::array<std::uint64_t, 2> generations{update.stamps[0].value, update.stamps[1].value};
        if (w.session_controller().is_running())
            status = direction_status_text(update.records, generations, w.navigation().english_ui(), now);
        const QString text = q(status.text);
        if (w.session_controller().route_text() != text) {
            // Said as of this update, so that a language switch says the same lines again.
            ui::say(w, ui::SaidLine::Route, ui::SaidText([records = update.records, generations, now, shown = !text.isEmpty()](bool english) {
                        // Computed again from the captured records and time, in whichever language
                        // is asked for. The captured flag is needed because the records could
                        // still yield a text for a line that was cleared with no session running.
                        return shown ? q(direction_status_text(records, generations, english, now).text) : QString();
                    }));
        }
        // Outside the comparison above: the warning can change while the words stay the same.
        w.session_controller().show_route_warning(status.warning);
    });
}

void WindowEngineUi::usage_saved(archive::SharedHistory history) {
    if (!history) return;
    // Posted without stamps, so the lists are refreshed even if the session that saved its usage
    // has since ended.
    post_session_update(window_, {}, [history](const ui::MainWindow& w) { refresh_history_list(w, history); });
}

void WindowEngineUi::session_listed(archive::SharedHistory history) {
    usage_saved(std::move(history));
}

void WindowEngineUi::direction_live(engine::Direction, engine::GenerationStamp stamp) {
    post_session_update(window_, {stamp}, [](const ui::MainWindow& w) {
        // A current stamp says nothing about the window's own state; without this check a late
        // update would show a session that is not running as live.
        if (!w.session_controller().is_running()) return;
        w.session_controller().mark_started();
        ui::show_session_phase(w, ui::SessionPhase::Live);
    });
}

void WindowEngineUi::captions(engine::CaptionsUpdate update) {
    // Built before the post, so the work needs nothing more from the update's transcript. A
    // std::function copies its captures when it is copied; through the shared pointer such copies
    // share one set of changes.
    auto changes = std::make_shared<ui::CaptionChanges>(window_caption_changes(update.changes, update.transcript));
    // Not held back by a direction's later generation: the engine took the caption, so the rows
    // after it build on it. A session the window has ended drops its late changes itself.
    post_session_update(window_, {}, [changes](const ui::MainWindow& w) { w.apply_caption_changes(*changes); });
}

void WindowEngineUi::microphone_level(engine::MicLevelUpdate update) {
    post_session_update(window_, {update.stamp}, [level = update.level](const ui::MainWindow& w) {
        if (!w.session_controller().is_running()) return;
        w.session_controller().show_microphone_level(level);
    });
}

namespace {

// The failure as the engine carried it: the direction it is said of, its code and its words.
app::CodedFailure coded_failure(const engine::FailureUpdate& update) {
    return {update.direction == engine::kSpeak ? "我说：" : "我听：", update.code, update.detail};
}

app::SessionErrorText describe_failure(const engine::FailureUpdate& update, app::SessionGoesOn goes_on) {
    return app::describe_coded_failure(coded_failure(update), goes_on);
}

// The end of a session: where the other direction had ended by a failure of its own, both are
// named, the speaking side first, each on its line; the advice is the last failure's.
app::SessionErrorText describe_session_end(const engine::FailureUpdate& update) {
    app::SessionErrorText described = describe_failure(update, app::SessionGoesOn::No);
    if (!update.other_failure) return described;
    // Only direction, code and detail reach the text through coded_failure, so the fields this
    // copy keeps from the last failure do not matter.
    engine::FailureUpdate earlier = update;
    earlier.direction = api::opposite(update.direction);
    earlier.code = update.other_failure->code;
    earlier.detail = update.other_failure->detail;
    const std::string other = describe_failure(earlier, app::SessionGoesOn::No).text;
    described.text = update.direction == engine::kSpeak ? described.text + "\n" + other : other + "\n" + described.text;
    return described;
}

}  // namespace

void WindowEngineUi::partial_failure(engine::FailureUpdate update) {
    const bool speak = update.direction == engine::kSpeak;
    const bool unavailable = update.rtc_unavailable;
    const std::string message = describe_failure(update, app::SessionGoesOn::Yes).text;
    // Both stamps must be current although one direction failed: a failure from a pair of which
    // either half has been replaced must not touch the new session.
    post_session_update(window_, {update.stamps[0], update.stamps[1]},
                        [speak, unavailable, message, stop = direction_stop_](const ui::MainWindow& w) {
                            // The outer pointer is set from construction, but the function inside
                            // may be empty. It is read when the work runs, so a step set after the
                            // post is still used.
                            if (*stop) (*stop)(speak);
                            if (w.session_controller().has_started()) {
                                ui::show_session_notice(w, QStringLiteral("部分翻译不可用，另一方向继续运行"));
                            } else {
                                ui::show_session_phase(w, ui::SessionPhase::Connecting);
                            }
                            // With rtc_unavailable the failure text is cleared instead of filled;
                            // the notice or phase chosen above still appears.
                            w.session_controller().show_failure(unavailable ? QString() : q(message));
                        });
}

// Stamps 4 and 7 give the key "meeting:4:7". A new generation in either direction makes a new key,
// so a later failure with the same words counts as another one.
void WindowEngineUi::total_failure(engine::FailureUpdate update, archive::SharedHistory history) {
    // The key names the pair of generations the failure ended, so the same failure shows once.
    const std::string key = "meeting:" + std::to_string(update.stamps[0].value) + ":" +
                            std::to_string(update.stamps[1].value);
    const app::SessionErrorText described = describe_session_end(update);
    post_session_update(window_, {update.stamps[0], update.stamps[1]},
                        [key, update, described, history](const ui::MainWindow& w) {
                            w.session_controller().mark_stopped();
                            ui::show_session_phase(w, ui::SessionPhase::Failed);
                            actions::show_session_error(w, key, coded_failure(update), actions::FailedSession::Meeting,
                                                        described.text);
                            w.session_controller().show_failure(q(described.text));
                            // The history is optional here; without one the failure is still shown
                            // in full and the lists stay as they were.
                            if (history) refresh_history_list(w, history);
                        });
}

// One direction's stamp decides whether this still applies, yet the step run is the meeting's, so
// both directions end. The text is shown as it was passed, without going through describe_failure.
void WindowEngineUi::access_check_failure(engine::Direction, engine::GenerationStamp stamp, std::string text) {
    post_session_update(window_, {stamp}, [text = std::move(text), stop = meeting_stop_](const ui::MainWindow& w) {
        if (*stop) (*stop)();
        w.session_controller().mark_stopped();
        ui::show_session_notice(w, QStringLiteral("访问校验失败"));
        w.session_controller().show_failure(q(text));
    });
}

}  // namespace vokari::wiring
