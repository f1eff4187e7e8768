#pragma once
// The choices the venue panel offers for each venue setting, as codes with their labels, and the
// outputs a venue run plays to. Pure functions of the venue record and the device lists.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "devices/audio_devices.hpp"
#include "settings/settings.hpp"
#include "settings/venue_settings.hpp"
#include "vokari/api/languages.hpp"

namespace vokari::venue {

struct VenueOption {
    std::string code;
    std::string label;
    // A saved voice of the user's own: its code is the voice's id.
    bool saved_voice = false;
    bool operator==(const VenueOption&) const = default;
};

// The devices the venue can use, as the catalogue found them.
struct VenueDevices {
    std::vector<devices::DeviceEntry> inputs;
    std::vector<devices::DeviceEntry> outputs;
    std::optional<std::string> default_input;   // bare id
    std::optional<std::string> default_output;  // bare id
    // The name of every input listed since start, by bare id: a gone one is named as it was.
    std::map<std::string, std::string> input_names;
    // False until the catalogue's first scan lands: nothing is known to be gone before it.
    bool scanned = false;
    bool operator==(const VenueDevices&) const = default;
};

// The fields of save_venue_settings, in the window's numbering.
enum class VenueField : int { Input = 0, Output = 1, Service = 2, SourceLanguage = 3, TargetLanguage = 4, Voice = 5 };

api::ProviderKind venue_provider_kind(const VenueSettings& venue);

// The service of a window number (Doubao for any other number).
api::ProviderKind provider_at(int index);

// Whether the input the key names is listed: "default" always is, "uid:<id>" by its id, any
// other key ("device:" and a name, or a bare name) by the device's name.
bool input_listed(const std::string& key, const VenueDevices& devices);

// The list a field chooses from; the current row is the code's position. A chosen input that is
// not listed is the input list's last row, "设备未连接 · " and the name it had. The voice field's list
// needs the saved voices: voice_options gives it, this gives none.
std::vector<VenueOption> field_options(VenueField field, const VenueSettings& venue, const VenueDevices& devices,
                                       bool english);
// The voices the venue may speak with: the voice pickers' rows for the settings with the venue's
// voice values in place of their own, saved voices among them (a Doubao one only once it can
// speak: trained, and a postpaid one's first-use charge approved).
std::vector<VenueOption> voice_options(const Settings& settings, const VenueSettings& venue, bool english);
// The code the record holds for a field.
std::string current_code(VenueField field, const VenueSettings& venue);
// Row of `code` in `options`, or -1.
int option_row(const std::vector<VenueOption>& options, const std::string& code);
// Writes the option's code into the field; false for a field this cannot set (Service).
bool apply_option(VenueField field, const VenueOption& option, VenueSettings& venue);

// The speakers an additional output may choose: every output device ("uid:<id>").
std::vector<VenueOption> additional_output_devices(const VenueDevices& devices);

// "default" takes the list's default device, "uid:<id>" that id; the id must be listed.
std::optional<std::string> resolve_output_key(const std::string& key, const VenueDevices& devices);
// The input as the device check takes it: "uid:<id>" (the default resolved) or a name.
std::string resolve_input_key(const std::string& key, const VenueDevices& devices);

// The outputs of a run: the main one, then the additional ones when several are on.
std::vector<VenueOutputSettings> run_outputs(const VenueSettings& venue);
// The first two outputs of a run (numbered from 1) that would play to one speaker, if any: one
// device cannot take two outputs' speech.
std::optional<std::pair<std::size_t, std::size_t>> shared_speaker(const VenueSettings& venue,
                                                                  const VenueDevices& devices);

}  // namespace vokari::venue
