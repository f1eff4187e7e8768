#pragma once
// Start-up's part for the user's own voices: the labels of the selected saved voices on the
// window, and the controllers of the voice pages (creation, reference clip, library) with the
// 100 ms timer that follows their workers while a page is shown or a job runs. The pages bind to the records kept here.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "settings/settings.hpp"
#include "voices/creation_flow.hpp"
#include "voices/reference_audio.hpp"
#include "voices/voice_library.hpp"
#include "vokari/engine/services.hpp"
#include "vokari/providers/provider.hpp"
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/state_watch.hpp"

// Qt last: its "emit" keyword would break the engine's headers.
#include <QTimer>

namespace vokari::wiring {

struct VoiceWiringDeps {
    SharedSettings settings;
    std::shared_ptr<engine::Shared<providers::ProviderKeys>> keys;
    // The saved microphone choice a reference recording uses, or none.
    std::function<std::optional<MicChoice>()> microphone;
    // Where the voice records are saved (empty: settings.toml) and how the cloning services are
    // reached.
    voices::SaveSettings save;
    voices::TransportOptions transport;
};

// The training page's result for a queried slot's state: 2 ready, 3 training, 4 failed, 5 empty.
int doubao_creation_result(DoubaoVoiceState state);

// What start-up keeps until the window closes.
class VoiceWiring {
public:
    VoiceWiring(const ui::MainWindow& window, VoiceWiringDeps deps);
    VoiceWiring(const VoiceWiring&) = delete;
    VoiceWiring& operator=(const VoiceWiring&) = delete;

    voices::VoiceCreationController& creation() { return *creation_; }
    voices::VoiceReferenceController& reference() { return *reference_; }
    voices::VoiceLibraryController& library() { return *library_; }
    voices::VoiceCreationPage& creation_page() { return creation_page_; }
    voices::ReferencePage& reference_page() { return reference_page_; }
    voices::VoiceLibraryPage& library_page() { return library_page_; }

    // Reads the window's open flags into the page records, and shows the records through the
    // window's voices controller.
    void take_window_state(const ui::MainWindow& w);
    void publish(const ui::MainWindow& w);
    // Starts the status query of one Doubao slot on a worker; the voice timer takes its result
    // (into the saved voices, the training page's result and, when the library asked, its notes).
    // The training page's own query reports its refusals and failures on the training page.
    void query_slot(bool postpaid, const std::string& slot_text, bool for_library = true);
    // The library closed: a running query's result updates the saved voices but no longer the
    // library's notes.
    void forget_library_query();
    struct SlotQuery;
    // Whether the pages' timer runs.
    bool following_pages() const { return timer_.isActive(); }

private:
    void tick();
    void take_query_result();
    bool pages_live() const;
    // Runs the 100 ms timer only while pages_live().
    void follow_pages();

    ui::MainWindowWeak window_;
    VoiceWiringDeps deps_;
    voices::VoiceCreationPage creation_page_;
    voices::ReferencePage reference_page_;
    voices::VoiceLibraryPage library_page_;
    std::unique_ptr<voices::VoiceReferenceController> reference_;
    std::unique_ptr<voices::VoiceLibraryController> library_;
    std::unique_ptr<voices::VoiceCreationController> creation_;
    std::shared_ptr<SlotQuery> query_;
    // A save's outcome that arrives after the wiring is gone finds this expired.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    QTimer timer_;
    std::unique_ptr<ui::StateWatch> watch_;
};

// Shows the saved voices and starts the voice timer. UI thread, before the event loop.
std::unique_ptr<VoiceWiring> wire_voices(const ui::MainWindow& window, VoiceWiringDeps deps);

}  // namespace vokari::wiring
