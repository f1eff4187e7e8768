#include "venue/window/venue_wiring.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "history/history_handlers.hpp"
#include "vokari/ui/said_text.hpp"
#include "shell/qt_text.hpp"

#include <QString>
#include <QStringList>
#include <QQuickWindow>
#include <QTimer>

#include <fmt/format.h>

#include "vokari/account/admission.hpp"
#include "account/account_link.hpp"
#include "session/window/handlers.hpp"
#include "shell/caption_changes.hpp"
#include "service/service_handlers.hpp"
#include "venue/venue_texts.hpp"
#include "vokari/core/app_paths.hpp"
#include "vokari/core/log.hpp"
#include "vokari/runtime_text/runtime_text.hpp"
#include "vokari/ui/history_controller.hpp"
#include "vokari/providers/redact.hpp"
#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/handler_receiver.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/session_phase.hpp"
#include "vokari/ui/state_watch.hpp"
#include "vokari/ui/venue_controller.hpp"

namespace vokari::wiring {

// The window states this file follows, by their typed names.
using State = ui::WatchedState;

namespace {

using venue::OutputEdit;
using venue::VenueField;
using venue::VenueState;

constexpr int kStatusPeriodMs = 150;

// The screens name the venue's fields by the window's values; the runner reads them as its own.
constexpr bool same_field(ui::VenueField screen, VenueField runner) {
    return static_cast<int>(screen) == static_cast<int>(runner);
}
static_assert(same_field(ui::VenueField::VenueInputField, VenueField::Input) &&
              same_field(ui::VenueField::VenueOutputField, VenueField::Output) &&
              same_field(ui::VenueField::VenueServiceField, VenueField::Service) &&
              same_field(ui::VenueField::VenueSourceLanguageField, VenueField::SourceLanguage) &&
              same_field(ui::VenueField::VenueTargetLanguageField, VenueField::TargetLanguage) &&
              same_field(ui::VenueField::VenueVoiceField, VenueField::Voice));

constexpr VenueField venue_field(ui::VenueField screen) { return static_cast<VenueField>(static_cast<int>(screen)); }


QStringList labels(const std::vector<venue::VenueOption>& options) {
    QStringList out;
    for (const auto& o : options) out << qs(o.label);
    return out;
}

std::string elapsed_text(const venue::VenueSnapshot& s) {
    if (!s.live_since) return "00:00";
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - *s.live_since).count();
    return fmt::format("{:02}:{:02}", seconds / 60, seconds % 60);
}

std::string state_text(VenueState state, bool english) {
    switch (state) {
        case VenueState::Idle: return english ? "Ready" : "准备就绪";
        case VenueState::Connecting: return english ? "Connecting…" : "正在连接…";
        case VenueState::Live: return english ? "Interpreting" : "会场口译中";
        case VenueState::LivePartial: return english ? "Interpreting, some outputs failed" : "会场口译中，部分输出失败";
        case VenueState::Stopped: return english ? "Stopped" : "已停止";
        case VenueState::Failed: return english ? "Failed to start" : "会场口译失败";
    }
    return {};
}

// The window's venue state is the runner's, value for value.
static_assert(static_cast<int>(ui::VenueState::VenueConnecting) == static_cast<int>(venue::VenueState::Connecting));
static_assert(static_cast<int>(ui::VenueState::VenueLivePartial) == static_cast<int>(venue::VenueState::LivePartial));
static_assert(static_cast<int>(ui::VenueState::VenueFailed) == static_cast<int>(venue::VenueState::Failed));

// The run's state, texts and level as the venue panel shows them; its captions go row by row.
void write_run_state(const ui::MainWindow& w, const venue::VenueRunner& c) {
    const auto s = c.snapshot();
    const bool english = w.navigation().english_ui();
    const bool live = venue::is_live(s.state);
    ui::VenueRunShown run;
    run.state = static_cast<ui::VenueState>(s.state);
    run.live = live;
    run.elapsed_text = qs(elapsed_text(s));
    run.mic_level = live ? s.mic_level : 0.0;
    run.error_text = qs(venue::error_line_text(s, english));
    run.session_title = qs(state_text(s.state, english));
    run.status_message = qs(s.status_message(english));
    // A failed run's error stays shown while "Start again" takes the next run.
    run.own_key_start_ready = !live && w.account_controller().is_signed_in();
    run.key_ready = c.key_ready();
    w.venue_controller().show_run(run);
}

// The clock and the level, which move without a word from the run.
void write_run_clock(const ui::MainWindow& w, const venue::VenueRunner& c) {
    const auto s = c.snapshot();
    w.venue_controller().show_run_clock(qs(elapsed_text(s)), venue::is_live(s.state) ? s.mic_level : 0.0);
}

}  // namespace

