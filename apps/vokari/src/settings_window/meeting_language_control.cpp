/*
 * Keeps the saved meeting languages, the active direction and the window's pickers in step. A
 * choice in a picker is written into a copy of the settings and handed to commit together with the
 * lock; refresh then derives the direction and the pickers from what the settings hold.
 * wire_meeting_languages joins the parts by connecting the picker signals and running refresh when
 * the settings, the interface language or the meeting state change. Since refresh takes the
 * settings lock itself, callers must have released it first.
 */
#include "settings_window/meeting_language_control.hpp"

#include <QString>

#include <optional>

#include "settings/languages.hpp"
#include "shell/line_notice_keys.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/handler_receiver.hpp"
#include "vokari/ui/language_pickers.hpp"
#include "vokari/ui/line_notices.hpp"
#include "settings/meeting_languages.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/state_watch.hpp"

namespace vokari::wiring {

// The window states this file follows, by their typed names.
using State = ui::WatchedState;

namespace ml = meeting_languages;
using api::LanguageDirection;
using api::ProviderKind;

namespace {

const QString kSaveFailed = QStringLiteral("语言设置保存失败，请重试");

// Held as a settings save that failed: the write that lands later, the writer's own retry or any
// other save, takes it off the line.
void show_save_failed(const ui::MainWindow& w) {
    ui::hold_notice(w, notice_keys::kSettingsSave, kSaveFailed, ui::NoticeNews::News);
}

}  // namespace

// Takes over the caller's lock, so the caller no longer holds it afterwards and has to lock again
// before reading the settings. The changed copy should come from the settings read under that same
// lock; otherwise it would overwrite a change made in between.
bool MeetingLanguages::commit(const ui::MainWindow& w, SettingsLock::Guard live, Settings changed) const {
    // A write that fails later: the old languages are back, and the refresh that follows the
    // settings' change brings the pickers and the meeting's direction along.
    const auto progress = settings::commit_and_save(
        d_.settings, std::move(live), std::move(changed), d_.save,
        [window = d_.window](const settings::SettingsSave::Outcome& outcome) {
            // Successful writes need no report here; only a failure reaches the line.
            if (outcome) return;
            // The write's report may come from the writer's thread; the line is the window's.
            (void)ui::post_to_ui([window] {
                if (auto shown = window.upgrade()) show_save_failed(*shown);
            });
        },
        &Settings::direction, &Settings::qwen_meeting_languages);
    // True means no failure so far. A write that fails after this point is reported through the
    // callback above, not through the return value.
    if (!progress.failed()) return true;
    show_save_failed(w);
    return false;
}

// Gives false when the window is gone or the corrected languages could not be saved, and true
// otherwise, including when there was nothing to do. With force it skips the shortcut on an
// unchanged key and takes the direction from the settings even during a meeting.
bool MeetingLanguages::refresh(bool force) {
    auto w = d_.window.upgrade();
    if (!w) return false;
    const bool session_active = w->session_controller().is_running();
    const bool english = w->navigation().english_ui();
    // Optional so that the guard can be given away to commit and a new one put in the same place
    // afterwards.
    std::optional<SettingsLock::Guard> s;
    s.emplace(d_.settings->lock());
    const ProviderKind kind = ml::picker_kind((*s)->provider);
    const bool fixed = ml::fixed_voice(**s);
    // picker_key_ is updated at the very end, so a refresh that stops at a failed save leaves the
    // old key and the next call tries again.
    if (!force && ml::picker_key(**s, english) == picker_key_) return true;

    LanguageDirection direction;
    // A running meeting keeps the direction it works with. For services other than Qwen that
    // direction is also copied into the settings below, so a differing saved one gives way to it.
    if (!force && session_active) {
        direction = d_.active_direction->get();
    } else {
        direction = ml::settings_direction(**s);
    }

    Settings copy = **s;
    if (kind == ProviderKind::Qwen) {
        // Routes that were not set stay unset; only existing ones are replaced by their resolved
        // form. The plain direction is left alone for Qwen.
        if (copy.qwen_meeting_languages) copy.qwen_meeting_languages = ml::resolved_qwen_languages(copy);
    } else {
        copy.direction = direction;
    }
    // Saves only if the correction changed something, so an ordinary refresh does not cause a
    // write.
    if (copy.direction != (*s)->direction || copy.qwen_meeting_languages != (*s)->qwen_meeting_languages) {
        auto live = std::move(*s);
        s.reset();
        if (!commit(*w, std::move(live), std::move(copy))) return false;
        s.emplace(d_.settings->lock());
    }

    // The callback runs before the new direction is set and while the settings lock is held, in
    // the same order as in select_language.
    if (d_.active_direction->get() != direction) {
        if (d_.on_direction_changed) d_.on_direction_changed();
        d_.active_direction->set(direction);
    }
    // Computed again because the commit above may have changed the settings since the first
    // comparison.
    auto key = ml::picker_key(**s, english);
    if (key != picker_key_) {
        if (d_.apply_pickers) d_.apply_pickers(*w, kind, fixed, direction);
        picker_key_ = std::move(key);
    }
    return true;
}

void MeetingLanguages::select_language(ui::LanguageSide side, int row) {
    auto w = d_.window.upgrade();
    if (!w) return;
    if (side != ui::LanguageSide::SourceSide && side != ui::LanguageSide::TargetSide) return;
    // Languages are fixed while a meeting runs. The check for a negative row has to precede the
    // cast to an unsigned size, which would turn -1 into a huge number.
    if (w->session_controller().is_running() || row < 0) return;
    const auto rows = w->devices_controller().language_picker_rows();
    if (static_cast<std::size_t>(row) >= rows.size()) return;
    // The row is looked up among the rows the controller holds now, so its code is the one on
    // show, and a row past their end has already been ignored.
    const std::string chosen = rows[static_cast<std::size_t>(row)].code.toStdString();
    {
        auto s = d_.settings->lock();
        const ProviderKind kind = ml::picker_kind(s->provider);
        // Qwen's four routes are chosen through select_qwen_language instead.
        if (kind == ProviderKind::Qwen) return;
        const bool fixed = ml::fixed_voice(*s);
        // Gives the full new pair for the changed side, or nothing if the choice leads to none;
        // the settings then stay as they are and just the refresh follows.
        const auto next = ml::pair_choice(kind, fixed, s->direction, side == ui::LanguageSide::SourceSide ? ml::PairSide::Mine : ml::PairSide::Theirs, chosen);
        if (next) {
            Settings copy = *s;
            copy.direction = *next;
            if (!commit(*w, std::move(s), std::move(copy))) return;
            // commit gave the lock away, so it is taken again to announce and set the direction
            // while the settings cannot change.
            const auto relocked = d_.settings->lock();
            if (d_.on_direction_changed) d_.on_direction_changed();
            d_.active_direction->set(*next);
            w->session_controller().clear_failure();
        }
    }
    // Outside the block on purpose: the guards above are released by now, and refresh locks the
    // settings again.
    refresh(false);
}

// Sets one of Qwen's four routes. The index counts in the list that belongs to the slot: index 3
// for SpeakOutput takes the fourth output language and stores it in speak_output. The active
// direction is not touched here but follows in refresh.
void MeetingLanguages::select_qwen_language(ui::LanguageSlot slot, int index) {
    using Slot = ui::LanguageSlot;
    auto w = d_.window.upgrade();
    if (!w) return;
    if (w->session_controller().is_running()) return;
    {
        auto s = d_.settings->lock();
        const bool output = slot == Slot::SpeakOutput || slot == Slot::ListenOutput;
        const auto list = output ? languages::qwen_output_languages() : languages::qwen_input_languages();
        if (s->provider != ProviderKind::Qwen || index < 0 || static_cast<std::size_t>(index) >= list.size()) return;
        // Starts from the resolved routes, so the three routes not chosen keep their effective
        // values when the set is saved, even if none was stored before.
        auto q = ml::resolved_qwen_languages(*s);
        std::string* const route = slot == Slot::SpeakInput    ? &q.speak_input
                                   : slot == Slot::SpeakOutput ? &q.speak_output
                                   : slot == Slot::ListenInput ? &q.listen_input
                                                               : &q.listen_output;
        *route = std::string(list[static_cast<std::size_t>(index)]);
        Settings copy = *s;
        copy.qwen_meeting_languages = q;
        if (!commit(*w, std::move(s), std::move(copy))) return;
        w->session_controller().clear_failure();
    }
    refresh(false);
}

// Only the EnZh kind shows as English to Chinese; every other kind falls to Chinese to English.
void apply_direction_index(const ui::MainWindow& window, ProviderKind, bool, const LanguageDirection& direction) {
    window.devices_controller().show_meeting_language_pair(direction.kind() == LanguageDirection::Kind::EnZh
                                                               ? ui::LanguagePair::EnglishToChinese
                                                               : ui::LanguagePair::ChineseToEnglish);
}

namespace {

std::vector<ui::languages::SpeechLanguage> speech_list(languages::Codes codes) {
    std::vector<ui::languages::SpeechLanguage> list;
    list.reserve(codes.size());
    for (auto code : codes) {
        // A code missing from the catalogue is still listed, with the code itself standing in for
        // all three names.
        const auto* known = api::find_speech_language(code);
        // The length is passed along because a string_view need not end in a null character.
        const auto q = [](std::string_view v) { return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size())); };
        list.push_back({q(code), known ? q(known->chinese_name) : q(code), known ? q(known->english_name) : q(code),
                        known ? q(known->native_name) : q(code)});
    }
    return list;
}

}  // namespace

