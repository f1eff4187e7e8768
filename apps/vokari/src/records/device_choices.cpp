/*
 * Builds the text of device, output and listen-source rows by switching on each row's kind,
 * without state or device lookups. Device and output rows take their language from a flag and
 * share one wording for absent devices, while listen-source rows have Chinese wording only.
 */
#include "records/device_choices.hpp"

#include <string_view>

namespace vokari::devices {

namespace {
std::string missing_device(std::string_view name, bool english) {
    return (english ? "Device disconnected · " : "设备未连接 · ") + std::string(name);
}
}  // namespace

std::string device_choice_label(const DeviceChoice& choice, bool english) {
    switch (choice.kind) {
        // Leaves the switch to share the final return with values outside the enumerators.
        case DeviceChoice::Kind::Off: break;
        case DeviceChoice::Kind::MissingByLabel: return missing_device(choice.label, english);
        case DeviceChoice::Kind::Device: return choice.name;
        // The id stands in when no label is known: id "x1" without a label gives "Device
        // disconnected · x1".
        case DeviceChoice::Kind::MissingById: return missing_device(choice.label.empty() ? choice.id : choice.label, english);
    }
    return english ? "Off" : "关闭";
}

std::string output_option_label(const OutputOption& option, bool english) {
    switch (option.kind) {
        case OutputOption::Kind::Default:
            if (option.name.empty()) return english ? "System default (no speaker found)" : "系统默认（未找到扬声器）";
            return (english ? "System default · " : "系统默认 · ") + option.name;
        case OutputOption::Kind::Device: return option.name;
        case OutputOption::Kind::Missing: return missing_device(option.name, english);
    }
    return option.name;
}

std::string listen_source_label(const ListenSource& source) {
    switch (source.kind) {
        case ListenSource::Kind::Off:
            return "关闭";
        case ListenSource::Kind::MeetingBus:
            return "会议扬声器 · Hi-Fi Cable（推荐）";
        case ListenSource::Kind::System:
            return "系统声音（所有应用）";
        case ListenSource::Kind::Process:
            // The pid tells apart processes with equal labels: "Player" with pid 42 gives "Player
            // (42)".
            return source.label + " (" + std::to_string(source.pid) + ")";
        case ListenSource::Kind::App:
            return "应用未运行 · " + source.name;
    }
    return "关闭";
}

}  // namespace vokari::devices
