#pragma once
// The custom-voice pages' form: what the user types into the training form and the library's
// query, and the switches beside them (prepaid slot or postpaid name, the reference audio's
// language, the retraining consent). The pages call it and write no voice state themselves; the
// application reads the form when it is asked to train or query.
#include "vokari/ui/derived_inputs.hpp"
#include "vokari/ui/deferred_reactions.hpp"
#include "vokari/ui/window_types.hpp"

#include <QObject>
#include <QUrl>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vokari::ui {

class VoiceLibraryModel;
class VoicesState;

// Both services' voice lists as the settings hold them: each list's labels and voice ids, the row
// chosen, and whether the real-time clone of the input voice is the choice.
struct VoiceListsShown {
    QStringList qwen_labels;
    QStringList qwen_ids;
    int qwen_index = -1;
    bool qwen_realtime_clone = false;
    QStringList doubao_labels;
    QStringList doubao_ids;
    int doubao_index = 0;
    bool doubao_realtime_clone = true;
};

// The voice library as the program read it: open or not, whose voices (Doubao's or Qwen's), the
// saved voices, whether the service's key is there, and its query's progress, text and note.
struct VoiceLibraryShown {
    bool open = false;
    bool doubao = false;
    std::vector<VoiceLibraryRow> rows;
    bool key_ready = false;
    bool query_running = false;
    QString query_message;
    VoiceLibraryNote note = VoiceLibraryNote::NoNote;
};

// The reference audio chosen for a new voice: the reading's state, its recording, playback and
// held clip, and the texts and level the page shows of it.
struct ReferenceAudioShown {
    int state = 0;
    bool job_pending = false;
    bool capturing = false;
    bool previewing = false;
    bool clip_held = false;
    QString script_text;
    QString file_name;
    QString info_text;
    QString duration_text;
    double level = 0.0;
};

// A voice's training as it goes: the form open or not, busy, its step code, status and result,
// and the form's fields as the program holds them.
struct VoiceTrainingShown {
    bool open = false;
    bool busy = false;
    int code = 0;
    QString status;
    VoiceCreationResult result = VoiceCreationResult::NoResult;
    QString display_name;
    QString voice_name;
    QString reference_text;
    QString preview_text;
    bool english = false;
    bool retrain_confirmed = false;
    bool preview_typed = false;  // the preview is the user's own words, not a sample the program chose
};

class VoicesController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The window's C++ makes it with the window's state objects; QML only reaches it.
    QML_UNCREATABLE("made by the window with its state objects")
    Q_MOC_INCLUDE("voice_library_model.hpp")
    // The saved voices the library lists, following the window's voices group.
    Q_PROPERTY(vokari::ui::VoiceLibraryModel* library_rows READ library_rows CONSTANT FINAL)

public:
    // It makes the voice pages' state object, which it alone writes.
    explicit VoicesController(QObject* parent = nullptr);
    // The voice pages' states, for the controllers that read them.
    const VoicesState& voices() const { return *voices_; }
#ifdef VOKARI_TEST_SEAMS
    // The tests' way to set the voice pages' states as the program's news would have left them.
    VoicesState& voices_for_test() const { return *voices_; }
