/*
 * Applies the ear monitor and voice choices made in the window to the settings, and offers the
 * setup tips when nothing else occupies the user. A monitor or preset voice change is made on a
 * copy under the settings lock; copy and lock guard then go to commit_and_save with the fields a
 * failed write must put back. The write may end later, so failure is handled in two places: at
 * once when already known, and otherwise in a callback that holds the window weakly. The failure
 * paths read the settings again to show what really stands, so the guard has to be handed over
 * before they run.
 */
#include "settings_window/settings_controls.hpp"
#include "session/window/audio_controls.hpp"

#include <QString>
#include <QStringList>
#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/handler_receiver.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/settings_controller.hpp"
#include "vokari/ui/state_watch.hpp"
#include "vokari/ui/venue_controller.hpp"
#include "vokari/ui/voices_controller.hpp"
#include "vokari/ui/wizard_controller.hpp"

#include <algorithm>
#include <cstdio>

#include "settings/voice_options.hpp"
#include "voices/voice_texts.hpp"
#include "voices/window/voice_picker.hpp"
#include "vokari/runtime_text/runtime_text.hpp"
#include "vokari/core/log.hpp"
#include <fmt/format.h>

namespace vokari::wiring {

// The window states this file follows, by their typed names.
using State = ui::WatchedState;

namespace {

// Clamps before narrowing: 300 gives 100, where a bare cast to eight bits would wrap to 44, and -5
// gives 0.
std::uint8_t clamp_percent(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 100)); }

// The language is read from the window at the time of the call, so a late save failure is worded
// in the language then in use.
QString runtime(const ui::MainWindow& w, std::string_view zh) {
    return QString::fromStdString(runtime_text::translate_runtime_text(zh, w.navigation().english_ui()));
}

// The first line goes with a change that was put back, the second with a silencing that stands
// although it was not written.
constexpr std::string_view kMonitorRestored = "无法保存耳返设置，已恢复原设置。";
constexpr std::string_view kMonitorMutedUnsaved = "耳返已静音，但设置未能保存。下次启动请检查耳返设置。";

// One const instance is shared by the panel's handlers and the save callbacks, so it outlives the
// call that made it. The window is held weakly and may be gone when a write ends; monitor may be
// null, and each use checks for that.
struct MonitorDeps {
    ui::MainWindowWeak window;
    SharedSettings settings;
    std::shared_ptr<audio::SpeakMonitor> monitor;
    settings::SettingsSave save;
};

// A monitor setting that could not be written: the monitor and the window take what the settings
// hold again (a silencing stays), with the reason.
void show_monitor_save_failed(const MonitorDeps& d, bool restored, bool switch_changed) {
    auto w = d.window.upgrade();
    if (!w) return;
    std::uint8_t volume = 0;
    bool enabled = false;
    {
        // Both values are copied out in this short scope, so the lock is free again before the
        // monitor and the window are touched.
        auto s = d.settings->lock();
        volume = s->speak_monitor_volume;
        enabled = s->speak_monitor_enabled;
    }
    if (d.monitor) d.monitor->set_volume(volume);
    // After a volume-only change the monitor's on/off state is left as it is. Switching off also
    // passes switch_changed as false, so its failure does not touch the switch.
    if (switch_changed && d.monitor) d.monitor->set_enabled(enabled);
    w->devices_controller().show_ear_monitor_save_failed(ui::EarMonitorSaveFailed{
        .volume = volume,
        .switch_changed = switch_changed,
        .enabled = enabled,
        .reason = runtime(*w, restored ? kMonitorRestored : kMonitorMutedUnsaved),
    });
}