void apply_meeting_language_pickers(const ui::MainWindow& window, ProviderKind kind, bool fixed_voice,
                                    const LanguageDirection& direction) {
    apply_direction_index(window, kind, fixed_voice, direction);
    if (kind == ProviderKind::Qwen) {
        const auto codes = languages::qwen_route_codes(direction);
        ui::languages::RouteCodes routes;
        // Runs over the picker's route count, so codes must hold at least as many entries, in the
        // same order.
        for (std::size_t i = 0; i < routes.size(); ++i) routes[i] = QString::fromStdString(codes[i]);
        // Outputs are passed as a mere count beside the input list, while select_qwen_language
        // looks an output index up in the output list. The two lists therefore have to begin with
        // the same languages in the same order.
        ui::languages::apply_qwen_language_pickers(window, speech_list(languages::qwen_input_languages()),
                                                   static_cast<int>(languages::qwen_output_languages().size()),
                                                   routes);
        return;
    }
    const auto speak = direction.speak();
    ui::languages::apply_language_pickers(
        window, speech_list(languages::provider_languages(kind)),
        QString::fromUtf8(speak.source.data(), static_cast<qsizetype>(speak.source.size())),
        QString::fromUtf8(speak.target.data(), static_cast<qsizetype>(speak.target.size())),
        [kind, fixed_voice](const QString& a, const QString& b) {
            // A pair counts as usable only if the service handles it both ways, since a meeting
            // translates in both directions.
            return api::supports_both_directions(kind, fixed_voice, a.toStdString(), b.toStdString());
        });
}