#endif

    VoiceLibraryModel* library_rows() const { return library_rows_; }

    // The training form's fields as typed.
    Q_INVOKABLE void edit_display_name(const QString& text);
    Q_INVOKABLE void edit_voice_name(const QString& text);
    Q_INVOKABLE void edit_reference_text(const QString& text);
    Q_INVOKABLE void edit_preview_text(const QString& text);
    // The library query's slot or custom name as typed.
    Q_INVOKABLE void edit_slot_text(const QString& text);
    // Doubao's voice by a postpaid custom name (true) or an existing prepaid slot.
    Q_INVOKABLE void choose_postpaid(bool postpaid);
    // The reference recording is English (true) or Chinese.
    Q_INVOKABLE void choose_english_audio(bool english);
    // The consent to spend a training attempt on an unused voice, given or taken back.
    Q_INVOKABLE void toggle_retrain_confirmed();

    // Where a Tab press on the library sends the focus from `zone`, the library's own rows, query
    // panel and reference button as the voices group has them. The move as (kind, value), kind
    // numbered as VoiceLibraryFocusMove::Kind: 0 close button, 1 reference button, 2 zone, 3 row.
    Q_INVOKABLE QPoint library_tab(int zone, bool shift, int selected_row, bool confirmation_shown,
                                   bool session_active);

    // The voice pages' own buttons and the window's reactions, handed on to the program as they
    // come: the library (a saved voice put in use, its rebuild, a slot's query, its closing), the
    // reference recording (reading, recording, playback, an imported file, its discarding), the
    // training form (its opening, the preview, the training, its status) and the accepted fee of
    // a postpaid voice.
    Q_INVOKABLE void use_saved_voice(const QString& id, bool confirmed);
    Q_INVOKABLE void refresh_voice_library();
    Q_INVOKABLE void query_voice();
    void tell_library_closed();
    void start_reference_reading();
    Q_INVOKABLE void toggle_reference_recording();
    Q_INVOKABLE void play_reference_audio();
    void import_reference_audio(const QString& path);
    // The file the system's file dialog answered; only a local file is read.
    Q_INVOKABLE void import_reference_file(const QUrl& file);
    void clear_reference_audio();
    void open_training_form();
    Q_INVOKABLE void preview_new_voice();
    Q_INVOKABLE void train_voice();
    Q_INVOKABLE void query_training_status();
    Q_INVOKABLE void confirm_postpaid_voice();

    // From here on the controller follows the voice pages' open states in its group with its
    // reactions: the training form that opens is asked for, the library that closes ends a
    // reading and is told, a reading that starts is asked for and one that ends closes the form
    // and drops its audio. The states' values now are the ones they start from. Once.
    void start_reacting();
    DeferredReactions& reactions() { return reactions_; }

    // The voice choices as the program made them: both lists as the settings hold them, the lists
    // after a choice with why it was refused or undone (empty when it stands), a choice that
    // changed nothing, the first-use fee of a postpaid voice asked for before it is chosen (its id
    // and the name the question shows), and the lists once that question is answered.
    void show_voice_lists(const vokari::ui::VoiceListsShown& lists);
    void show_voice_choice(const vokari::ui::VoiceListsShown& lists, const QString& error);
    void show_voice_choice_unchanged();
    // A later write that landed: the line of an earlier one, `error`, goes; any other stays.
    void withdraw_voice_error(const QString& error);
    void ask_postpaid_voice_fee(const QString& voice_id, const QString& name);
    void show_postpaid_voice_answered(const vokari::ui::VoiceListsShown& lists, const QString& error);

    // voices
    // What the program shows of the voice pages after each of its steps, in this order: the
    // library read, the reference audio chosen, the training's progress. And the library's line
    // when the voices cannot be reached at all.
    void show_library(const vokari::ui::VoiceLibraryShown& library);
    void show_reference_audio(const vokari::ui::ReferenceAudioShown& reference);
    void show_training(const vokari::ui::VoiceTrainingShown& training);
    void show_voices_unavailable(const QString& text);

    // the voice pages as the navigation opens and shuts them (Escape, the settings closing).
    void open_reference_reading();
    void open_voice_training();
    void close_postpaid_voice_confirm();
    void close_voice_training();
    void close_reference_reading();
    void close_voice_library();
    // The voice choices of the pickers: a system voice taken from the voice list, the library
    // opened for one service, and another service (an earlier voice error goes).
    void system_voice_chosen(bool doubao, int index);
    void library_opened_for(bool qwen);
    void service_changed();

    // What the program asks of the voice pages, as the controller left them.
    bool reference_reading_active() const;
    QString typed_voice_name() const;
    QString typed_display_name() const;
    bool form_english() const;
    QString typed_preview_text() const;
    // Whether the user wrote the preview (since the program last showed one it chose).
    bool preview_typed() const { return preview_typed_; }
    QString typed_reference_text() const;
    bool retrain_confirmed() const;
    bool query_postpaid() const;
    QString typed_query_slot() const;
    bool training_open() const;
    bool library_open() const;
    QString postpaid_voice_id() const;

signals:
    void saved_voice_use_requested(const QString& id, bool confirmed);
    void library_refresh_requested();
    void voice_query_requested();
    void library_closed();
    void reference_reading_requested();
    void reference_recording_toggle_requested();
    void reference_playback_requested();
    void reference_import_requested(const QString& path);
    void reference_clear_requested();
    void training_form_requested();
    void new_voice_preview_requested();
    void training_requested();
    void training_status_query_requested();
    void postpaid_voice_confirm_requested();

private:
    bool ready();
    // The window hands its QML the object the voice pages bind to.
    friend class WindowStates;

    VoicesState* voices_;
    VoiceLibraryModel* library_rows_;
    DeferredReactions reactions_;
    bool reacting_ = false;
    bool preview_typed_ = false;
    // The postpaid voice whose first-use fee was last asked about: the yes chooses it.
    QString postpaid_voice_id_;

#include "vokari/ui/voices_controller_derived.inc"
};

}  // namespace vokari::ui
