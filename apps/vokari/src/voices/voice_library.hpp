#pragma once
// Saved voices in use: the voice library rows, the labels of the selected saved voices, picking
// a saved voice, saving the voice settings, recording a Doubao slot status, and the one rule by
// which a saved Doubao voice may speak (a postpaid slot only after its first-use charge was
// approved). The pages' values live in plain records that the window binds; what they say is
// typed here and worded in voice_texts.hpp.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "settings/settings.hpp"
#include "voices/creation_flow.hpp"
#include "vokari/providers/provider.hpp"

namespace vokari::voices {

struct VoiceLibraryRow {
    std::string detail;
    std::string id;
    std::string name;
    bool needs_confirmation = false;
    bool usable = false;
    bool selected = false;
    bool operator==(const VoiceLibraryRow&) const = default;
};

// The message line of the library page.
struct VoiceQueryMessage {
    struct None {};
    struct WorkerFailure {
        bool not_started = false;  // the query could not be started or its worker ended without an answer
    };
    struct MissingKey {};
    struct Network {
        bool timed_out = false;
    };
    struct Http {
        std::uint16_t status = 0;
        std::optional<std::string> code;
    };
    struct InvalidMetadata {};
    // A refusal of the page's own (a voice choice, a save, a query's result that fits no
    // receipt), worded by its code.
    struct Fixed {
        ErrorCode code = ErrorCode::None;
    };
    std::variant<None, WorkerFailure, MissingKey, Network, Http, InvalidMetadata, Fixed> value;
};
// A failed slot query as the page words it: the key, the network, the service's refusal, its
// answer, or a check of the query's own.
VoiceQueryMessage query_failure_message(const Error& error);

struct VoiceLibraryPage {
    bool open = false;
    bool provider_doubao = false;
    bool session_active = false;
    bool english = false;
    int query_state = 0;
    VoiceQueryMessage message;
    bool query_busy = false;
    bool query_running = false;
    std::vector<VoiceLibraryRow> rows;
    bool has_key = false;
    // The postpaid first-use question.
    std::string postpaid_voice_id;
    std::string postpaid_voice_text;
    bool postpaid_confirm_visible = false;
};

// A selected saved voice: its name, or `gone` when no saved voice has its id; neither when none is
// selected.
struct SavedVoiceLabel {
    std::string name;
    bool gone = false;
    bool operator==(const SavedVoiceLabel&) const = default;
};
struct SavedVoiceLabels {
    SavedVoiceLabel qwen;
    SavedVoiceLabel doubao;
    bool operator==(const SavedVoiceLabels&) const = default;
};
SavedVoiceLabels saved_voice_labels(const Settings& s);

std::vector<VoiceLibraryRow> library_rows(const Settings& s, const providers::ProviderKeys& keys, bool doubao);

// A saved Doubao voice as a session may speak with it: ready for translation, no creation of its
// slot still open (else SavedVoiceNotReady), and, on a postpaid slot, the first-use charge
// approved (else SavedVoiceNeedsApproval); SavedVoiceMissing when there is none of that id.
Result<DoubaoClonedVoice> doubao_clone_for_use(const Settings& s, std::string_view speaker_id);

// Chooses the saved Doubao voice `voice_id`; `approve` records the user's yes to a postpaid slot's
// first-use charge first. Refused as doubao_clone_for_use refuses (SavedVoiceNeedsApproval while
// unapproved), with VoiceChangeDuringSession while a session runs, SettingsWrite when the save
// failed at once. The choice stands in memory at once; a write that fails later puts it back and
// runs `failed`, one that lands runs `written`.
Status choose_saved_doubao_voice(const SharedSettings& settings, std::string_view voice_id, bool approve,
                                 bool session_active, const SaveSettings& save, SaveFailed failed = {},
                                 SaveWritten written = {});

// The save_voice_settings rule for a saved Qwen voice; refused with VoiceChangeDuringSession,
// SavedVoiceMissing, SavedVoiceOutOfScope or SettingsWrite.
Status save_qwen_voice_choice(const SharedSettings& settings, const providers::ProviderKeys& keys,
                              std::string_view voice_id, bool session_active, const SaveSettings& save,
                              SaveFailed failed = {}, SaveWritten written = {});

// The select_voice rule for the three Doubao options (0 real-time clone, 1 and 2 the system
// voices): nothing for an index above 2; else the choice, refused with VoiceChangeDuringSession or
// SettingsWrite, with `saved` telling whether the choice changed and went to the save.
struct DoubaoOptionOutcome {
    Status chosen;
    bool saved = false;
};
std::optional<DoubaoOptionOutcome> choose_doubao_option(const SharedSettings& settings, int index, bool session_active,
                                                        const SaveSettings& save, SaveFailed failed = {},
                                                        SaveWritten written = {});

// Slot status -> settings (receipts of that slot, the saved voice); the status code, or the
// refusal (a receipt's mismatch, SettingsWrite).
std::variant<int, Error> apply_doubao_query(const SharedSettings& settings, const DoubaoVoiceStatus& status,
                                                  const SaveSettings& save, SaveFailed failed = {});

class VoiceLibraryController {
public:
    struct Deps {
        SharedSettings settings;
        std::function<providers::ProviderKeys()> keys;
        SaveSettings save = default_settings_saver();
        // The labels of the selected saved voices changed.
        std::function<void(const SavedVoiceLabels&)> labels_changed = [](const SavedVoiceLabels&) {};
    };
    explicit VoiceLibraryController(Deps deps) : deps_(std::move(deps)) {}
    // Outcomes that arrive later hold the page it was given.
    VoiceLibraryController(const VoiceLibraryController&) = delete;
    VoiceLibraryController& operator=(const VoiceLibraryController&) = delete;

    // `confirmed`: the user accepted the postpaid first-use charge for this voice.
    void use_saved_voice(VoiceLibraryPage& page, const std::string& voice_id, bool confirmed = false);
    void open_voice_library(VoiceLibraryPage& page, bool close);
    void refresh_voice_library(VoiceLibraryPage& page);
    void cancel_voice_query() { ++generation_; }
    void poll(VoiceLibraryPage& page);
    void build(VoiceLibraryPage& page);
    void set_message(VoiceLibraryPage& page, VoiceQueryMessage message);

private:
    // A choice's write that fails later: the reason on the page, the old choice shown.
    SaveFailed failed_on(VoiceLibraryPage& page);

    Deps deps_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    std::uint64_t generation_ = 0;
    std::optional<bool> english_;
};

}  // namespace vokari::voices
