#pragma once
// Names and tags of the two VB-Audio cables, shared by the installer and the main program's
// detection. On Linux a cable is a null sink (the render side) plus a remap source on its
// monitor (the capture side), named and tagged as below.
#include <string_view>

namespace vokari::cables {

// Hardware ids the cable drivers register; compared ignoring ASCII case.
inline constexpr std::string_view kVbCableHardwareId = "VBAudioVACWDM";
inline constexpr std::string_view kHifiCableHardwareId = "VBAudioHFVAIO";

// Property keys of the Linux stand-ins.
inline constexpr std::string_view kHardwareIdProperty = "vokari.hardware_id";
inline constexpr std::string_view kDevnodeStatusProperty = "vokari.devnode_status";
inline constexpr std::string_view kFormFactorProperty = "device.form_factor";
inline constexpr std::string_view kDescriptionProperty = "device.description";

struct CableNames {
    std::string_view hardware_id;
    std::string_view sink_name;        // the null sink
    std::string_view sink_description;  // the render endpoint's name
    std::string_view source_name;      // the remap source on the sink's monitor
    std::string_view source_description;  // the capture endpoint's name
};

inline constexpr CableNames kVbCable{kVbCableHardwareId, "vb_cable_input", "CABLE Input (VB-Audio Virtual Cable)",
                                     "vb_cable_output", "CABLE Output (VB-Audio Virtual Cable)"};
inline constexpr CableNames kHifiCable{kHifiCableHardwareId, "hifi_cable_input",
                                       "Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)", "hifi_cable_output",
                                       "Hi-Fi Cable Output (VB-Audio Hi-Fi Cable)"};

// vokari-driver-setup's exit code for "installed, Windows must restart" (and for a cable that
// is installed but not yet usable). A Linux exit status keeps only its low 8 bits, so there the
// main program sees 194 and reads it as this code.
inline constexpr int kDriverSetupRestartExitCode = 3010;
inline constexpr int kDriverSetupRestartExitStatusLinux = kDriverSetupRestartExitCode & 0xFF;
// Its exit code for a sound server that runs but refuses to load the cable's modules.
inline constexpr int kDriverSetupRefusedExitCode = 4;

// Why the cables cannot be looked at on Linux, where they are the sound server's devices: no
// server answers (the program's detection fails with ErrorCode::SoundServerUnreachable), or it
// answered but gave no device list (the driver set-up's). In the application's Chinese; the window
// shows them in the interface language.
inline constexpr const char* kSoundServerUnreachable = "无法连接声音服务（PulseAudio），请确认它正在运行";
inline constexpr const char* kSoundServerUnlisted = "无法读取声音服务的设备列表";

}  // namespace vokari::cables
