/*
 * Connects the window's device and voice controllers to the voice wiring, so that a button press
 * or a window reaction becomes a call on the library, reference or creation controller. Each
 * handler goes through one wrapper that reads the window into the page records, runs the handler's
 * own step and publishes the records back. The steps therefore work on fresh records and need not
 * update the window themselves. Slow work is left running, and its outcome arrives through later
 * ticks of the wiring.
 */
#include "voices/window/voice_handlers.hpp"

#include <filesystem>

#include <QString>

#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/handler_receiver.hpp"
#include "vokari/ui/voices_controller.hpp"

namespace vokari::actions {

namespace {

// UTF-8 bytes, so it is turned into a QString with fromUtf8 where it is shown.
constexpr const char* kVoicesUnavailable = "音色功能暂不可用";

// Runs `body` on the wiring with the window's current flags, then shows the records.
template <typename Body>
auto acting(const ui::MainWindowWeak& weak, wiring::VoiceWiring* voices, Body body) {
    // The lambda takes whatever arguments the signal carries and hands them all on, so a body must
    // accept exactly the signal's arguments after the wiring and the window. It holds the window
    // weakly and does nothing once that is gone, but `voices` is a plain pointer that must still
    // be valid when a signal arrives.
    return [weak, voices, body](auto&&... args) {
        auto w = weak.upgrade();
        if (!w) return;
        if (!voices) {
            w->voices_controller().show_voices_unavailable(QString::fromUtf8(kVoicesUnavailable));
            return;
        }
        // Must come before the body: it copies the session flag, the open flags and the typed
        // fields that the body may test.
        voices->take_window_state(*w);
        body(*voices, *w, args...);
        // Shows what the body changed without waiting for a tick, and starts or stops the polling
        // timer to suit.
        voices->publish(*w);
    };
}

void open_library(wiring::VoiceWiring& v, bool doubao) {
    auto& page = v.library_page();
    v.library().open_voice_library(page, false);
    // The page may still be closed after the call above; its provider is then left as it was.
    if (!page.open || !doubao) return;
    page.provider_doubao = true;
    // The opening ran before the switch to Doubao, so the rows are built again for the new
    // provider.
    v.library().build(page);
}

}  // namespace

void register_voice_handlers(const ui::MainWindow& window, wiring::VoiceWiring* voices) {
    const auto weak = window.as_weak();
    QObject* receiver = ui::handler_receiver(window, ui::HandlerGroup::Voices);
    // A voice field's library, Qwen's or Doubao's, comes from the window's devices controller.
    QObject::connect(&window.devices_controller(), &ui::DevicesController::voice_library_requested, receiver,
                     acting(weak, voices, [](wiring::VoiceWiring& v, const ui::MainWindow&, bool qwen) {
                         // The signal says whether Qwen was asked for, while open_library wants to
                         // know about Doubao, hence the negation.
                         open_library(v, !qwen);
                     }));
    // The voice pages' buttons and the window's reactions come from the window's voices controller.
    const ui::VoicesController* pages = &window.voices_controller();
    // The receiver is the connection's context object, so Qt drops these connections when it is
    // destroyed.
    const auto hear = [pages, receiver](auto signal, auto handler) { QObject::connect(pages, signal, receiver, handler); };
    hear(&ui::VoicesController::saved_voice_use_requested,
         acting(weak, voices, [](wiring::VoiceWiring& v, const ui::MainWindow&, const QString& id, bool confirmed) {
             v.library().use_saved_voice(v.library_page(), id.toStdString(), confirmed);
         }));
    hear(&ui::VoicesController::library_refresh_requested,
         acting(weak, voices, [](wiring::VoiceWiring& v, const ui::MainWindow&) {
             v.library().refresh_voice_library(v.library_page());
         }));
    hear(&ui::VoicesController::voice_query_requested,
         acting(weak, voices, [](wiring::VoiceWiring& v, const ui::MainWindow& w) {
             // Trimming turns a field of spaces into an empty slot, which query_slot answers with
             // a refusal instead of a request.
             v.query_slot(w.voices_controller().query_postpaid(),
                          w.voices_controller().typed_query_slot().trimmed().toStdString());
         }));
    hear(&ui::VoicesController::library_closed,
         acting(weak, voices, [](wiring::VoiceWiring& v, const ui::MainWindow&) { v.forget_library_query(); }));

    hear(&ui::VoicesController::reference_reading_requested,
         acting(weak, voices, [](wiring::VoiceWiring& v, const ui::MainWindow&) {
             v.reference().start_reading(v.reference_page());
         }));
    hear(&ui::VoicesController::reference_clear_requested,
         acting(weak, voices, [](wiring::VoiceWiring& v, const ui::MainWindow& w) {
             v.reference().release(v.reference_page());
             // The page's own Clear keeps the page: a fresh reading. Its closing drops the take only.
             if (w.voices_controller().reference_reading_active()) v.reference().start_reading(v.reference_page());
         }));
    hear(&ui::VoicesController::reference_recording_toggle_requested,
         acting(weak, voices, [](wiring::VoiceWiring& v, const ui::MainWindow&) {
             v.reference().toggle_recording(v.reference_page());
         }));
    hear(&ui::VoicesController::reference_playback_requested,
         acting(weak, voices, [](wiring::VoiceWiring& v, const ui::MainWindow&) {
             v.reference().toggle_preview(v.reference_page());
         }));
    hear(&ui::VoicesController::reference_import_requested,
         acting(weak, voices, [](wiring::VoiceWiring& v, const ui::MainWindow&, const QString& path) {
             // An empty path names no file, so the reference audio stays as it is.
             if (path.isEmpty()) return;
             v.reference().import_file(v.reference_page(), std::filesystem::path(path.toStdString()));
         }));

    hear(&ui::VoicesController::training_form_requested,
         acting(weak, voices, [](wiring::VoiceWiring& v, const ui::MainWindow&) {
             auto& page = v.creation_page();
             // The window may not show the training page yet, and take_window_state has just
             // copied that flag. Setting it here lets the form open and makes publish show the
             // page.
             page.open = true;
             v.creation().open_form(page);
         }));
    hear(&ui::VoicesController::new_voice_preview_requested,
         acting(weak, voices, [](wiring::VoiceWiring& v, const ui::MainWindow&) {
             v.creation().preview_new_voice(v.creation_page());
         }));
    hear(&ui::VoicesController::training_requested, acting(weak, voices, [](wiring::VoiceWiring& v, const ui::MainWindow&) {
             v.creation().train_voice(v.creation_page());
         }));
    hear(&ui::VoicesController::training_status_query_requested,
         acting(weak, voices, [](wiring::VoiceWiring& v, const ui::MainWindow& w) {
             // The final false sends refusals to the training page's status and step rather than
             // to the library's message line. The typed voice name serves as the slot here.
             v.query_slot(w.voices_controller().query_postpaid(),
                          w.voices_controller().typed_voice_name().trimmed().toStdString(), false);
         }));
}

}  // namespace vokari::actions
