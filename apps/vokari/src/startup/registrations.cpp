#include "startup/registrations.hpp"

#include <QString>

#include "account/account_area.hpp"
#include "settings_window/contact_handlers.hpp"
#include "session/window/handlers.hpp"
#include "history/history_handlers.hpp"
#include "devices/window/device_handlers.hpp"
#include "session/window/audio_controls.hpp"
#include "devices/window/system_sound_settings.hpp"
#include "settings_window/preference_handlers.hpp"
#include "service/api_key_guide.hpp"
#include "service/service_handlers.hpp"
#include "setup/driver_install.hpp"
#include "shell/window_services.hpp"
#include "voices/window/voice_handlers.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/handler_receiver.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/session_phase.hpp"
#include "vokari/ui/voices_controller.hpp"

namespace vokari::wiring {

RegisteredHandlers::RegisteredHandlers() = default;
RegisteredHandlers::RegisteredHandlers(RegisteredHandlers&&) noexcept = default;
RegisteredHandlers& RegisteredHandlers::operator=(RegisteredHandlers&&) noexcept = default;
RegisteredHandlers::~RegisteredHandlers() = default;

RegisteredHandlers register_handlers(const ui::MainWindow& window, const AppHandles& handles) {
    RegisteredHandlers kept;

    // Meeting start and stop, devices, history, preferences and the clipboard.
    const auto& meeting = handles.context;
    actions::register_session_handlers(window, meeting);
    actions::register_device_handlers(window, meeting);
    actions::register_history_handlers(window, {meeting, handles.downloads_dir});
    actions::register_window_service_handlers(window);
    actions::register_driver_install_handlers(window, {handles.settings, meeting->audio, meeting->settings_writer,
                                                       [meeting](const ui::MainWindow& w) {
                                                           actions::refresh_audio_devices(w, *meeting);
                                                       }});
    actions::register_system_sound_settings_handlers(window, meeting->audio_workers);
    actions::register_api_key_guide_handler(window, handles.web_pages);
    actions::register_preference_handlers(window, {meeting, handles.key_store});
    actions::register_account_handlers(window, handles.account, meeting);
    // The service, its mode and node, the workspace id and the guides.
    actions::register_service_handlers(window, {meeting, handles.key_store});
    // The contact page: the community link and the WeChat group's QR code, from the site of
    // the service this run talks to.
    actions::ContactDeps contact;
    contact.service_base = [pages = handles.web_pages] { return pages->service_base(); };
    actions::register_contact_handlers(window, std::move(contact));
    // The account's web pages and the client-update download.
    if (handles.account_area) handles.account_area->register_page_handlers(window);
    // The start click's audio preflight, the cable check and the Hi-Fi recommendation.
    device_window::register_device_window_handlers(window, handles.device_window);
    // The meeting's language pickers.
    kept.language_follow = wire_meeting_languages(window, handles.meeting_languages);
    // The ear monitor's switch and volume, and the setup tips.
    apply_speak_monitor_settings(window, handles.settings, handles.monitor, handles.save);
    kept.coach = std::make_unique<ConfigurationCoach>(window, handles.settings, handles.save);

    // The voice list's choices come from the window's devices controller, which wrote them first.
    const ui::DevicesController* devices = &window.devices_controller();
    QObject* voice_choices = ui::handler_receiver(window, ui::HandlerGroup::VoiceChoices);
    // A new Qwen voice applies from the next start: once it is saved, both directions are stopped
    // and the user hears of it; a choice whose write failed went back and changed nothing.
    QObject::connect(devices, &ui::DevicesController::qwen_voice_requested, voice_choices, [weak = window.as_weak(), handles](int row) {
        auto w = weak.upgrade();
        if (!w || row < 0) return;
        (void)change_voice(*w, handles.settings, static_cast<std::size_t>(row), handles.save, [weak, handles] {
            auto now = weak.upgrade();
            if (!now || !handles.commands) return;
            (void)handles.commands->stop_both();
            ui::show_session_notice(*now, actions::voice_changed_notice());
        });
    });
    // The voice library, the reference audio and the training page.
    actions::register_voice_handlers(window, handles.voices);
    // The postpaid voice's fee, once accepted, comes from the window's voices controller.
    QObject::connect(&window.voices_controller(), &ui::VoicesController::postpaid_voice_confirm_requested, voice_choices,
                     [weak = window.as_weak(), handles] {
                         if (auto w = weak.upgrade()) confirm_postpaid_voice(*w, handles.settings, handles.save);
                     });
    // The voice list's Doubao options and its saved voices, of either service.
    QObject::connect(devices, &ui::DevicesController::doubao_voice_requested, voice_choices,
                     [weak = window.as_weak(), handles](int index) {
                         if (auto w = weak.upgrade()) choose_doubao_voice_option(*w, handles.settings, index, handles.save);
                     });
    QObject::connect(devices, &ui::DevicesController::saved_voice_requested, voice_choices,
                     [weak = window.as_weak(), handles](ui::ServiceProvider service, const QString& id) {
                         auto w = weak.upgrade();
                         if (!w) return;
                         const providers::ProviderKeys keys = handles.keys ? handles.keys->get() : providers::ProviderKeys{};
                         save_voice_choice(*w, handles.settings, keys, ui::VoiceSettingsRecord{service, id}, handles.save);
                     });
    // The venue's requests.
    register_venue_handlers(window, handles.venue, handles.downloads_dir);
    // Leaving for venue interpretation ends a running meeting translation; going back to the
    // meeting stops the venue and closes its record. The window's session controller tells of it.
    QObject::connect(&window.session_controller(), &ui::SessionController::session_mode_entered,
                     ui::handler_receiver(window, ui::HandlerGroup::SessionMode),
                     [weak = window.as_weak(), venue = handles.venue, meeting](ui::SessionMode mode) {
                         auto w = weak.upgrade();
                         if (!w) return;
                         if (mode == ui::SessionMode::Venue && w->session_controller().is_running()) {
                             w->session_controller().mark_stopped();
                             actions::stop_translation(weak, *meeting);
                         }
                         venue_mode_changed(*w, venue, mode);
                     });
    return kept;
}

}  // namespace vokari::wiring
