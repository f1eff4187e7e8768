#include "vokari/ui/settings_controller.hpp"

#include "vokari/ui/contact_state.hpp"

namespace vokari::ui {

SettingsController::SettingsController(QObject* parent) : QObject(parent) {}

SettingsController::SettingsController(ContactState& contact, QObject* parent) : QObject(parent), contact_(&contact) {}

bool SettingsController::ready() { return contact_; }

void SettingsController::save_appearance(bool dark) { emit appearance_save_requested(dark); }

void SettingsController::open_community_link() { emit community_link_requested(); }

void SettingsController::reload_support_qr() {
    if (ready() && contact_->support_qr_loading()) return;
    emit support_qr_reload_requested();
}

void SettingsController::refresh_support_qr() { emit support_qr_reload_requested(); }

void SettingsController::copy_text(const QString& text) { emit copy_requested(text); }

// The contact page as the program found it.

void SettingsController::show_community_invite(const QString& link) {
    if (contact_) contact_->set_community_invite_link(link);
}

void SettingsController::show_community_link_opened(bool opened) {
    if (contact_) contact_->set_community_link_failed(!opened);
}

void SettingsController::show_support_qr(const SupportQrShown& qr) {
    if (!contact_) return;
    const bool shown = qr.ready && !qr.image.isEmpty();
    contact_->set_support_qr_loading(qr.loading);
    contact_->set_support_qr_image(qr.image);
    contact_->set_support_qr_failed(qr.failed || (qr.ready && !shown));
    contact_->set_support_qr_loaded(shown);
}

}  // namespace vokari::ui