// Commits the monitor's change and hands it to the save; a write that fails puts back the listed
// fields and shows why. True unless the write is known to have failed.
template <class... Fields>
bool commit_monitor_change(const std::shared_ptr<const MonitorDeps>& d, SettingsLock::Guard live,
                           Settings changed, bool restored, bool switch_changed, Fields Settings::*... fields) {
    // The field list decides what a failed write undoes, and an empty list leaves the whole change
    // standing in memory. The callback shares d, since it may run after the caller has returned.
    const auto known = settings::commit_and_save(
        d->settings, std::move(live), std::move(changed), d->save,
        [d, restored, switch_changed](const settings::SettingsSave::Outcome& outcome) {
            if (!outcome) show_monitor_save_failed(*d, restored, switch_changed);
        },
        fields...);
    // True also covers a write still under way: the caller goes on as if it will succeed, and the
    // callback above corrects monitor and window if it does not.
    if (!known.failed()) return true;
    show_monitor_save_failed(*d, restored, switch_changed);
    return false;
}

// Switching off acts on the monitor first and saves afterwards; switching on saves first and
// touches the monitor only if the write is not already known to have failed.
void switch_monitor(const std::shared_ptr<const MonitorDeps>& d, bool on) {
    auto w = d->window.upgrade();
    if (!w) return;
    // Silencing never waits for the save, and stays when the save fails.
    if (!on) {
        if (d->monitor) d->monitor->set_enabled(false);
        w->devices_controller().show_ear_monitor_silenced();
    }
    auto s = d->settings->lock();
    Settings copy = *s;
    copy.speak_monitor_enabled = on;
    // The volume the window shows is stored along with the switch, so a level that was only
    // previewed so far is kept too.
    copy.speak_monitor_volume = clamp_percent(w->devices_controller().monitor_volume());
    // Taken out now because copy is moved away by the commit below.
    const std::uint8_t volume = copy.speak_monitor_volume;
    // A failed switch-on puts back both fields. A failed switch-off puts back the volume alone, so
    // the settings in memory keep the monitor off and the failure display cannot turn it on again.
    const bool standing =
        on ? commit_monitor_change(d, std::move(s), std::move(copy), true, true, &Settings::speak_monitor_enabled,
                                   &Settings::speak_monitor_volume)
           : commit_monitor_change(d, std::move(s), std::move(copy), false, false, &Settings::speak_monitor_volume);
    if (!standing) return;
    // Volume goes before the switch, so the monitor does not start at its previous level.
    if (d->monitor) d->monitor->set_volume(volume);
    if (d->monitor) d->monitor->set_enabled(on);
    w->devices_controller().show_ear_monitor_switched(on);
}

// Stores the level the slider was left at. A value of zero or less counts as silencing: no field
// is listed for putting back, so the zero stays in memory even if the write fails, while a failed
// change to 40 returns to the old level.
void keep_monitor_volume(const std::shared_ptr<const MonitorDeps>& d, int value) {
    auto w = d->window.upgrade();
    if (!w) return;
    auto s = d->settings->lock();
    const auto v = clamp_percent(value);
    // Compared after clamping: with 100 stored, a request for 130 ends here without a write.
    if (s->speak_monitor_volume == v) return;
    Settings copy = *s;
    copy.speak_monitor_volume = v;
    // A silenced monitor stays silent when its save fails.
    const bool standing = value <= 0
                              ? commit_monitor_change(d, std::move(s), std::move(copy), false, false)
                              : commit_monitor_change(d, std::move(s), std::move(copy), true, false,
                                                      &Settings::speak_monitor_volume);
    if (!standing) return;
    if (d->monitor) d->monitor->set_volume(v);
    w->devices_controller().show_ear_monitor_volume_kept(v);
}

// The lists as the settings hold them now; the window is written once the settings are unlocked.
ui::VoiceListsShown voice_lists(const ui::MainWindow& w, const SharedSettings& settings) {
    // The temporary guard lasts to the end of this statement, so callers must not hold the
    // settings lock themselves. The wiring:: prefix reaches the overload taking Settings, which
    // this function's own name would otherwise hide.
    return wiring::voice_lists(w, *settings->lock());
}

// The pickers after a choice, whatever its outcome.
void show_voice_choice(const ui::MainWindow& w, const SharedSettings& settings, const std::string& error) {
    w.voices_controller().show_voice_choice(voice_lists(w, settings), QString::fromStdString(error));
}

