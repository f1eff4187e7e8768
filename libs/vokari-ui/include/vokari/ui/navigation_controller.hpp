#pragma once
// The window's navigation: the settings window opened on a page, the header's account entry, and
// what Escape or a close button shuts. The screens call it and write none of these states
// themselves; the application hears through its signals, which on a window also fire the window's
// callbacks of the same purpose (cancel_sign_in, cancel_google_bind, finish_setup_tips,
// sync_account, load_sign_in_options).
//
// The window holds one, `navigation`, bound to it; the screens reach it through their window.
#include "vokari/ui/window_actions.hpp"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui {

class NavigationController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The window object it acts on (the main window, or a stand-in with the same state groups and
    // signals); its groups are looked up at the first action that finds them all.
    Q_PROPERTY(QObject* window READ window WRITE set_window NOTIFY window_changed)

public:
    NavigationController();
    explicit NavigationController(const WindowActionStates& states, QObject* parent = nullptr);
    ~NavigationController() override;

    QObject* window() const { return window_; }
    void set_window(QObject* window);

    // Shows the settings window on `page`.
    Q_INVOKABLE void open_settings(vokari::ui::SettingsPage page);
    // The account page, with a fresh account sync when signed in.
    Q_INVOKABLE void open_account_settings();
    // The header's account entry: the account page when signed in, else the sign-in dialog.
    Q_INVOKABLE void open_account_entry();
    // The header's service chip: opens the service picker under it, for the venue on the venue
    // page, or closes it when it is up.
    Q_INVOKABLE void toggle_service_picker();
    // Shuts `target` as Escape does when it is the first that applies; the driver install prompt,
    // which only its buttons close, stays.
    Q_INVOKABLE void close(vokari::ui::EscapeTarget target);
    // Escape: shuts exactly one thing, the first that applies in the window's order (not the
    // layers' stacking). `tour_shown`: the tour's card is on screen.
    Q_INVOKABLE void escape(bool tour_shown);
    // What Escape shuts now.
    EscapeTarget escape_target(bool tour_shown);

signals:
    void window_changed();
    void sign_in_cancelled();
    void google_bind_cancelled();
    void setup_tips_finished();
    void account_sync_requested();
    void sign_in_options_requested();

private:
    bool bound();

    QPointer<QObject> window_;
    WindowActionStates states_;
};

}  // namespace vokari::ui
