#pragma once
// The three audio pickers: microphone, listen output and listen source. A saved key whose
// device or application is gone gets an entry of its own and stays selected.
#include <cstddef>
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

std::string device_choice_key(const DeviceChoice& choice);
std::string device_choice_label(const DeviceChoice& choice);

// Off, then one entry per filtered capture device.
Result<std::vector<DeviceChoice>, Error> input_device_choices();
std::vector<DeviceChoice> input_device_choices_or_default();
std::vector<DeviceChoice> device_choices_from(const std::vector<DeviceEntry>& devices);

std::size_t find_or_add_device_choice(std::vector<DeviceChoice>& choices, const std::string& key,
                                      const std::optional<std::string>& default_id);
std::size_t resolve_saved_device_choice(std::vector<DeviceChoice>& choices, const std::string& key);
// The capture device a saved microphone key ("default", "uid:<id>", "device:<name>") stands for,
// as the microphone picker of a meeting resolves it: "uid:<id>" of a device that is there; none
// when the key is off or its device is gone.
std::optional<std::string> saved_microphone_device(std::vector<DeviceChoice> choices, const std::string& key);

struct OutputOption {
    std::string id;  // the key
    std::string label;
    bool operator==(const OutputOption&) const = default;
};

std::vector<OutputOption> output_device_options(const std::vector<DeviceEntry>& devices,
                                                const std::optional<std::string>& default_id);
void append_device_options(std::vector<OutputOption>& options, const std::vector<DeviceEntry>& devices);
std::size_t find_or_add_output_option(std::vector<OutputOption>& options, const std::string& key);

// The settings' choice that selects `source`.
ListenChoice listen_choice(const ListenSource& source);
std::size_t find_or_add_listen_source(std::vector<ListenSource>& sources, const ListenChoice& choice);

}  // namespace vokari::devices
