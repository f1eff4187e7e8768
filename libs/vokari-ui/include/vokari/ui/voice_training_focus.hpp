#pragma once
// The training page's own Tab order. Its keyboard stops are numbered slots: 0 the close button,
// 1 display name, 2 voice id, 3 language switch, 4 reference text, 5 to 7 the Doubao preview
// text, slot switch and retrain button, 8 the create button, 9 the Doubao status query, 10 the
// voice library button. The page records the slot that took the focus; Tab asks here for the
// next one, and the page falls back to its close button when that slot cannot take the focus.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui {

struct VoiceTrainingTabState {
    int slot = 0;
    bool shift = false;
    bool doubao = false;
    bool can_submit = false;
};

// The slot Tab (or Shift+Tab) moves to; 11 after the last slot reads as the close button.
int voice_training_tab(const VoiceTrainingTabState& s);

class VoiceTrainingFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit VoiceTrainingFocus(QObject* parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE int tab(int slot, bool shift, bool doubao, bool can_submit) const {
        return voice_training_tab({slot, shift, doubao, can_submit});
    }
};

}  // namespace vokari::ui
