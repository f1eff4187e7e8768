/*
 * Sits between the settings screens and the rest of the program. User actions leave as signals,
 * and this class does none of the requested work itself. Results come back through the show_
 * methods, which write them into the contact and settings states.
 */
#include "vokari/ui/settings_controller.hpp"

#include "vokari/ui/contact_state.hpp"
#include "vokari/ui/settings_state.hpp"

namespace vokari::ui {

SettingsController::SettingsController(QObject* parent)
    : QObject(parent), contact_(new ContactState(this)), settings_(new SettingsState(this)) {}

void SettingsController::save_appearance(bool dark) { emit appearance_save_requested(dark); }

void SettingsController::open_community_link() { emit community_link_requested(); }

// Drops the request while a load is marked as running, so repeated clicks do not pile up. The mark
// is set by show_support_qr, not here.
void SettingsController::reload_support_qr() {
    if (contact_->support_qr_loading()) return;
    emit support_qr_reload_requested();
}

// Unlike reload_support_qr, this asks even while a load is running.
void SettingsController::refresh_support_qr() { emit support_qr_reload_requested(); }

void SettingsController::copy_text(const QString& text) { emit copy_requested(text); }

// The contact page as the program found it.

void SettingsController::show_community_invite(const QString& link) {
    contact_->set_community_invite_link(link);
}

void SettingsController::show_community_link_opened(bool opened) {
    contact_->set_community_link_failed(!opened);
}

void SettingsController::show_support_qr(const SupportQrShown& qr) {
    // A ready result with an empty image does not count as shown: ready true and no image gives
    // loaded false and failed true below.
    const bool shown = qr.ready && !qr.image.isEmpty();
    contact_->set_support_qr_loading(qr.loading);
    contact_->set_support_qr_image(qr.image);
    contact_->set_support_qr_failed(qr.failed || (qr.ready && !shown));
    // Set after the image, so the state never says loaded while it still holds the previous image.
    contact_->set_support_qr_loaded(shown);
}

// The settings window as the other screens open, turn and close it.

void SettingsController::open_at(SettingsPage page) {
    // The page is set before the window is made visible, so it does not appear on the page used
    // last.
    settings_->set_settings_page(page);
    settings_->set_settings_visible(true);
}

void SettingsController::turn_to(SettingsPage page) {
    settings_->set_settings_page(page);
}

void SettingsController::close_window() {
    settings_->set_settings_visible(false);
}

void SettingsController::show_settings_path(const QString& path) {
    settings_->set_settings_path_text(path);
}

void SettingsController::show_meeting_bus_route_fixed(bool fixed) {
    settings_->set_meeting_bus_route_fixed(fixed);
}

SettingsPage SettingsController::settings_page() const {
    return settings_->settings_page();
}
bool SettingsController::settings_visible() const { return settings_->settings_visible(); }

}  // namespace vokari::ui
