#pragma once
// The venue screens' own actions: the routing panel's output edits, the input picker's catalogue
// refresh and the venue's start and stop, and the lists the routing panel shows. The screens call it and write no
// venue state themselves; the program hears each action through its signal.
//
// Each window holds one (the window's `venue_controller`); the program reaches it through
// MainWindow::venue_controller.
#include "vokari/ui/caption_changes.hpp"
#include "vokari/ui/derived_inputs.hpp"
#include "vokari/ui/window_types.hpp"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vokari::ui {

class CaptionFeed;
class LabelListModel;
class VenueOutputModel;
class VenueScreenState;

// The venue's run as the program read it: its state, clock, level and texts, and whether a start
// on an own key and the venue's key are ready.
struct VenueRunShown {
    VenueState state = VenueState::VenueIdle;
    bool live = false;
    QString elapsed_text;
    double mic_level = 0.0;
    QString error_text;
    QString session_title;
    QString status_message;
    bool own_key_start_ready = false;
    bool key_ready = false;
};

// One caption row of the run as its list shows it, with its time line and the language of the
// output it came from.
struct VenueCaptionShown {
    CaptionRow row;
    QString time;
    QString language;
};

// One list of the venue's choices and the row chosen in it (-1 for none).
struct VenueChoiceShown {
    QStringList options;
    int index = -1;
};

// The venue's settings as its pickers and routing panel show them.
struct VenueChoicesShown {
    ServiceProvider service_provider{};
    VenueChoiceShown input;
    QString input_label;
    bool input_ready = false;
    VenueChoiceShown output;
    QString output_label;
    bool output_ready = false;
    VenueChoiceShown source_language;
    VenueChoiceShown target_language;
    VenueChoiceShown voice;
    bool several_outputs = false;
    std::vector<VenueVoiceRow> output_rows;
    QString shared_speaker_text;  // two outputs on one speaker, said by their numbers
    bool routes_ready = false;
};

class VenueController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The window's C++ makes it with the window's state objects; QML only reaches it.
    QML_UNCREATABLE("made by the window with its state objects")
    Q_MOC_INCLUDE("label_list_model.hpp")
    Q_MOC_INCLUDE("live/caption_list_model.hpp")
    Q_MOC_INCLUDE("venue_output_model.hpp")
    // The venue's additional outputs as the routing panel lists them, and the target languages an
    // output may take, following the venue's state.
    Q_PROPERTY(vokari::ui::VenueOutputModel* venue_outputs READ venue_outputs CONSTANT FINAL)
    Q_PROPERTY(vokari::ui::LabelListModel* venue_target_languages READ venue_target_languages CONSTANT FINAL)
    // The run's captions, every row of it, changed in place one caption at a time.
    Q_PROPERTY(vokari::ui::CaptionFeed* venue_captions READ venue_captions CONSTANT FINAL)

public:
    // It makes the venue's state object, which it alone writes.
    explicit VenueController(QObject* parent = nullptr);
    // The venue's states, for the controllers that read them.
    const VenueScreenState& venue() const { return *venue_; }
#ifdef VOKARI_TEST_SEAMS
    // The tests' way to set the venue's states as the program's news would have left them.
    VenueScreenState& venue_for_test() const { return *venue_; }
