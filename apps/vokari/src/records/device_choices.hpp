#pragma once
// The device and listen-source rows as the window's groups hand them to each other: plain values,
// so the shared handler records can hold them without the device code that fills them.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace vokari::devices {

struct DeviceChoice {
    enum class Kind : std::uint8_t { Off, MissingByLabel, Device, MissingById };
    Kind kind = Kind::Off;
    std::string id;     // Device, MissingById
    std::string name;   // Device
    std::string label;  // MissingByLabel; MissingById: the name it had while it was there, when known

    static DeviceChoice off() { return {}; }
    static DeviceChoice device(std::string id, std::string name) { return {Kind::Device, std::move(id), std::move(name), {}}; }
    static DeviceChoice missing_by_id(std::string id) { return {Kind::MissingById, std::move(id), {}, {}}; }
    static DeviceChoice missing_by_label(std::string label) { return {Kind::MissingByLabel, {}, {}, std::move(label)}; }
    bool operator==(const DeviceChoice&) const = default;
};

struct OutputOption {
    // The system's default output, a listed device, or a saved device that is not listed.
    enum class Kind : std::uint8_t { Default, Device, Missing };
    std::string id;  // the key
    Kind kind = Kind::Device;
    // Default: the device the system plays on now, empty when none is listed; Device: its name;
    // Missing: the name it had when it was last seen, else its id.
    std::string name;
    bool operator==(const OutputOption&) const = default;

    static OutputOption system_default(std::string name) { return {"default", Kind::Default, std::move(name)}; }
    static OutputOption device(std::string id, std::string name) { return {std::move(id), Kind::Device, std::move(name)}; }
    static OutputOption missing(std::string id, std::string name) { return {std::move(id), Kind::Missing, std::move(name)}; }
};

struct ListenSource {
    enum class Kind : std::uint8_t { Off, MeetingBus, System, Process, App };
    Kind kind = Kind::Off;
    // Process: the identity the audio host reported, checked again when capture starts.
    std::optional<std::uint64_t> start_time;
    std::string exe;
    std::string label;
    std::int32_t pid = 0;
    // App: the saved name of an application that is not running.
    std::string name;

    static ListenSource off() { return {}; }
    static ListenSource meeting_bus() { return of(Kind::MeetingBus); }
    static ListenSource system() { return of(Kind::System); }
    static ListenSource of(Kind kind) {
        ListenSource s;
        s.kind = kind;
        return s;
    }
    static ListenSource process(std::optional<std::uint64_t> start_time, std::string exe, std::string label, std::int32_t pid) {
        return {Kind::Process, start_time, std::move(exe), std::move(label), pid, {}};
    }
    static ListenSource app(std::string name) { return {Kind::App, std::nullopt, {}, {}, 0, std::move(name)}; }
    bool operator==(const ListenSource&) const = default;
};

// The rows' labels by their kind: a device's name as it is, the program's own words otherwise,
// in English for the window in English ("关闭", "设备未连接 · USB Mic", "System default · Speakers").
std::string device_choice_label(const DeviceChoice& choice, bool english = false);
std::string output_option_label(const OutputOption& option, bool english = false);
std::string listen_source_label(const ListenSource& source);

}  // namespace vokari::devices
