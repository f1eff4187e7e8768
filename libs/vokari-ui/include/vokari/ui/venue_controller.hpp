#pragma once
// The venue screens' own actions: the routing panel's output edits and the input picker's
// catalogue refresh, and the lists the routing panel shows. The screens call it and write no
// venue state themselves; the program hears each action through its signal.
//
// Each window holds one (the window's `venue_controller`); the program reaches it through
// MainWindow::venue_controller.
#include "vokari/ui/derived_inputs.hpp"
#include "vokari/ui/window_types.hpp"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui {

class LabelListModel;
class VenueOutputModel;
class VenueScreenState;

class VenueController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The window's C++ makes it with the window's state objects; QML only reaches it.
    QML_UNCREATABLE("made by the window with its state objects")
    Q_MOC_INCLUDE("label_list_model.hpp")
    Q_MOC_INCLUDE("venue_output_model.hpp")
    // The venue's additional outputs as the routing panel lists them, and the target languages an
    // output may take, following the venue's state.
    Q_PROPERTY(vokari::ui::VenueOutputModel* venue_outputs READ venue_outputs CONSTANT FINAL)
    Q_PROPERTY(vokari::ui::LabelListModel* venue_target_languages READ venue_target_languages CONSTANT FINAL)

public:
    // Without its group it follows nothing, refuses nothing, and only signals.
    explicit VenueController(QObject* parent = nullptr);
    explicit VenueController(VenueScreenState& venue, QObject* parent = nullptr);

    VenueOutputModel* venue_outputs() const { return venue_outputs_; }
    LabelListModel* venue_target_languages() const { return venue_target_languages_; }

    // The venue's input picker's refresh button: the venue's device catalogue scanned again.
    Q_INVOKABLE void refresh_venue_catalog();
    // The routing panel's edits of the venue's outputs: one output or several, another output,
    // one removed, an output's speaker (VenueOutputField) or language (VenueTargetLanguageField)
    // set to row `choice`. None is handed on while the venue runs.
    Q_INVOKABLE void set_venue_multi_output(bool on);
    Q_INVOKABLE void add_venue_output();
    Q_INVOKABLE void remove_venue_output(int output);
    Q_INVOKABLE void set_venue_output_choice(int output, vokari::ui::VenueField field, int choice);

signals:
    // What the program is asked for: it hears them through MainWindow::venue_controller().
    void venue_catalog_refresh_requested();
    void venue_multi_output_requested(bool on);
    void venue_output_add_requested();
    void venue_output_remove_requested(int output);
    void venue_output_choice_requested(int output, vokari::ui::VenueField field, int choice);

private:
    // The venue runs: its outputs are not edited meanwhile.
    bool locked() const;

    VenueScreenState* venue_ = nullptr;
    VenueOutputModel* venue_outputs_;
    LabelListModel* venue_target_languages_;

#include "vokari/ui/venue_controller_derived.inc"
};

}  // namespace vokari::ui