#endif

    VenueOutputModel* venue_outputs() const { return venue_outputs_; }
    LabelListModel* venue_target_languages() const { return venue_target_languages_; }
    CaptionFeed* venue_captions() const { return venue_captions_; }

    // The venue's input picker's refresh button: the venue's device catalogue scanned again.
    Q_INVOKABLE void refresh_venue_catalog();
    // The routing panel's edits of the venue's outputs: one output or several, another output,
    // one removed, an output's speaker (VenueOutputField) or language (VenueTargetLanguageField)
    // set to row `choice`. None is handed on while the venue runs.
    Q_INVOKABLE void set_venue_multi_output(bool on);
    Q_INVOKABLE void add_venue_output();
    Q_INVOKABLE void remove_venue_output(int output);
    Q_INVOKABLE void set_venue_output_choice(int output, vokari::ui::VenueField field, int choice);

    // What the venue page offers once a run has ended: the run's record exported to the Downloads
    // folder, opened in the history, or the offer closed; and a top-up after a start the balance
    // refused. None is handed on while the venue runs.
    Q_INVOKABLE void export_venue_record();
    Q_INVOKABLE void open_venue_history();
    Q_INVOKABLE void close_venue_session();
    Q_INVOKABLE void venue_recharge();

    // The session button's venue decisions, taken by the session controller: the venue's start
    // and its stop. A stop before a retry also shows the venue idle at once, so that the retry
    // decides from there.
    void start();
    void stop();
    void stop_for_retry();

    // What the program shows of its venue, each the venue group's states it names: the run, its
    // clock and level alone (they move without a word from the run), what one caption event did
    // to the run's rows (a run of its own clears the rows of the one before), the settings'
    // choices, a session view opened on a run that started (its captions emptied, its badges'
    // languages set), the view closed, the run's state alone, and an error that came before any run.
    void show_run(const vokari::ui::VenueRunShown& run);
    void show_run_clock(const QString& elapsed_text, double mic_level);
    void apply_captions(const vokari::ui::CaptionChanges& changes);
    // The run's caption rows as the venue's list holds them, oldest first.
    std::vector<VenueCaptionShown> shown_captions() const;
    void show_choices(const vokari::ui::VenueChoicesShown& choices);
    void show_session_opened(const QString& speak_language_code, const QString& listen_language_code);
    void show_session_closed();
    void show_run_state(vokari::ui::VenueState state, bool live);
    void show_error(const QString& text);
    // The last run's record as the page offers it: offered or not, and why saving or exporting it
    // failed (empty: nothing failed). The balance refused the start: the top-up is offered.
    void show_record_offered(bool offered);
    void show_record_error(const QString& text);
    void show_top_up_offered(bool offered);

    // The venue's choices in the pickers the venue screens share with the meeting's screens (the
    // devices controller hands a committed row on here, the service picker its service): a row of
    // the venue's input, output, languages or voice, or its service, handed on as that setting.
    // Refused (false, and the picker stays open) while the venue runs, and a language row past its
    // side's list. The header's swap of the venue's two languages, and the check of the venue's
    // chosen devices against the lists as its device picker opens.
    bool choose_setting(vokari::ui::VenueField field, int row);
    Q_INVOKABLE void swap_languages();
    void check_devices();

    // The account's prices: the venue service's price line (empty: none known or signed out).
    void show_venue_prices(const QString& summary);

    // What the program asks of the venue, as the controller left it.
    bool is_live() const;
    ServiceProvider chosen_service() const;
    // The run as last shown may start on the user's own key: the session button reads it.
    bool own_key_start_ready() const { return own_key_start_ready_; }

signals:
    // What the program is asked for: it hears them through MainWindow::venue_controller().
    void venue_catalog_refresh_requested();
    void venue_multi_output_requested(bool on);
    void venue_output_add_requested();
    void venue_output_remove_requested(int output);
    void venue_output_choice_requested(int output, vokari::ui::VenueField field, int choice);
    // The venue's start, the service ready and the account signed in: the program's venue start.
    void venue_start_requested();
    // The venue's stop: the program's venue stop.
    void venue_stop_requested();
    // A choice of the shared pickers for the venue, its swap and its device check.
    void venue_setting_requested(vokari::ui::VenueField field, int value);
    void venue_language_swap_requested();
    void venue_devices_check_requested();
    // The last run's record to the Downloads folder, opened in the history, the offer closed; the
    // account's top-up.
    void venue_record_export_requested();
    void venue_history_requested();
    void venue_session_close_requested();
    void venue_recharge_requested();
    void own_key_start_ready_changed();

private:
    // The venue runs: its outputs are not edited meanwhile.
    bool locked() const;

    // The window hands its QML the object the venue's screens bind to.
    friend class WindowStates;

    VenueScreenState* venue_;
    VenueOutputModel* venue_outputs_;
    LabelListModel* venue_target_languages_;
    CaptionFeed* venue_captions_;
    bool own_key_start_ready_ = false;

#include "vokari/ui/venue_controller_derived.inc"
};

}  // namespace vokari::ui