// A choice whose write failed after it was shown: the old choice is back in the settings.
voices::SaveFailed show_failed_choice(const ui::MainWindow& w, const SharedSettings& settings) {
    // The settings are read when the callback runs, not when it is made, so the lists show the
    // choice that was put back.
    return [weak = w.as_weak(), settings] {
        if (auto window = weak.upgrade()) show_voice_choice(*window, settings, std::string(voices::kVoiceSaveFailed));
    };
}

// A write that landed: the line of an earlier one that failed goes.
voices::SaveWritten withdraw_failed_choice(const ui::MainWindow& w) {
    return [weak = w.as_weak()] {
        // The error to withdraw is named by its text, which must stay the same constant that
        // show_failed_choice shows.
        if (auto window = weak.upgrade())
            window->voices_controller().withdraw_voice_error(QString::fromUtf8(
                voices::kVoiceSaveFailed.data(), static_cast<qsizetype>(voices::kVoiceSaveFailed.size())));
    };
}

// Each state tested here needs its counterpart in the list ConfigurationCoach watches; a condition
// missing there would not trigger a new try when it clears.
bool coach_may_offer(const ui::MainWindow& w) {
    return w.account_controller().is_signed_in() && !w.wizard_controller().first_run_wizard_open() &&
           !w.settings_controller().settings_visible() && !w.account_controller().sign_in_dialog_open() &&
           !w.wizard_controller().hifi_guide_open() && !w.devices_controller().driver_install_dialog_open() &&
           !w.session_controller().is_running() && !w.venue_controller().is_live() &&
           !w.session_controller().preparing_audio() && w.session_controller().mode() == ui::SessionMode::Meeting;
}

}  // namespace

// Takes a preset Qwen voice by its row. False means that nothing changed: the row has no choice, a
// translation is running, the choice already stands, or the write is known to have failed. True
// may still be followed by a failure, which the callback shows; written runs only once the write
// has landed.
bool change_voice(const ui::MainWindow& w, const SharedSettings& settings, std::size_t row,
                  const settings::SettingsSave& save, const std::function<void()>& written) {
    auto stored = settings->lock();
    const auto choice = voice_settings::qwen_choice(*stored, row);
    if (!choice) return false;
    if (w.session_controller().is_running()) {
        // The lock is still held here, so the lists are built from stored instead of through
        // show_voice_choice, which would lock again.
        w.voices_controller().show_voice_choice(voice_lists(w, *stored), QString::fromUtf8(voices::kStopTranslationFirst.data(), static_cast<qsizetype>(voices::kStopTranslationFirst.size())));
        return false;
    }
    // A selected clone makes the same preset a real change, because choosing the preset also
    // clears the clone.
    if (choice->voice == stored->qwen_voice && choice->realtime == stored->qwen_realtime_clone &&
        stored->selected_qwen_clone.empty()) {
        w.voices_controller().show_voice_choice_unchanged();
        return false;
    }
    Settings copy = *stored;
    copy.qwen_voice = choice->voice;
    copy.qwen_realtime_clone = choice->realtime;
    copy.selected_qwen_clone.clear();
    const auto failed = show_failed_choice(w, settings);
    const auto landed = [withdrawn = withdraw_failed_choice(w), written] {
        withdrawn();
        if (written) written();
    };
    // The three fields describe one choice and are put back together; restoring only some could
    // pair the old voice with a cleared clone.
    const auto progress = settings::commit_and_save(
        settings, std::move(stored), std::move(copy), save,
        [failed, landed](const settings::SettingsSave::Outcome& outcome) {
            if (outcome) landed();
            else failed();
        },
        &Settings::qwen_voice, &Settings::qwen_realtime_clone, &Settings::selected_qwen_clone);
    if (progress.failed()) {
        failed();
        return false;
    }
    show_voice_choice(w, settings, "");
    // A write already finished is followed up here, after the new choice is shown; one still
    // pending is followed up by the callback.
    if (progress.progress == settings::SaveProgress::Written) landed();
    return true;
}

