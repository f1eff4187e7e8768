#pragma once
// What a group of the application's handlers connects the window's controllers' signals to.
#include "vokari/ui/main_window.hpp"

#include <QObject>

#include <cstddef>
#include <cstdint>

namespace vokari::ui {

// The program's groups of handlers, each registered with its own receiver.
enum class HandlerGroup : std::uint8_t {
    Account,
    AccountPages,
    ApiKeyGuide,
    Contact,
    DeviceWindow,
    Devices,
    DriverInstall,
    EarMonitor,
    History,
    MeetingLanguages,
    Preferences,
    Service,
    Session,
    SessionMode,
    SetupTips,
    SystemSoundSettings,
    Venue,
    VoiceChoices,
    Voices,
    WindowServices,
};
inline constexpr std::size_t kHandlerGroups = std::size_t(HandlerGroup::WindowServices) + 1;

// The receiver of `group`: it goes with the window, and registering the group again deletes the
// earlier one and with it its connections, as a handler of one of the window's callbacks is
// replaced.
inline QObject* handler_receiver(const MainWindow& window, HandlerGroup group) { return window.fresh_receiver(group); }

}  // namespace vokari::ui
