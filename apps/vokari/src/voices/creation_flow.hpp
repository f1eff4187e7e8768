#pragma once
// The voice creation flow behind the creation page: the form per service, the submit checks,
// the receipt written before anything is uploaded, the creation job on its own thread and the
// 100 ms poll that records the result. The page's values live in a plain record that the window
// binds; the controller never touches the window itself.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "settings/settings.hpp"
#include "settings/settings_save.hpp"
#include "voices/enrollment_step.hpp"
#include "voices/voice_scope.hpp"
#include "vokari/providers/provider.hpp"

namespace vokari::voices {

inline constexpr std::string_view kChinesePreview = "大家好，这是我的声音试听。希望交流更加自然顺畅。";
inline constexpr std::string_view kEnglishPreview = "Hello, this is a preview of my new voice.";

// Page status codes (voice_creation_step) beyond those of the enrollment step.
inline constexpr std::uint32_t kCodeNoKey = 1;
inline constexpr std::uint32_t kCodeFormRefused = 2;
inline constexpr std::uint32_t kCodeNoReference = 3;
inline constexpr std::uint32_t kCodeUnsaved = 4;
inline constexpr std::uint32_t kCodeTraining = 6;
inline constexpr std::uint32_t kCodeReceiptNotSaved = 11;
inline constexpr std::uint32_t kCodeAccountChanged = 12;
inline constexpr std::uint32_t kCodeDisplayName = 13;
inline constexpr std::uint32_t kCodeQwenPrefix = 14;
inline constexpr std::uint32_t kCodeDoubaoSlot = 15;
inline constexpr std::uint32_t kCodeReferenceText = 16;
inline constexpr std::uint32_t kCodePreviewText = 17;
inline constexpr std::uint32_t kCodeWorkspace = 18;

struct VoiceCreationForm {
    std::string display_name;
    std::string name = "VokariVoice01";
    std::string reference_text;
    std::string preview_text = std::string(kChinesePreview);
    // The user wrote the preview: it is kept when the reference's language changes, whatever it says.
    bool preview_typed = false;
    bool english = false;
    bool prepaid_slot = true;
    bool retrain_confirmed = false;
    bool operator==(const VoiceCreationForm&) const = default;
};

// The creation page's state as the window shows it.
struct VoiceCreationPage {
    bool open = false;             // the page is shown
    bool provider_doubao = false;  // the voice pages show Doubao
    bool session_active = false;
    bool qwen_workspace_valid = true;  // the Qwen workspace field holds a usable id
    VoiceCreationForm form;
    bool busy = false;
    std::uint32_t step = 0;
    std::string status;
    int result = 0;  // 0 none, 2 ready, 3 training, 4 training failed, 5 slot empty
};

// What the reference step offers the creation flow.
struct ReferenceTakeInfo {
    bool active = false;
    bool for_doubao = false;
    bool has_clip = false;
    std::uint64_t generation = 0;
    std::uint64_t serial = 0;
    std::string script_text;
    bool script_english = false;
};
struct ReferenceSource {
    std::function<ReferenceTakeInfo()> info = [] { return ReferenceTakeInfo{}; };
    // The clip prepared for that service, when one is ready and nothing else runs on it.
    std::function<std::shared_ptr<const std::vector<std::uint8_t>>(bool for_doubao)> take = [](bool) {
        return std::shared_ptr<const std::vector<std::uint8_t>>();
    };
};

// The voice records' save: committed in memory at once, written later (see SettingsSave).
using SaveSettings = settings::SettingsSave;
SaveSettings default_settings_saver();
// Runs when a committed voice change could not be written, once its fields went back.
using SaveFailed = std::function<void()>;
// Runs when a committed voice change is on disk, at once or later.
using SaveWritten = std::function<void()>;

// What recording a finished creation needs.
struct CreationCompletion {
    CreationResult result;
    CreationTarget target;
    std::string attempt_id;
    bool account_unchanged = true;
};

// Records the completion in its receipt (and the voice in the saved voices) and hands it to the
// save; a write known to have failed at return is an error, one that fails later puts the records
// back and runs `failed`. A completion without its receipt fails with ReceiptMissing, one whose
// result is not its target's with a Receipt...Mismatch code, a failed write with SettingsWrite.
Status check_receipt(const SharedSettings& settings, const CreationCompletion& completion, const SaveSettings& save,
                     SaveFailed failed = {});

// (result state, status code) shown for a receipt's outcome.
std::pair<int, std::uint32_t> outcome_display(const CreationOutcome& outcome, bool account_changed = false);

class VoiceCreationController {
public:
    struct Deps {
        SharedSettings settings;
        std::function<providers::ProviderKeys()> keys;
        SaveSettings save = default_settings_saver();
        ReferenceSource reference;
        TransportOptions transport;
        // Runs after a creation was recorded (the voice library rebuilds).
        std::function<void()> library_changed = [] {};
    };
    explicit VoiceCreationController(Deps deps);
    ~VoiceCreationController();
    VoiceCreationController(const VoiceCreationController&) = delete;
    VoiceCreationController& operator=(const VoiceCreationController&) = delete;

    void open_form(VoiceCreationPage& page);        // create_voice
    void preview_new_voice(VoiceCreationPage& page);
    void train_voice(VoiceCreationPage& page);      // submit, or retry storing an unsaved result
    // The 100 ms tick; `page` is null when the window is gone (the result is still recorded).
    void poll(VoiceCreationPage* page);

    bool running() const;

    struct Running;

private:
    void show_form_state(VoiceCreationPage& page, const Settings& s, const providers::ProviderKeys& keys) const;
    void start_job(VoiceCreationPage& page, CreationTarget target, std::string attempt_id, EnrollmentJob job);
    void retry_unsaved(VoiceCreationPage& page);
    // Records a finished creation; a write that fails later keeps it for another try.
    Status record(VoiceCreationPage* page, CreationCompletion completion, const std::string& api_key);

    Deps deps_;
    // Each service keeps its own form, and the reference clip it last took in.
    struct ServiceForm {
        VoiceCreationForm form;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> reference_seen;
    };
    ServiceForm& form_of(bool doubao) { return doubao ? doubao_form_ : qwen_form_; }
    bool form_saved_ = false;
    bool form_for_doubao_ = false;
    ServiceForm qwen_form_;
    ServiceForm doubao_form_;
    std::unique_ptr<Running> running_;
    std::optional<CreationCompletion> unsaved_;
    std::string unsaved_key_;  // the key the unsaved result's job used
    bool receipt_pending_ = false;  // a receipt's write runs; its job starts once it is written
    // Outcomes posted later find the controller gone once this is.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace vokari::voices