// Second step of the fee question that save_voice_choice opens: the same choice is made again for
// the voice the window asked about, this time with the approval argument true. The lists are read
// afresh afterwards, so they fit a refusal as well as a success.
void confirm_postpaid_voice(const ui::MainWindow& w, const SharedSettings& settings, const settings::SettingsSave& save) {
    const std::string voice_id = w.voices_controller().postpaid_voice_id().toStdString();
    const auto chosen = voices::choose_saved_doubao_voice(settings, voice_id, true, w.session_controller().is_running(),
                                                          save, show_failed_choice(w, settings),
                                                          withdraw_failed_choice(w));
    w.voices_controller().show_postpaid_voice_answered(voice_lists(w, settings),
                                                       QString::fromStdString(voices::voice_choice_text(chosen)));
}

void choose_doubao_voice_option(const ui::MainWindow& w, const SharedSettings& settings, int index,
                                const settings::SettingsSave& save) {
    const auto outcome = voices::choose_doubao_option(settings, index, w.session_controller().is_running(), save,
                                                      show_failed_choice(w, settings), withdraw_failed_choice(w));
    // Without an outcome there is nothing to report, and the window stays as it is.
    if (!outcome) return;
    show_voice_choice(w, settings, voices::voice_choice_text(outcome->chosen));
}

// Qwen choices are saved directly. A Doubao choice is first tried without approval of a fee, and
// only SavedVoiceNeedsApproval leads on to the question; success and other errors are shown
// straight away. Any other service is ignored.
void save_voice_choice(const ui::MainWindow& w, const SharedSettings& settings, const providers::ProviderKeys& keys,
                       const ui::VoiceSettingsRecord& choice, const settings::SettingsSave& save) {
    const std::string voice_id = choice.text.toStdString();
    if (choice.service == ui::ServiceProvider::Qwen) {
        const auto saved = voices::save_qwen_voice_choice(settings, keys, voice_id, w.session_controller().is_running(),
                                                          save, show_failed_choice(w, settings),
                                                          withdraw_failed_choice(w));
        show_voice_choice(w, settings, voices::voice_choice_text(saved));
        return;
    }
    if (choice.service != ui::ServiceProvider::Doubao) return;
    const auto chosen = voices::choose_saved_doubao_voice(
        settings, voice_id, false, w.session_controller().is_running(), save, show_failed_choice(w, settings),
        withdraw_failed_choice(w));
    if (chosen || chosen.error().code != ErrorCode::SavedVoiceNeedsApproval) {
        show_voice_choice(w, settings, voices::voice_choice_text(chosen));
        return;
    }
    // Nothing is chosen until the user accepts the first-use fee in the confirmation.
    std::string name;
    {
        auto s = settings->lock();
        const auto it = std::find_if(s->doubao_clones.begin(), s->doubao_clones.end(),
                                     [&](const SavedDoubaoVoice& v) { return v.voice.speaker_id == voice_id; });
        // The voice may no longer be in the list; the question is then asked with a blank name.
        if (it != s->doubao_clones.end()) name = it->name;
    }
    w.voices_controller().ask_postpaid_voice_fee(choice.text, QString::fromStdString(name));
}

