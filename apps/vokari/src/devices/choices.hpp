#pragma once
// The three audio pickers: microphone, listen output and listen source. A saved key whose
// device or application is gone gets an entry of its own and stays selected.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devices/audio_devices.hpp"
#include "devices/listen_source.hpp"
#include "settings/settings.hpp"
#include "vokari/core/result.hpp"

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

// The settings' choice that selects `choice`.
MicChoice mic_choice(const DeviceChoice& choice);
// The row's label by its kind, as output_option_label words it ("关闭", "设备未连接 · USB Mic").
std::string device_choice_label(const DeviceChoice& choice, bool english = false);

// Off, then one entry per filtered capture device.
Result<std::vector<DeviceChoice>, Error> input_device_choices();
std::vector<DeviceChoice> input_device_choices_or_default();
std::vector<DeviceChoice> device_choices_from(const std::vector<DeviceEntry>& devices);

std::size_t find_or_add_device_choice(std::vector<DeviceChoice>& choices, const MicChoice& saved,
                                      const std::optional<std::string>& default_id);
std::size_t resolve_saved_device_choice(std::vector<DeviceChoice>& choices, const MicChoice& saved);
// The capture device a saved microphone choice stands for, as the microphone picker of a meeting
// resolves it: "uid:<id>" of a device that is there; none when the choice is off or its device is gone.
std::optional<std::string> saved_microphone_device(std::vector<DeviceChoice> choices, const MicChoice& saved);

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
// The row's label by its kind: the device's name as it is, the program's own words in Chinese or,
// for the window in English, in English ("系统默认 · Speakers", "System default · Speakers").
std::string output_option_label(const OutputOption& option, bool english = false);

std::vector<OutputOption> output_device_options(const std::vector<DeviceEntry>& devices,
                                                const std::optional<std::string>& default_id);
void append_device_options(std::vector<OutputOption>& options, const std::vector<DeviceEntry>& devices);
std::size_t find_or_add_output_option(std::vector<OutputOption>& options, const std::string& key);

// The settings' choice that selects `source`.
ListenChoice listen_choice(const ListenSource& source);
std::size_t find_or_add_listen_source(std::vector<ListenSource>& sources, const ListenChoice& choice);

}  // namespace vokari::devices