VenueInstall::VenueInstall() = default;
VenueInstall::VenueInstall(VenueInstall&&) noexcept = default;
VenueInstall& VenueInstall::operator=(VenueInstall&&) noexcept = default;
VenueInstall::~VenueInstall() = default;

void write_venue_window(const ui::MainWindow& w, const venue::VenueRunner& c) {
    const bool english = w.navigation().english_ui();
    const VenueSettings v = c.venue_settings();
    const venue::VenueDevices d = c.devices();
    const auto options = [&](VenueField f) { return venue::field_options(f, v, d, english); };
    const auto row = [&](VenueField f, const std::vector<venue::VenueOption>& list) {
        return venue::option_row(list, venue::current_code(f, v));
    };

    ui::VenueChoicesShown shown;
    shown.service_provider = actions::service_of(v.provider);
    const auto inputs = options(VenueField::Input);
    const int input_row = row(VenueField::Input, inputs);
    shown.input = {labels(inputs), input_row};
    shown.input_label = input_row >= 0 ? qs(inputs[static_cast<std::size_t>(input_row)].label) : QString();
    // A chosen device that went away is listed as disconnected, and is not ready.
    shown.input_ready = input_row >= 0 && venue::input_listed(v.input, d);
    const auto outputs = options(VenueField::Output);
    const int output_row = row(VenueField::Output, outputs);
    shown.output = {labels(outputs), output_row};
    shown.output_label = output_row >= 0 ? qs(outputs[static_cast<std::size_t>(output_row)].label) : QString();
    shown.output_ready = venue::resolve_output_key(v.output, d).has_value();

    // The speech languages: every service's run speaks the input language chosen here.
    const auto sources = options(VenueField::SourceLanguage);
    shown.source_language = {labels(sources), row(VenueField::SourceLanguage, sources)};
    const auto targets = options(VenueField::TargetLanguage);
    shown.target_language = {labels(targets), row(VenueField::TargetLanguage, targets)};
    const auto voices = c.voice_options(english);
    shown.voice = {labels(voices), row(VenueField::Voice, voices)};

    // The additional outputs, one row each.
    shown.several_outputs = v.multi_output && !v.additional_outputs.empty();
    const auto speakers = venue::additional_output_devices(d);
    for (const auto& o : v.additional_outputs) {
        shown.output_rows.push_back(
            {labels(speakers), venue::option_row(speakers, o.output), venue::option_row(targets, o.target_language)});
    }
    if (const auto shared = venue::shared_speaker(v, d)) shown.shared_speaker_text = qs(venue::shared_speaker_text(*shared, english));
    shown.routes_ready = !voices.empty();
    w.venue_controller().show_choices(shown);
    write_run_state(w, c);
}

// The runner's changes come from its own threads as one post per turn; a run's level and
// clock, which change without a word, are read every 150 ms while it goes on. Its captions come
// as their own posts, one per caption (install_venue).
class VenueStatus {
public:
    struct Changes {
        std::atomic<std::uint64_t> count{1};
        std::atomic<bool> posted{false};
    };