// The returned handle owns the following of settings and window state, so the caller has to keep
// it for as long as refreshes are wanted. The picker connections do not depend on it: they belong
// to the receiver and hold the languages object themselves.
std::shared_ptr<void> wire_meeting_languages(const ui::MainWindow& window, std::shared_ptr<MeetingLanguages> languages) {
    // The language pickers' choices come from the window's devices controller.
    const ui::DevicesController* devices = &window.devices_controller();
    QObject* receiver = ui::handler_receiver(window, ui::HandlerGroup::MeetingLanguages);
    QObject::connect(devices, &ui::DevicesController::direction_language_requested, receiver,
                     [languages](ui::LanguageSide side, int row) { languages->select_language(side, row); });
    QObject::connect(devices, &ui::DevicesController::direction_language_confirmed, receiver,
                     [languages](int row) { languages->select_language(ui::LanguageSide::SourceSide, row); });
    QObject::connect(devices, &ui::DevicesController::meeting_language_requested, receiver,
                     [languages](ui::LanguageSlot slot, int index) { languages->select_qwen_language(slot, index); });
    struct Follow {
        std::shared_ptr<void> settings;
        // The pickers' language and whether a meeting runs.
        std::unique_ptr<ui::StateWatch> window;
    };
    auto follow = std::make_shared<Follow>();
    // Held weakly, so following changes does not keep the languages object alive; a change
    // arriving after its end does nothing.
    const auto refresh = [weak = std::weak_ptr<MeetingLanguages>(languages)] {
        if (auto held = weak.lock()) held->refresh(false);
    };
    // Without a source of settings changes, refreshes come from the window's states and the
    // pickers alone.
    if (const auto& changes = languages->settings_changes()) follow->settings = changes->follow(refresh);
    follow->window = std::make_unique<ui::StateWatch>(
        window, std::initializer_list<State>{State::english_ui, State::session_active},
        ui::StateWatch::Delivery::NextTurn, refresh);
    // Fills the pickers once at the start, without waiting for a first change.
    languages->refresh(false);
    return follow;
}

}  // namespace vokari::wiring
