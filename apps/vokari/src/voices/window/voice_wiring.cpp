/*
 * Joins the three voice controllers (reference audio, saved-voice library, voice creation) to the
 * window through one page record for each. A tick copies the window's state into the records,
 * polls the controllers, collects a finished Doubao slot query and publishes the records back.
 * Ticks come from a timer while a page or job is live, and from a state watch otherwise. A slot
 * query runs on its own detached thread and shares a small locked record with the window's side,
 * which alone touches the pages.
 */
#include "voices/window/voice_wiring.hpp"

#include "shell/qt_text.hpp"
#include "voices/window/voice_picker.hpp"
#include "voices/voice_texts.hpp"

#include <algorithm>
#include <mutex>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include "vokari/core/guarded_thread.hpp"
#include "vokari/core/log.hpp"
#include "vokari/providers/enrollment/doubao_enrollment.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/service_keys_controller.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/voices_controller.hpp"

namespace vokari::wiring {

// The window states this file follows, by their typed names.
using State = ui::WatchedState;

namespace {

// The saved voices changed (or their language): the window's voice lists take them at once.
void show_labels(const ui::MainWindowWeak& weak, const SharedSettings& settings) {
    // The temporary from lock() lives until the end of the statement, so the settings stay locked
    // while the picker is refreshed. A window that is gone is skipped.
    if (auto w = weak.upgrade()) refresh_voice_picker(*w, *settings->lock());
}

}  // namespace

// Gives the number that publish casts to the training page's result: a slot in Training gives 3,
// while Ready and Active both give 2. The switch has no default, so a compiler can warn of a new
// state left out; a value outside the cases gives 0.
int doubao_creation_result(DoubaoVoiceState state) {
    switch (state) {
        case DoubaoVoiceState::NotFound: return 5;
        case DoubaoVoiceState::Training: return 3;
        case DoubaoVoiceState::Failed: return 4;
        case DoubaoVoiceState::Ready:
        case DoubaoVoiceState::Active: return 2;
    }
    return 0;
}

VoiceWiring::VoiceWiring(const ui::MainWindow& window, VoiceWiringDeps deps)
    : window_(window.as_weak()), deps_(std::move(deps)) {
    // Filled in before the controllers are built, because they and the slot query all take copies
    // of this saver.
    if (!deps_.save) deps_.save = voices::default_settings_saver();
    // Captures the shared key store rather than `this`, and reads it at each call, so a key
    // changed later is seen. Without a store it yields empty keys.
    auto keys = [shared = deps_.keys] { return shared ? shared->get() : providers::ProviderKeys{}; };
    // Built before the creation controller, whose callbacks below hold a plain pointer to it.
    // Replacing or destroying it while creation may still ask for the clip would leave that
    // pointer dangling.
    reference_ = std::make_unique<voices::VoiceReferenceController>(voices::VoiceReferenceController::Deps{
        deps_.microphone ? deps_.microphone : [] { return std::optional<MicChoice>(); },
        [settings = deps_.settings] { return settings->lock()->listen_output; },
        nullptr});
    library_ = std::make_unique<voices::VoiceLibraryController>(voices::VoiceLibraryController::Deps{
        deps_.settings, keys, deps_.save,
        [weak = window_, settings = deps_.settings](const voices::SavedVoiceLabels&) {
            show_labels(weak, settings);
        }});
    voices::VoiceCreationController::Deps creation;
    creation.settings = deps_.settings;
    creation.keys = keys;
    creation.save = deps_.save;
    creation.transport = deps_.transport;
    creation.reference.info = [r = reference_.get()] { return r->info(); };
    creation.reference.take = [r = reference_.get()](bool for_doubao) { return r->take(for_doubao); };
    creation.library_changed = [this] {
        // What an earlier query said of a slot ("not created") is stale once a creation recorded
        // its voice: the rows now say it.
        if (!library_page_.query_running) library_page_.query_state = 0;
        library_->build(library_page_);
    };
    creation_ = std::make_unique<voices::VoiceCreationController>(std::move(creation));

    library_page_.english = window.navigation().english_ui();
    show_labels(window_, deps_.settings);
    // The timer is only connected here; follow_pages starts it when there is something to follow.
    // As a member, it cannot fire into a destroyed wiring.
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    // The pages are followed while one is shown or a job runs; at rest a change of what they show
    // wakes them.
    watch_ = std::make_unique<ui::StateWatch>(
        window,
        std::initializer_list<State>{State::voice_library_open, State::voice_training_open,
                                     State::reference_reading_active, State::english_ui,
                                     State::session_active},
        ui::StateWatch::Delivery::NextTurn, [this] { tick(); });
    // The first tick fills the window's pages from the records without waiting for an event.
    tick();
}

// Tells whether polling is needed. Jobs count as well as open pages, so a query or a creation is
// still collected after its page was closed.
bool VoiceWiring::pages_live() const {
    const auto& ref = reference_page_;
    return library_page_.open || creation_page_.open || ref.step_shown || ref.job_pending || ref.recording ||
           ref.previewing || creation_->running() || query_ != nullptr;
}

void VoiceWiring::follow_pages() {
    // The timer ticks every 100 ms, about ten times a second. It is started only when idle,
    // because starting a running QTimer restarts its interval, and frequent publishing could then
    // keep putting the tick off.
    if (!pages_live()) timer_.stop();
    else if (!timer_.isActive()) timer_.start(100);
}

// Copies the window into the records and must run before publish, which writes the same form
// fields back: stale records would overwrite what the user has just typed.
void VoiceWiring::take_window_state(const ui::MainWindow& w) {
    const bool english = w.navigation().english_ui();
    library_page_.english = english;
    reference_page_.english = english;
    creation_page_.session_active = reference_page_.session_active = library_page_.session_active =
        w.session_controller().is_running();
    creation_page_.open = w.voices_controller().training_open();
    // A save still being written holds an id that was valid when it was taken.
    const ui::WorkspaceSaveState workspace = w.service_keys().workspace_save_state();
    creation_page_.qwen_workspace_valid =
        workspace == ui::WorkspaceSaveState::Saved || workspace == ui::WorkspaceSaveState::SavePending;
    library_page_.open = w.voices_controller().library_open();
    reference_page_.step_shown = w.voices_controller().reference_reading_active();
    // The library page's record decides the provider for all three pages; this value is not read
    // from the window.
    creation_page_.provider_doubao = reference_page_.provider_doubao = library_page_.provider_doubao;
    // The forms' fields are the window's while the user types.
    auto& form = creation_page_.form;
    form.display_name = w.voices_controller().typed_display_name().toStdString();
    form.name = w.voices_controller().typed_voice_name().toStdString();
    form.reference_text = w.voices_controller().typed_reference_text().toStdString();
    form.preview_text = w.voices_controller().typed_preview_text().toStdString();
    form.preview_typed = w.voices_controller().preview_typed();
    form.english = w.voices_controller().form_english();
    // The same postpaid switch serves the slot query and the creation form, where it is held
    // inverted.
    form.prepaid_slot = !w.voices_controller().query_postpaid();
    form.retrain_confirmed = w.voices_controller().retrain_confirmed();
}

namespace {

std::vector<ui::VoiceLibraryRow> window_rows(const std::vector<voices::VoiceLibraryRow>& rows) {
    std::vector<ui::VoiceLibraryRow> out;
    out.reserve(rows.size());
    for (const auto& r : rows) {
        out.push_back(ui::VoiceLibraryRow{qs(r.id), qs(r.name), qs(r.detail), r.needs_confirmation, r.usable, r.selected});
    }
    return out;
}

}  // namespace

void VoiceWiring::publish(const ui::MainWindow& w) {
    ui::VoicesController& pages = w.voices_controller();
    const auto& lib = library_page_;
    // The query state is clamped to 0 to 6 before the cast to the note's enum, so 9 would show as
    // 6 and -1 as 0. The creation result below is held to 0 to 5 in the same way.
    pages.show_library({lib.open, lib.provider_doubao, window_rows(lib.rows), lib.has_key,
                        lib.query_running || lib.query_busy, qs(voices::query_message_text(lib.message, lib.english)),
                        static_cast<ui::VoiceLibraryNote>(std::max(0, std::min(lib.query_state, 6)))});
    const auto& ref = reference_page_;
    pages.show_reference_audio({ref.state, ref.job_pending, ref.recording, ref.previewing, ref.has_clip,
                                qs(ref.script_text), qs(ref.file_name), qs(ref.info_text), qs(ref.duration_text),
                                ref.level});
    const auto& c = creation_page_;
    pages.show_training({c.open, c.busy, static_cast<int>(c.step), qs(c.status),
                         static_cast<ui::VoiceCreationResult>(std::max(0, std::min(c.result, 5))),
                         qs(c.form.display_name), qs(c.form.name), qs(c.form.reference_text),
                         qs(c.form.preview_text), c.form.english, c.form.retrain_confirmed, c.form.preview_typed});
    // The records may have just opened a page, started a job or ended one, so each publish decides
    // again whether the timer runs.
    follow_pages();
}

// One status query: the worker fills `result` once.
struct VoiceWiring::SlotQuery {
    // Read and written on the window's side alone, so it needs no lock; the worker touches just
    // the fields below.
    bool for_library = true;
    std::mutex mutex;
    // Set after the worker's event loop has ended, so once it is true `result` will not change
    // again.
    bool done = false;
    // Empty after `done` means the job ended without an answer; otherwise it holds the status or
    // the request's error.
    std::optional<Result<voices::DoubaoVoiceStatus, Error>> result;
};

namespace {

using providers::voice_enrollment::doubao::DoubaoEnrollmentClient;

// The parameters are taken by value so that they live in the coroutine's frame across the wait.
// The shared record stays valid even if the wiring has dropped it meanwhile.
boost::asio::awaitable<void> run_query(std::string key, DoubaoVoiceSlot slot, voices::TransportOptions transport,
                                       std::shared_ptr<VoiceWiring::SlotQuery> q) {
    auto client = DoubaoEnrollmentClient::create(std::move(key), std::move(transport));
    if (!client) {
        std::lock_guard lock(q->mutex);
        q->result = Err(client.error());
        co_return;
    }
    DoubaoVoiceSlot asked = std::move(slot);
    auto status = co_await client->query_voice(std::move(asked));
    // Locked only after the wait, so the window's side is never blocked for the length of the
    // request.
    std::lock_guard lock(q->mutex);
    q->result = std::move(status);
}

}  // namespace

// Starts a status query for one Doubao slot, for the library or the training page. One query runs
// at a time: a second call, or one during a session, returns without a message. Refusals go to the
// page that asked, and no thread is started for them.
void VoiceWiring::query_slot(bool postpaid, const std::string& slot_text, bool for_library) {
    auto& page = library_page_;
    if (query_ || page.session_active) return;
    const auto keys = deps_.keys ? deps_.keys->get() : providers::ProviderKeys{};
    const std::string key = keys.doubao_api_key.value_or("");
    // A key of nothing but blanks counts as missing, for example two spaces and a newline. The key
    // is otherwise passed on as it is.
    const bool no_key = key.find_first_not_of(" \t\r\n") == std::string::npos;
    if (!for_library) {
        // The training page names its slot in its own form: its refusals show there.
        if (creation_->running()) return;
        creation_page_.status.clear();
        // The missing key is reported before the missing slot, so with both absent kCodeNoKey is
        // shown. Zero means neither is missing, and clears the code of an earlier attempt.
        creation_page_.step = no_key ? voices::kCodeNoKey : slot_text.empty() ? voices::kCodeDoubaoSlot : 0;
        if (creation_page_.step != 0) return;
    } else if (no_key) {
        library_->set_message(page, voices::VoiceQueryMessage{voices::VoiceQueryMessage::MissingKey{}});
        return;
    } else if (slot_text.empty()) {
        // A field of spaces names no slot: the key is there, the slot is what is missing.
        library_->set_message(page, voices::VoiceQueryMessage{voices::VoiceQueryMessage::Fixed{ErrorCode::VoiceSlotInvalid}});
        return;
    }
    DoubaoVoiceSlot slot;
    if (postpaid) slot.value = DoubaoVoiceSlot::Postpaid{slot_text};
    else slot.value = DoubaoVoiceSlot::Prepaid{slot_text};
    // Shared between the detached worker and the wiring, so whichever finishes first leaves a
    // valid record to the other.
    auto q = std::make_shared<SlotQuery>();
    try {
        std::thread worker = spawn_guarded(
            "vokari-voice-query",
            [q, key, slot, transport = deps_.transport]() mutable {
                boost::asio::io_context io(1);
                auto job = run_query(std::move(key), std::move(slot), std::move(transport), q);
                boost::asio::co_spawn(io, std::move(job), boost::asio::detached);
                // Returns once the coroutine has finished, which is why `done` can be set right
                // after it.
                io.run();
                std::lock_guard lock(q->mutex);
                q->done = true;
            },
            [](const std::string& what) { log::err("vokari-voice-query failed: " + what); });
        worker.detach();
    } catch (const std::system_error&) {
        // The thread could not be started. Neither `query_` nor the busy flags are set yet, so the
        // user can simply try again.
        if (!for_library) creation_page_.status = "无法启动音色查询";
        else library_->set_message(page, voices::VoiceQueryMessage{voices::VoiceQueryMessage::WorkerFailure{true}});
        return;
    }
    q->for_library = for_library;
    query_ = std::move(q);
    if (for_library) {
        page.query_running = true;
        library_->set_message(page, {});
    }
    // Set for both kinds of query, so the training page also shows as busy during a library query.
    creation_page_.busy = true;
}

// Detaches the library page from a running query without stopping it. `query_` stays set, so a new
// query is refused until this one ends; its status is still applied to the saved voices, but its
// code no longer becomes the library's state.
void VoiceWiring::forget_library_query() {
    library_->cancel_voice_query();
    if (query_) query_->for_library = false;
    library_page_.query_running = false;
}

void VoiceWiring::take_query_result() {
    if (!query_) return;
    std::optional<Result<voices::DoubaoVoiceStatus, Error>> result;
    {
        // The lock covers just the check and the move; applying the result and showing it happen
        // without it.
        std::lock_guard lock(query_->mutex);
        if (!query_->done) return;
        result = std::move(query_->result);
    }
    // Read before the reset below drops the record. A library closed and opened again does not
    // count as the one that asked, because closing cleared the flag.
    const bool for_library = query_->for_library && library_page_.open;
    query_.reset();
    auto& page = library_page_;
    page.query_running = false;
    // The query's hold on the training page ends, but a creation still running keeps it busy.
    creation_page_.busy = creation_->running();
    // The outer optional is empty when the job ended without storing anything, for instance by an
    // exception, which asio's detached handler discards.
    if (!result) {
        library_->set_message(page, voices::VoiceQueryMessage{voices::VoiceQueryMessage::WorkerFailure{true}});
        creation_page_.status = "音色查询失败";
        return;
    }
    if (!*result) {
        log::err("VOKARI_VOICE query failed: " + result->error().message);
        library_->set_message(page, voices::query_failure_message(result->error()));
        // The training page says so with its own text for a failed request.
        creation_page_.step = voices::kCodeRequestFailed;
        creation_page_.status.clear();
        creation_page_.result = 0;
        return;
    }
    // The saver may report a failed write later, when this wiring could be gone, so the callback
    // tests a weak copy of `alive_` before it uses `this`.
    const auto applied = voices::apply_doubao_query(deps_.settings, result->value(), deps_.save, [this, alive = std::weak_ptr(alive_)] {
        if (alive.expired()) return;
        // The status could not be written: the saved voices are as before the query.
        library_->set_message(library_page_,
                              voices::VoiceQueryMessage{voices::VoiceQueryMessage::Fixed{ErrorCode::SettingsWrite}});
        creation_page_.status = std::string(voices::kVoiceSaveFailed);
        library_->build(library_page_);
    });
    // The call gives either an error or an int code; returning here is what makes the std::get
    // below valid.
    if (const auto* refused = std::get_if<Error>(&applied)) {
        library_->set_message(page, voices::VoiceQueryMessage{voices::VoiceQueryMessage::Fixed{refused->code}});
        // The training page names a receipt's mismatch by its detail.
        creation_page_.status =
            refused->code == ErrorCode::SettingsWrite ? std::string(voices::kVoiceSaveFailed) : refused->message;
        return;
    }
    // The library's line is the query's own code (1: the slot's voice is saved and usable); the
    // training page reads the slot's state.
    const int code = std::get<int>(applied);
    creation_page_.result = doubao_creation_result(result->value().state);
    if (for_library) {
        page.query_state = code;
        library_->set_message(page, {});
    }
    // Done for either page's query, as the applied status may have changed what the saved voices'
    // rows say.
    library_->build(page);
}

// One round of the pages: window to records, then the controllers' news, then the query's, then
// records to window. Publishing comes last so that one tick shows all of it.
void VoiceWiring::tick() {
    auto w = window_.upgrade();
    if (w) take_window_state(*w);
    // A creation's result is recorded even when the window is gone.
    creation_->poll(w ? &creation_page_ : nullptr);
    if (!w) {
        // With no window there is nothing to show, so the timer runs on just until the creation
        // has finished.
        if (!creation_->running()) timer_.stop();
        return;
    }
    reference_->poll(reference_page_);
    library_->poll(library_page_);
    take_query_result();
    publish(*w);
}

std::unique_ptr<VoiceWiring> wire_voices(const ui::MainWindow& window, VoiceWiringDeps deps) {
    // The constructor already runs a tick, so the pages hold their first state when this returns.
    return std::make_unique<VoiceWiring>(window, std::move(deps));
}

}  // namespace vokari::wiring
