#pragma once
// The set-up's driver install: the virtual cable installer and the page of the cable maker's ASIO
// bridge.
#include <functional>
#include <memory>

#include "shell/handler_context.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::actions {

struct DriverInstallPorts {
    SharedSettings settings;
    std::shared_ptr<AudioSelection> audio;  // may be empty
    // The one writer of the settings file; none: the cable installer writes at once.
    std::shared_ptr<settings::SettingsWriter> settings_writer;
    // The device refresh an installed cable asks for; none: no refresh.
    std::function<void(const ui::MainWindow&)> refresh_devices;
};

void register_driver_install_handlers(const ui::MainWindow& window, DriverInstallPorts ports);

}  // namespace vokari::actions
