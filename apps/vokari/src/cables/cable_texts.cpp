/*
 * Turns an error into the sentence the user reads, by looking up the cable fault it carries in a
 * Windows or a Linux table. An empty entry falls back to the fault's own message, and an error
 * without a cable fault keeps its message as it is. The Linux table defers to the Windows one for
 * faults whose wording fits both desktops.
 */
#include "cables/cable_texts.hpp"

#include <string_view>

#include "vokari/cables/cable_fault.hpp"

namespace vokari::audio_setup {
namespace {

using cables::CableFault;

// Holds views, not copies: the entries must be string literals, as a view of a temporary string
// would dangle once the table function returns.
struct Text {
    std::string_view chinese;
    std::string_view english;  // empty: the fault's own message
};

// On Windows the check's English messages are the user's.
Text windows_text(CableFault fault) {
    switch (fault) {
        case CableFault::Busy:
            return {"线路正被占用或无法录音。请停止会议音频，并关闭 Windows 的“侦听此设备”，然后重试。", ""};
        case CableFault::SignalFailed:
            return {"线路信号/隔离检测未通过。请检查两条线缆、采样率和 Windows 的“侦听此设备”。", ""};
        case CableFault::HifiRatesDiffer: return {"Hi-Fi Cable 输入与输出的采样率必须一致；请使用立体声 48 kHz。", ""};
        case CableFault::CablesNotReady: return {"两条线缆都须就绪；请检查驱动状态和采样率。", ""};
        case CableFault::DevicesChanged: return {"检测期间音频设备有变化；请重新检测。", ""};
        case CableFault::HifiEndpointsNotReady: break;  // the set-up's own words, untranslated
    }
    // Both fields are empty here, so either language gets the fault's own message.
    return {};
}

// On Linux the cables are sound-server devices: nothing of Windows' settings applies, and
// "Use Hi-Fi Cable" sets the format itself.
Text linux_text(CableFault fault) {
    switch (fault) {
        case CableFault::Busy:
            return {"线路正被占用或无法录音。请停止会议音频，并移除连到这两条线缆的回环（例如在 pavucontrol 中），然后重试。",
                    "Cable is busy or capture is unavailable. Stop meeting audio and remove any loopback on the two "
                    "cables (for example in pavucontrol), then retry."};
        case CableFault::SignalFailed:
            return {"线路信号/隔离检测未通过。请检查两条线缆都在，且没有回环把一条线缆的声音送进另一条。",
                    "Cable signal/isolation test failed. Check that both cables are there and that no loopback carries "
                    "one cable's sound into the other."};
        case CableFault::HifiRatesDiffer:
            return {"Hi-Fi Cable 输入与输出的采样率必须一致；点“使用 Hi-Fi Cable”即可设为立体声 48 kHz。",
                    "Hi-Fi Cable input and output sample rates must match; \"Use Hi-Fi Cable\" sets both to stereo 48 "
                    "kHz."};
        case CableFault::HifiEndpointsNotReady:
            return {"Hi-Fi Cable 的设备尚未就绪；请安装后重新检测。",
                    "Hi-Fi Cable endpoints are not ready; detect again after installing it."};
        case CableFault::CablesNotReady:
        case CableFault::DevicesChanged: break;
    }
    // These entries have no English text, so on Linux too an English reader gets the fault's own
    // message.
    return windows_text(fault);
}

}  // namespace

std::string cable_error_text(const Error& error, bool english, platform::Desktop desktop) {
    const auto fault = cables::cable_fault_of(error);
    if (!fault) return error.message;
    // Every desktop other than Linux gets the Windows wording.
    const Text t = desktop == platform::Desktop::Linux ? linux_text(*fault) : windows_text(*fault);
    const std::string_view shown = english ? t.english : t.chinese;
    return std::string(shown.empty() ? std::string_view(cables::cable_fault_message(*fault)) : shown);
}

std::string use_hifi_failure_text(const Error& error, bool english, platform::Desktop desktop) {
    // Only a failed settings write is wrapped: in English, the message "disk full" gives "Couldn't
    // use the Hi-Fi Cable: the settings could not be saved (disk full)".
    std::string why = error.code == ErrorCode::SettingsWrite
                          ? (english ? "the settings could not be saved (" : "设置未能保存（") + error.message +
                                (english ? ")" : "）")
                          : cable_error_text(error, english, desktop);
    return (english ? "Couldn't use the Hi-Fi Cable: " : "未能使用 Hi-Fi Cable：") + why;
}

}  // namespace vokari::audio_setup