// Brings window and monitor to the stored state before connecting the panel, then leaves later
// changes to the handlers. The settings and the monitor are moved into the shared dependencies
// only after their last use here.
void apply_speak_monitor_settings(const ui::MainWindow& window, SharedSettings settings,
                                  std::shared_ptr<audio::SpeakMonitor> monitor, settings::SettingsSave save) {
    {
        auto s = settings->lock();
        window.devices_controller().show_ear_monitor(s->speak_monitor_enabled, std::min<int>(s->speak_monitor_volume, 100));
        if (monitor) monitor->set_volume(s->speak_monitor_volume);
        if (monitor) monitor->set_enabled(s->speak_monitor_enabled);
    }
    auto d = std::make_shared<const MonitorDeps>(MonitorDeps{window.as_weak(), std::move(settings), std::move(monitor),
                                                             std::move(save)});
    // The ear monitor panel's switch and slider come from the window's devices controller.
    const ui::DevicesController* devices = &window.devices_controller();
    QObject* receiver = ui::handler_receiver(window, ui::HandlerGroup::EarMonitor);
    QObject::connect(devices, &ui::DevicesController::monitor_switch_requested, receiver,
                     [d](bool on) { switch_monitor(d, on); });
    // Preview while the slider moves: the level is heard and shown but not stored, which
    // monitor_volume_requested does. With the monitor off it does nothing.
    QObject::connect(devices, &ui::DevicesController::monitor_volume_preview_requested, receiver, [d](int value) {
        auto w = d->window.upgrade();
        if (!w || !w->devices_controller().monitor_enabled()) return;
        const auto v = clamp_percent(value);
        if (d->monitor) d->monitor->set_volume(v);
        w->devices_controller().show_ear_monitor_volume_heard(v);
    });
    QObject::connect(devices, &ui::DevicesController::monitor_volume_requested, receiver,
                     [d](int value) { keep_monitor_volume(d, value); });
}

// Two paths meet in the stored completion flag: the end of the tour sets it, and tick reads it
// before each offer. The handler captures settings_ because the parameter has already been moved
// from.
ConfigurationCoach::ConfigurationCoach(const ui::MainWindow& window, SharedSettings settings, settings::SettingsSave save)
    : window_(window.as_weak()), settings_(std::move(settings)) {
    // The tour's end, by its own buttons or the window's, comes from the navigation controller.
    QObject::connect(&window.navigation(), &ui::NavigationController::setup_tips_finished,
                     ui::handler_receiver(window, ui::HandlerGroup::SetupTips),
                     [weak = window.as_weak(), settings = settings_, save = std::move(save)] {
        auto s = settings->lock();
        s->configuration_coach_complete = true;
        // The guard is handed to the save along with the flag already set, so nothing here may
        // read the settings through s afterwards.
        save.submit_locked(std::move(s), [weak](const settings::SettingsSave::Outcome& saved) {
            if (!saved) {
                log::err(fmt::format("VOKARI_SETTINGS configuration guide save failed: {}", saved.error().message));
            }
            // Otherwise the tips would come back at every start without a word.
            if (auto w = weak.upgrade()) actions::show_setup_save_failure(*w, saved);
        });
    });
    // What coach_may_offer and the window's own offer read.
    conditions_ = std::make_unique<ui::StateWatch>(
        window,
        std::initializer_list<State>{State::signed_in, State::first_run_wizard_open,
                                     State::settings_visible, State::sign_in_dialog_open,
                                     State::hifi_guide_open, State::driver_install_dialog_open,
                                     State::session_active, State::venue_live, State::audio_preparing,
                                     State::session_mode, State::session_busy, State::live_captions_present,
                                     State::setup_tips_open},
        ui::StateWatch::Delivery::NextTurn, [this] { tick(); });
    // The first offer comes like one after a change, once start-up's states are in.
    conditions_->deliver();
}

// StateWatch is a complete type here, as deleting it through its owner requires.
ConfigurationCoach::~ConfigurationCoach() = default;

// Runs on the turn after a watched state changes and tries the offer until it succeeds or the tour
// is found completed. When the window is busy it simply returns, and the next change tries again.
void ConfigurationCoach::tick() {
    if (done_) return;
    // The window is never touched while the settings are locked. Finished stays finished.
    if (settings_->lock()->configuration_coach_complete) {
        done_ = true;
        return;
    }
    auto w = window_.upgrade();
    if (!w || !coach_may_offer(*w)) return;
    w->navigation().offer_setup_tips();
    // The window may not take up the offer, so only tips that are really open end the attempts.
    if (w->wizard_controller().setup_tips_open()) done_ = true;
}

}  // namespace vokari::wiring
