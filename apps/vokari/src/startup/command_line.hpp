#pragma once
// The command line's switches.
#include <string_view>

namespace vokari::wiring {

// Some argument after the program's name is exactly `name`.
bool has_switch(int argc, const char* const* argv, std::string_view name);
// "--list-audio-devices": list the capture endpoints and end.
inline bool wants_device_list(int argc, const char* const* argv) {
    return has_switch(argc, argv, "--list-audio-devices");
}
// "--hifi-setup": open the Hi-Fi Cable guide once the window is up.
inline bool wants_hifi_setup(int argc, const char* const* argv) { return has_switch(argc, argv, "--hifi-setup"); }

}  // namespace vokari::wiring
