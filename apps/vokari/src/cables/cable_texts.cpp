#include "cables/cable_texts.hpp"

#include <array>
#include <string_view>

namespace vokari::audio_setup {
namespace {

struct Text {
    std::string_view error;  // as the check returns it
    std::string_view chinese;
    std::string_view english;  // empty: the error itself
};

// On Windows the check's English texts are the user's.
constexpr std::array kWindows{
    Text{"Cable is busy or capture is unavailable. Stop meeting audio and disable Windows 'Listen to this device', "
         "then retry",
         "线路正被占用或无法录音。请停止会议音频，并关闭 Windows 的“侦听此设备”，然后重试。", ""},
    Text{"Cable signal/isolation test failed. Check both cables, sample rates and Windows 'Listen to this device'",
         "线路信号/隔离检测未通过。请检查两条线缆、采样率和 Windows 的“侦听此设备”。", ""},
    Text{"Hi-Fi Cable input/output sample rates must match; use stereo 48 kHz",
         "Hi-Fi Cable 输入与输出的采样率必须一致；请使用立体声 48 kHz。", ""},
    Text{"Both cables must be ready; check driver status and sample rates",
         "两条线缆都须就绪；请检查驱动状态和采样率。", ""},
    Text{"Audio devices changed during the test; detect again", "检测期间音频设备有变化；请重新检测。", ""},
};

// On Linux the cables are sound-server devices: nothing of Windows' settings applies, and
// "Use Hi-Fi Cable" sets the format itself.
constexpr std::array kLinux{
    Text{kWindows[0].error,
         "线路正被占用或无法录音。请停止会议音频，并移除连到这两条线缆的回环（例如在 pavucontrol 中），然后重试。",
         "Cable is busy or capture is unavailable. Stop meeting audio and remove any loopback on the two cables (for "
         "example in pavucontrol), then retry."},
    Text{kWindows[1].error,
         "线路信号/隔离检测未通过。请检查两条线缆都在，且没有回环把一条线缆的声音送进另一条。",
         "Cable signal/isolation test failed. Check that both cables are there and that no loopback carries one "
         "cable's sound into the other."},
    Text{kWindows[2].error,
         "Hi-Fi Cable 输入与输出的采样率必须一致；点“使用 Hi-Fi Cable”即可设为立体声 48 kHz。",
         "Hi-Fi Cable input and output sample rates must match; \"Use Hi-Fi Cable\" sets both to stereo 48 kHz."},
    Text{kWindows[3].error, kWindows[3].chinese, ""},
    Text{kWindows[4].error, kWindows[4].chinese, ""},
    Text{"Hi-Fi Cable endpoints are not ready; detect again after installing or restarting Windows",
         "Hi-Fi Cable 的设备尚未就绪；请安装后重新检测。",
         "Hi-Fi Cable endpoints are not ready; detect again after installing it."},
};

}  // namespace

std::string cable_error_text(const std::string& error, bool english, platform::Desktop desktop) {
    const auto pick = [&](const auto& table) -> std::string {
        for (const auto& t : table) {
            if (t.error != error) continue;
            if (!english) return std::string(t.chinese);
            return std::string(t.english.empty() ? t.error : t.english);
        }
        return error;
    };
    return desktop == platform::Desktop::Linux ? pick(kLinux) : pick(kWindows);
}

}  // namespace vokari::audio_setup