    explicit VenueStatus(std::shared_ptr<Changes> changes) : changes_(std::move(changes)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { refresh(); });
        timer_.setInterval(kStatusPeriodMs);
    }

    // Any thread: the next turn of the UI thread brings the change to the window.
    static void changed(const std::shared_ptr<Changes>& changes, const std::weak_ptr<VenueStatus>& status) {
        changes->count.fetch_add(1);
        if (changes->posted.exchange(true)) return;
        (void)ui::post_to_ui([changes, status] {
            changes->posted = false;
            if (auto s = status.lock()) s->refresh();
        });
    }

    void attach(const ui::MainWindow& window, std::weak_ptr<venue::VenueRunner> runner,
                archive::SharedHistory history) {
        window_ = window.as_weak();
        history_ = std::move(history);
        runner_ = std::move(runner);
        // What the venue panel shows of the window's own states; the voice pickers' lists and the
        // library's saved voices change with the saved voices and whether they can speak, which
        // decide the venue's voice list too.
        window_inputs_ = std::make_unique<ui::StateWatch>(
            window,
            std::initializer_list<State>{State::signed_in, State::english_ui, State::access_mode,
                                         State::provider_flags, State::workspace_id_text,
                                         State::session_stopped_visible, State::qwen_voice_options,
                                         State::doubao_voice_options, State::voice_library_revision},
            ui::StateWatch::Delivery::NextTurn, [this] {
                // The panel's texts follow them: the whole venue is written again.
                changes_->count.fetch_add(1);
                refresh();
            });
    }

    bool polling() const { return timer_.isActive(); }

    void refresh() {
        auto w = window_.upgrade();
        auto c = runner_.lock();
        if (!w || !c) return;
        const auto now = changes_->count.load();
        if (now != seen_) {
            seen_ = now;
            write_venue_window(*w, *c);
        } else {
            write_run_clock(*w, *c);
        }
        settle_failure(*w, *c);
        // The session view closes when the run stops or fails; its record, closed by then, joins
        // the session lists as a meeting's does at its stop.
        const bool live = c->live();
        if (was_live_ && !live) {
            w->venue_controller().show_session_closed();
            if (history_) {
                auto guard = archive::lock_history(*history_);
                actions::refresh_archive_list(*w, *guard);
            }
        }
        was_live_ = live;
        // Once a run is over, its record (closed by then) is offered for export and the history,
        // once per run: a closed offer stays closed.
        const std::uint64_t run = c->snapshot().run;
        if (!live && run != 0 && run != offered_run_) {
            offered_run_ = run;
            w->venue_controller().show_record_offered(c->listed_record().has_value());
        }
        if (!live) {
            timer_.stop();
        } else if (!timer_.isActive()) {
            timer_.start();
        }
    }

private:
    // A failed run raises the translation-stopped notice once; once the user has closed it the
    // run is over and the venue says so, as a failed meeting translation does.
    static void settle_failure(const ui::MainWindow& w, venue::VenueRunner& c) {
        const auto s = c.snapshot();
        if (s.state != VenueState::Failed) return;
        const std::string key = fmt::format("venue:{}", s.run);
        if (!w.session_controller().failure_shown(qs(key))) {
            // Told by the failure's code, whatever its words; the log keeps the line when it has none.
            const bool wordless = s.failure.code == ErrorCode::None && s.failure.message.empty();
            const std::string words =
                providers::translate::redact_secrets(wordless ? venue::error_line_text(s) : s.failure.message);
            actions::show_session_error(w, key, app::CodedFailure{{}, s.failure.code, words},
                                         actions::FailedSession::Venue);
            return;
        }
        if (w.session_controller().stopped_dialog_shown()) return;
        c.acknowledge_failure(s.run);
        write_run_state(w, c);
    }

    std::shared_ptr<Changes> changes_;
    ui::MainWindowWeak window_;
    std::weak_ptr<venue::VenueRunner> runner_;
    archive::SharedHistory history_;  // may be empty: no archive
    std::uint64_t seen_ = 0;
    bool was_live_ = false;
    std::uint64_t offered_run_ = 0;
    QTimer timer_;
    std::unique_ptr<ui::StateWatch> window_inputs_;
};

Result<VenueInstall, Error> install_venue(const ui::MainWindow& window, venue::VenueDeps deps) {
    auto changes = std::make_shared<VenueStatus::Changes>();
    auto status = std::make_shared<VenueStatus>(changes);
    deps.changed = [changes, weak = std::weak_ptr(status)] { VenueStatus::changed(changes, weak); };
    // Each caption's change of the rows reaches the window's list as it is, in the order it came.
    deps.captions = [weak = window.as_weak()](engine::chat::RowChanges rows, std::uint64_t run) {
        auto changes = std::make_shared<ui::CaptionChanges>(window_caption_changes(rows, run));
        (void)ui::post_to_ui([weak, changes] {
            if (auto w = weak.upgrade()) w->venue_controller().apply_captions(*changes);
        });
    };
    archive::SharedHistory history = deps.history;
    auto created = venue::VenueRunner::create(std::move(deps));
    if (!created) return Err(std::move(created).error());
    VenueInstall install;
    install.runner = std::move(created).value();
    write_venue_window(window, *install.runner);
    status->attach(window, install.runner, std::move(history));
    status->refresh();
    install.status = std::move(status);
    return install;
}

bool venue_status_polling(const VenueInstall& install) {
    return install.status && install.status->polling();
}

