#pragma once
// The set-up's handlers beside the wizard: the clipboard, the API-key guide, the driver install,
// the sound panel and the privacy settings.
#include <functional>
#include <memory>

#include "shell/handler_context.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::actions {

// The clipboard, the guides, the driver install and the privacy settings.
struct MiscPorts {
    SharedSettings settings;
    std::shared_ptr<const WebPages> web_pages = std::make_shared<NoWebPages>();
    std::shared_ptr<AudioWorkers> audio_workers = std::make_shared<MissingAudioWorkers>();
    std::shared_ptr<AudioSelection> audio;  // may be empty
    // The one writer of the settings file; none: the cable installer writes at once.
    std::shared_ptr<settings::SettingsWriter> settings_writer;
    // The device refresh an installed cable asks for; none: no refresh.
    std::function<void(const ui::MainWindow&)> refresh_devices;
};

// Clipboard copy, the API-key guide, the driver install and the privacy settings.
void register_misc_handlers(const ui::MainWindow& window, MiscPorts ports);

void copy_text(const ui::MainWindow& window, const QString& text);
// Opens the system's microphone privacy settings; a toast when they cannot be opened.
void open_microphone_privacy_settings(const ui::MainWindow& window, AudioWorkers& workers);

void open_api_key_guide(const ui::MainWindow& window, const WebPages& pages, ui::ServiceProvider service);

}  // namespace vokari::actions
