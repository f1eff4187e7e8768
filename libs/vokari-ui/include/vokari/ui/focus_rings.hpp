#pragma once
// How the user reaches the controls: with the keys or with the pointer. Focus rings mark keyboard
// focus only, so a control that holds the focus after a click, or still holds it while the user
// clicks elsewhere, shows no ring until a key is pressed again; and a scrolling page follows the
// focus only while Tab or Shift+Tab moves it, never when it comes back from a closed dialog.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui {

class FocusRings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // True until the first press of the pointer, after any key and after focus moved by Tab; false
    // after a press of the pointer.
    Q_PROPERTY(bool keyboard READ keyboard NOTIFY keyboard_changed)
    // True while a press of Tab or Shift+Tab is being handled (until its release, another key or a
    // press of the pointer).
    Q_PROPERTY(bool tab_moving READ tab_moving NOTIFY tab_moving_changed)

public:
    explicit FocusRings(QObject* parent = nullptr);

    bool keyboard() const { return keyboard_; }
    bool tab_moving() const { return tab_moving_; }

signals:
    void keyboard_changed();
    void tab_moving_changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void set_keyboard(bool on);
    void set_tab_moving(bool on);

    bool keyboard_ = true;
    bool tab_moving_ = false;
};

}  // namespace vokari::ui