VenueInstall start_venue(const ui::MainWindow& window, VenueProgramParts parts) {
    venue::VenueDeps deps;
    deps.settings = std::move(parts.settings);
    deps.save = std::move(parts.save);
    deps.history = std::move(parts.history);
    deps.keys = std::move(parts.keys);
    deps.personal_mode = std::move(parts.personal_mode);
    deps.account = parts.account;
    deps.buffering_ms = parts.buffering_ms;
    if (parts.account) {
        deps.service_route = venue::service_route_choice([link = std::weak_ptr<AccountLink>(parts.account)] {
            auto l = link.lock();
            return l ? l->client() : std::nullopt;
        }, parts.account->rtc_access());
    }
    // The meeting's admission rules: signed in, a price and a balance for the service, or an own key.
    deps.admission = [account = parts.account](bool personal, api::ProviderKind provider, bool key_present) {
        const auto snapshot = account ? account->snapshot() : std::nullopt;
        return account::admission_decision(snapshot ? &snapshot->profile : nullptr, personal, key_present, provider);
    };
    auto installed = install_venue(window, std::move(deps));
    if (!installed) {
        log::err("VOKARI_VENUE " + installed.error().message);
        window.venue_controller().show_error(qs(installed.error().message));
        return {};
    }
    VenueInstall install = std::move(installed).value();
    // A device plugged in or taken away shows on the venue page as it does on the meeting's.
    if (parts.watch_devices) {
        install.device_watch = parts.watch_devices([runner = std::weak_ptr(install.runner)] {
            if (auto c = runner.lock()) c->refresh_catalog();
        });
    }
    return install;
}

void venue_mode_changed(const ui::MainWindow& w, const std::shared_ptr<venue::VenueRunner>& c, ui::SessionMode mode) {
    // A failed meeting translation belongs to the mode left or re-entered: the header no longer says it failed.
    if (!w.session_controller().is_running() && w.session_controller().phase() == ui::SessionPhase::Failed) {
        ui::show_session_phase(w, ui::SessionPhase::Idle);
    }
    if (!c) return;
    if (mode == ui::SessionMode::Meeting) c->stop();
    const auto s = c->snapshot();
    w.venue_controller().show_run_state(static_cast<ui::VenueState>(s.state), venue::is_live(s.state));
}

void finish_venue_on_exit(const std::shared_ptr<venue::VenueRunner>& c) {
    if (!c) return;
    if (auto finished = c->finish_on_exit(); !finished) {
        log::err("VOKARI_ARCHIVE venue finish on exit failed: " + finished.error().message);
    }
}

VenueRecordExport export_venue_record(const venue::VenueRunner& runner, const std::filesystem::path& folder) {
    if (auto saved = runner.save_record(); !saved) {
        return {std::nullopt, ui::SaidText("保存会场记录失败：{0}", "Could not save venue history: {0}", {qs(saved.error().message)})};
    }
    auto written = runner.export_record(folder);
    if (!written) {
        return {std::nullopt, ui::SaidText([error = written.error().message](bool english) {
                    return qs((english ? "Export failed: " : "导出失败：") +
                              runtime_text::translate_runtime_text(error, english));
                })};
    }
    return {std::move(written).value(), ui::SaidText("", "")};
}

