// The window's controllers, made once with the state objects they alone write, then linked: each
// is handed the others' states as read-only views and the peers whose overlays it shuts, by pointer.
#include "vokari/ui/window_states.hpp"

namespace vokari::ui {

void WindowStates::make_controllers() {
    // Those that make their own states and read none at their making.
    venue_controller_ = new VenueController(this);
    venue_ = venue_controller_->venue_;
    voices_controller_ = new VoicesController(this);
    voices_ = voices_controller_->voices_;
    settings_controller_ = new SettingsController(this);
    settings_ = settings_controller_->settings_;
    contact_ = settings_controller_->contact_;
    history_controller_ = new HistoryController(this);
    history_ = history_controller_->history_;
    navigation_ = new NavigationController(this);
    shell_ = navigation_->shell_;
    dialogs_ = navigation_->dialogs_;
    session_controller_ = new SessionController(this);
    session_ = session_controller_->session_;
    devices_controller_ = new DevicesController(this);
    devices_ = devices_controller_->devices_;
    // Those made with the others' states to read.
    account_controller_ = new AccountController(*shell_, *settings_, *venue_, this);
    account_ = account_controller_->account_;
    account_page_ = account_controller_->account_page_;
    wizard_controller_ = new WizardController(*devices_, *session_, *shell_, *settings_, *dialogs_, this);
    setup_ = wizard_controller_->setup_;
    service_keys_ = new ServiceKeysController(*account_, *session_, *shell_, *venue_, *settings_, this);
    service_page_ = service_keys_->service_page_;
    const WindowActionStates shared{session_, account_, setup_,    devices_, shell_,
                                    venue_,   voices_,  settings_, dialogs_, service_page_};
    PeerControllers peers{devices_controller_, account_controller_, venue_controller_, settings_controller_};
    peers.service_keys = service_keys_;
    peers.wizard = wizard_controller_;

    // The links: the other groups each one reads and the peers it asks.
    devices_controller_->link_groups(DevicesGroups{shared});
    session_controller_->link_groups(shared, peers);
    devices_controller_->set_venue_controller(venue_controller_);
    devices_controller_->set_service_keys(service_keys_);
    devices_controller_->set_voices_controller(voices_controller_);
    account_controller_->set_settings_controller(settings_controller_);
    account_controller_->set_navigation(navigation_);
    account_controller_->set_service_keys(service_keys_);
    service_keys_->set_devices_controller(devices_controller_);
    service_keys_->set_account_controller(account_controller_);
    service_keys_->set_settings_controller(settings_controller_);
    service_keys_->set_venue_controller(venue_controller_);
    wizard_controller_->set_devices_controller(devices_controller_);
    wizard_controller_->set_settings_controller(settings_controller_);
    wizard_controller_->set_navigation(navigation_);
    session_controller_->set_navigation(navigation_);
    // The navigation shuts the setup's, the voice pages' and the session's dialogs through theirs.
    PeerControllers shutting = peers;
    shutting.wizard = wizard_controller_;
    shutting.voices = voices_controller_;
    shutting.session = session_controller_;
    navigation_->set_peers(shared, shutting);
    navigation_->hand_account_requests_to(*account_controller_);
}

}  // namespace vokari::ui
