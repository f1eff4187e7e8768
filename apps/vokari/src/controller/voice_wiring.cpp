/*
 * Builds the voice reference, library and creation controllers, connects them to each other and
 * drives them from one 100 ms timer. Each tick copies the window's language, session and open-page
 * state into the page records, then polls the controllers with them. Creation draws its recording
 * from the reference controller and has the library rebuilt when its contents change.
 */
#include "controller/voice_wiring.hpp"

namespace vokari::controller {

namespace {

void show_labels(const ui::MainWindowWeak& weak, const voices::SavedVoiceLabels& labels) {
    if (auto w = weak.upgrade()) {
        w->set_voice_name_text(QString::fromStdString(labels.qwen));
        w->set_voice_unavailable_text(QString::fromStdString(labels.doubao));
    }
}

}  // namespace

VoiceWiring::VoiceWiring(const ui::MainWindow& window, VoiceWiringDeps deps)
    : window_(window.as_weak()), deps_(std::move(deps)) {
    // Shares the key store rather than a snapshot, so each call reads the current keys; with no
    // store it returns empty ones.
    auto keys = [shared = deps_.keys] { return shared ? shared->get() : providers::ProviderKeys{}; };
    reference_ = std::make_unique<voices::VoiceReferenceController>(voices::VoiceReferenceController::Deps{
        [] { return std::optional<std::string>(); },
        [settings = deps_.settings] { return settings->lock()->listen_output; },
        nullptr});
    library_ = std::make_unique<voices::VoiceLibraryController>(voices::VoiceLibraryController::Deps{
        deps_.settings, keys, voices::default_settings_saver(),
        [weak = window_](const voices::SavedVoiceLabels& labels) { show_labels(weak, labels); }});
    voices::VoiceCreationController::Deps creation;
    creation.settings = deps_.settings;
    creation.keys = keys;
    // Creation borrows the reference controller through a plain pointer, so reference_ must be
    // built first and must not be replaced while creation_ can still call it.
    creation.reference.info = [r = reference_.get()] { return r->info(); };
    creation.reference.take = [r = reference_.get()](bool for_doubao) { return r->take(for_doubao); };
    creation.library_changed = [this] { library_->build(library_page_); };
    creation_ = std::make_unique<voices::VoiceCreationController>(std::move(creation));

    // The language is read before the labels are made, so the first texts are right without
    // waiting for a tick.
    library_page_.english = window.get_english_ui();
    show_labels(window_, voices::saved_voice_labels(*deps_.settings->lock(), library_page_.english));
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.start(100);
}

void VoiceWiring::tick() {
    auto w = window_.upgrade();
    if (w) {
        const bool english = w->get_english_ui();
        library_page_.english = english;
        reference_page_.english = english;
        creation_page_.session_active = reference_page_.session_active = library_page_.session_active =
            w->get_session_active();
        creation_page_.open = w->get_voice_training_open();
        library_page_.open = w->get_voice_library_open();
    }
    // A creation's result is recorded even when the window is gone.
    creation_->poll(w ? &creation_page_ : nullptr);
    if (!w) return;
    reference_->poll(reference_page_);
    library_->poll(library_page_);
}

// The callbacks capture the object's address, so it is created on the heap and handed over by
// pointer, never moved.
std::unique_ptr<VoiceWiring> wire_voices(const ui::MainWindow& window, VoiceWiringDeps deps) {
    return std::make_unique<VoiceWiring>(window, std::move(deps));
}

}  // namespace vokari::controller