void register_venue_handlers(const ui::MainWindow& window, std::shared_ptr<venue::VenueRunner> runner,
                             std::filesystem::path downloads_dir) {
    const ui::MainWindowWeak weak = window.as_weak();
    // Runs `body` with the window and the runner, then rewrites the venue properties.
    const auto with = [weak, runner](auto body) {
        return [weak, runner, body](auto... args) {
            auto w = weak.upgrade();
            if (!w || !runner) return;
            body(*w, *runner, args...);
            write_venue_window(*w, *runner);
        };
    };
    using W = const ui::MainWindow&;
    using C = venue::VenueRunner&;
    QObject* receiver = ui::handler_receiver(window, ui::HandlerGroup::Venue);
    // The routing panel's output edits and the catalogue's refresh come from the window's venue
    // controller.
    const ui::VenueController* screens = &window.venue_controller();
    QObject::connect(screens, &ui::VenueController::venue_output_add_requested, receiver,
                     with([](W, C c) { c.edit_outputs(OutputEdit::Add, 0, 0, 0); }));
    QObject::connect(screens, &ui::VenueController::venue_multi_output_requested, receiver,
                     with([](W, C c, bool on) { c.edit_outputs(OutputEdit::SetMultiOutput, on ? 1 : 0, 0, 0); }));
    QObject::connect(screens, &ui::VenueController::venue_output_remove_requested, receiver,
                     with([](W, C c, int output) { c.edit_outputs(OutputEdit::Remove, output, 0, 0); }));
    QObject::connect(screens, &ui::VenueController::venue_catalog_refresh_requested, receiver,
                     with([](W, C c) { c.refresh_catalog(); }));
    QObject::connect(screens, &ui::VenueController::venue_output_choice_requested, receiver,
                     with([](W, C c, int output, ui::VenueField field, int choice) {
                         c.edit_outputs(OutputEdit::SetChoice, output, static_cast<int>(venue_field(field)), choice);
                     }));
    // The venue's choices in the shared pickers, each named by its field, its swap chip and its
    // device check.
    QObject::connect(screens, &ui::VenueController::venue_setting_requested, receiver,
                     with([](W w, C c, ui::VenueField field, int value) {
                         c.save_setting(static_cast<int>(venue_field(field)), value, w.navigation().english_ui());
                     }));
    QObject::connect(screens, &ui::VenueController::venue_language_swap_requested, receiver,
                     with([](W w, C c) { c.swap_languages(w.navigation().english_ui()); }));
    QObject::connect(screens, &ui::VenueController::venue_devices_check_requested, receiver,
                     with([](W, C c) { c.check_devices(); }));
    // The venue's start and stop come from the window's venue controller, as the session
    // controller decided them.
    QObject::connect(screens, &ui::VenueController::venue_start_requested, receiver,
                     with([](W w, C c) {
        if (w.session_controller().is_running()) {
            ui::say(w, ui::SaidLine::VenueError, ui::SaidText("请先停止会议翻译", "Stop the meeting translation first"));
            return;
        }
        const auto refused = c.start(w.navigation().english_ui());
        if (!refused) {
            const VenueSettings v = c.venue_settings();
            // The captions' language badges: the hall's language and output 1's.
            w.venue_controller().show_session_opened(qs(v.source_language), qs(v.target_language));
            return;
        }
        w.venue_controller().show_error(qs(venue::refusal_text(*refused, c.snapshot(), w.navigation().english_ui())));
        w.venue_controller().show_top_up_offered(refused->admission == account::Admission::InsufficientBalance);
        if (refused->admission == account::Admission::SignIn) {
            w.account_controller().ask_for_sign_in();
        }
    }));
    QObject::connect(screens, &ui::VenueController::venue_stop_requested, receiver,
                     venue_stop_step(weak, runner));
    // What the page offers after a run: its record exported, opened in the history or put away,
    // and the top-up after a start the balance refused.
    QObject::connect(screens, &ui::VenueController::venue_record_export_requested, receiver,
                     [weak, runner, folder = std::move(downloads_dir)] {
                         auto w = weak.upgrade();
                         if (!w || !runner) return;
                         const auto exported =
                             export_venue_record(*runner, folder.empty() ? app_paths::downloads_dir() : folder);
                         if (!exported.written) {
                             ui::say(*w, ui::SaidLine::VenueRecordError, exported.failure);
                             return;
                         }
                         ui::say(*w, ui::SaidLine::VenueRecordError, exported.failure);
                         ui::show_toast(*w, ui::SaidText("已导出：{0}", "Exported: {0}", {qs(exported.written->string())}),
                                        std::chrono::milliseconds(2000));
                     });
    QObject::connect(screens, &ui::VenueController::venue_history_requested, receiver, [weak, runner] {
        auto w = weak.upgrade();
        if (!w || !runner) return;
        if (const auto record = runner->listed_record()) w->history_controller().open_session(qs(*record));
        w->session_controller().choose_mode(ui::SessionMode::Archive);
    });
    QObject::connect(screens, &ui::VenueController::venue_session_close_requested, receiver, [weak, runner] {
        auto w = weak.upgrade();
        if (!w || !runner || runner->live()) return;
        w->venue_controller().show_session_closed();
        w->venue_controller().show_record_offered(false);
    });
    QObject::connect(screens, &ui::VenueController::venue_recharge_requested, receiver, [weak] {
        auto w = weak.upgrade();
        if (!w) return;
        if (w->account_controller().is_signed_in()) {
            w->account_controller().open_recharge();
        } else {
            w->account_controller().ask_for_sign_in();
        }
    });
}

std::function<void()> venue_stop_step(const ui::MainWindowWeak& window, std::shared_ptr<venue::VenueRunner> runner) {
    return [window, runner = std::move(runner)] {
        auto w = window.upgrade();
        if (!w || !runner) return;
        runner->stop();
        write_venue_window(*w, *runner);
    };
}

}  // namespace vokari::wiring
