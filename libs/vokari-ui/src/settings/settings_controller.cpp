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

}  // namespace vokari::ui
