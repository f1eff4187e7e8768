#pragma once
// The settings pages' own requests: the appearance chosen, the contact page's community link and
// its QR code, and the copy of a text to the clipboard that the settings, setup and sign-in
// screens offer. The screens call it and write none of these states; the application hears each
// request through its signal (MainWindow::settings_controller) and tells the controller what came
// of it, which alone writes the contact state; the other screens open, turn and close the
// settings window through it, which alone writes the settings state.
#include "vokari/ui/derived_inputs.hpp"
#include "vokari/ui/window_types.hpp"
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui {

class ContactState;
class SettingsState;

// The contact page's QR code download as it stands: running, done with the image (a data address
// the page's image takes), or failed.
struct SupportQrShown {
    bool loading = false;
    bool ready = false;
    bool failed = false;
    QString image;
};

class SettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The window's C++ makes it with the window's state objects; QML only reaches it.
    QML_UNCREATABLE("made by the window with its state objects")

public:
    // It makes the contact page's and the settings window's state objects, which it alone writes.
    explicit SettingsController(QObject* parent = nullptr);
    // The contact page's and the settings window's states, for the controllers that read them.
    const ContactState& contact() const { return *contact_; }
    const SettingsState& settings() const { return *settings_; }
#ifdef VOKARI_TEST_SEAMS
    // The tests' way to set those states as the program's news would have left them.
    ContactState& contact_for_test() const { return *contact_; }
    SettingsState& settings_for_test() const { return *settings_; }
#endif

    // The theme the user chose (the screen shows it already): kept in the settings.
    Q_INVOKABLE void save_appearance(bool dark);
    // The contact page's join button: the community invitation in the browser.
    Q_INVOKABLE void open_community_link();
    // The QR code's refresh button: nothing while a download runs, as that one is the newest.
    Q_INVOKABLE void reload_support_qr();
    // The contact page shown: the QR code downloaded again, whatever runs.
    void refresh_support_qr();
    Q_INVOKABLE void copy_text(const QString& text);

    // The contact page as the program found it: the community invitation it offers, whether that
    // invitation opened in the browser, and the QR code's download, where a finished one without
    // an image to show counts as failed.
    void show_community_invite(const QString& link);
    void show_community_link_opened(bool opened);
    void show_support_qr(const vokari::ui::SupportQrShown& qr);

    // The settings window as the other screens open, turn and close it: open at `page`, turned to
    // `page` open or not, closed; and where the settings file is, as the general page names it.
    void open_at(vokari::ui::SettingsPage page);
    void turn_to(vokari::ui::SettingsPage page);
    void close_window();
    void show_settings_path(const QString& path);
    // Whether the meeting audio comes over the fixed meeting-bus route: the audio page then names
    // that route instead of offering a listen source.
    void show_meeting_bus_route_fixed(bool fixed);

    // What the program asks of the settings window, as the controller left it.
    SettingsPage settings_page() const;
    bool settings_visible() const;

signals:
    void appearance_save_requested(bool dark);
    void community_link_requested();
    void support_qr_reload_requested();
    void copy_requested(const QString& text);

private:
    // The window hands its QML the objects the settings pages bind to.
    friend class WindowStates;

    ContactState* contact_;
    SettingsState* settings_;

#include "vokari/ui/settings_controller_derived.inc"
};

}  // namespace vokari::ui
