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
#include "records/device_choices.hpp"
#include "settings/settings.hpp"
#include "vokari/core/result.hpp"

namespace vokari::devices {

// The settings' choice that selects `choice`.
MicChoice mic_choice(const DeviceChoice& choice);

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


std::vector<OutputOption> output_device_options(const std::vector<DeviceEntry>& devices,
                                                const std::optional<std::string>& default_id);
void append_device_options(std::vector<OutputOption>& options, const std::vector<DeviceEntry>& devices);
std::size_t find_or_add_output_option(std::vector<OutputOption>& options, const std::string& key);

// The settings' choice that selects `source`.
ListenChoice listen_choice(const ListenSource& source);
std::size_t find_or_add_listen_source(std::vector<ListenSource>& sources, const ListenChoice& choice);

}  // namespace vokari::devices
