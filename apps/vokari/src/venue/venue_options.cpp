/*
 * Builds the rows of the venue's pickers and writes a chosen row back into the venue settings. A
 * row pairs a code with a label: current_code gives the code the settings hold, option_row finds
 * its row, and apply_option stores a new choice. Device keys are "default", "uid:" with an id, or,
 * for inputs, a plain name that may carry "device:" in front. The device lists come from the
 * caller's last scan, and no state is kept here between calls.
 */
#include "venue/venue_options.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "devices/choices.hpp"
#include "settings/settings.hpp"
#include "settings/voice_options.hpp"
#include "voices/voice_library.hpp"

namespace vokari::venue {

namespace {

// The order is shared with provider_at, where index 1 is Gemini, 2 OpenAI and 3 Qwen; a row moved
// here must move there too.
constexpr std::array<std::string_view, 4> kVenueProviders{"doubao", "gemini", "openai", "qwen"};
// The Qwen row after the system voices: the service clones the speaker's voice as it goes.
constexpr std::string_view kQwenRealtime = "@realtime";
// Doubao's real-time cloning and its two system voices come before the saved voices.
constexpr std::size_t kDoubaoOptionRows = 3;

std::vector<VenueOption> language_options(const std::vector<std::string>& codes, bool english) {
    std::vector<VenueOption> out;
    for (const auto& c : codes) out.push_back({c, venue_settings::language_label(c, english)});
    return out;
}

std::vector<std::string> source_codes(const VenueSettings& venue) {
    const auto kind = venue_provider_kind(venue);
    if (kind == api::ProviderKind::Doubao) return {"zh", "en"};
    std::vector<std::string> out;
    for (auto c : api::service_source_languages(kind)) out.emplace_back(c);
    return out;
}

}  // namespace

api::ProviderKind venue_provider_kind(const VenueSettings& venue) { return venue.provider; }

// Any index outside 1 to 3 gives Doubao, including the -1 that option_row returns for no match.
api::ProviderKind provider_at(int index) {
    switch (index) {
        case 1: return api::ProviderKind::Gemini;
        case 2: return api::ProviderKind::OpenAI;
        case 3: return api::ProviderKind::Qwen;
        default: return api::ProviderKind::Doubao;
    }
}

namespace {

// "device:Desk mic" and "Desk mic" both give "Desk mic"; the 7 is the length of the prefix.
std::string_view named_input(std::string_view key) {
    return key.starts_with("device:") ? key.substr(7) : key;
}

// The chosen input's row when the list has none under its key: a device chosen by its name, or
// one that went away.
std::optional<VenueOption> unlisted_input(const std::string& key, const VenueDevices& devices, bool english) {
    // Before a scan has succeeded the input list is empty, and every chosen device would be
    // labelled as missing.
    if (key == "default" || !devices.scanned) return std::nullopt;
    const bool by_id = key.size() > 4 && key.starts_with("uid:");
    // A device listed by its id already has a row under this very key. One chosen by name does
    // not, since the listed rows carry "uid:" codes, so the next line gives it a row with its own
    // key.
    if (by_id && input_listed(key, devices)) return std::nullopt;
    if (!by_id && input_listed(key, devices)) return VenueOption{key, std::string(named_input(key))};
    std::string name(by_id ? key.substr(4) : named_input(key));
    // For "uid:42" with the device gone, the name remembered from earlier scans is used; if none
    // was seen, the label falls back to "42". A device chosen by name already has its name.
    if (const auto seen = by_id ? devices.input_names.find(name) : devices.input_names.end(); seen != devices.input_names.end())
        name = seen->second;
    return VenueOption{key, devices::device_choice_label(devices::DeviceChoice::missing_by_label(std::move(name)), english)};
}

}  // namespace

bool input_listed(const std::string& key, const VenueDevices& devices) {
    if (key == "default") return true;
    // A bare "uid:" has no id after the prefix, so it is treated as a name.
    const bool by_id = key.size() > 4 && key.starts_with("uid:");
    return std::any_of(devices.inputs.begin(), devices.inputs.end(), [&](const devices::DeviceEntry& d) {
        return by_id ? d.id == key.substr(4) : d.name == named_input(key);
    });
}

std::vector<VenueOption> field_options(VenueField field, const VenueSettings& venue, const VenueDevices& devices,
                                       bool english) {
    std::vector<VenueOption> out;
    switch (field) {
        case VenueField::Input: {
            std::string label = english ? "System default" : "系统默认";
            out.push_back({"default", std::move(label)});
            for (const auto& d : devices.inputs) out.push_back({"uid:" + d.id, d.name});
            // Added last, so that option_row still finds a row for the current key when the scan
            // lists none under it.
            if (auto chosen = unlisted_input(venue.input, devices, english)) out.push_back(std::move(*chosen));
            return out;
        }
        case VenueField::Output:
            // The system default's row names the device in the interface language.
            for (auto& o : devices::output_device_options(devices.outputs, devices.default_output)) {
                std::string label = devices::output_option_label(o, english);
                out.push_back({std::move(o.id), std::move(label)});
            }
            return out;
        case VenueField::Service:
            for (auto p : kVenueProviders) out.push_back({std::string(p), std::string(p)});
            return out;
        case VenueField::SourceLanguage: return language_options(source_codes(venue), english);
        case VenueField::TargetLanguage:
            return language_options(venue_settings::provider_language_table(venue), english);
        // Voices depend on the saved voices in the settings, which are not passed here;
        // voice_options builds those rows.
        case VenueField::Voice: break;
    }
    return out;
}

std::vector<VenueOption> voice_options(const Settings& settings, const VenueSettings& venue, bool english) {
    // The pickers' rows for the settings as the venue speaks.
    Settings voices = settings;
    // The venue's voice choices replace those in a copy, so the caller's settings stay unchanged
    // while the rest of them, saved voices included, still feeds the rows.
    voices.qwen_voice = venue.qwen_voice;
    voices.qwen_realtime_clone = venue.qwen_realtime_clone;
    voices.selected_qwen_clone = venue.selected_qwen_clone;
    voices.doubao_voice = venue.doubao_voice;
    voices.selected_doubao_clone = venue.selected_doubao_clone;
    const auto o = voice_settings::voice_options(voices, english);
    std::vector<VenueOption> out;
    const auto kind = venue_provider_kind(venue);
    if (kind == api::ProviderKind::Qwen) {
        for (std::size_t i = 0; i < o.qwen_ids.size(); ++i) {
            // Rows after the real-time one are saved voices. apply_option relies on this flag, not
            // on the row number, to decide which field the code goes to.
            out.push_back({o.qwen_ids[i], o.qwen_labels[i], i > static_cast<std::size_t>(voice_settings::kQwenRealtimeRow)});
        }
    } else if (kind == api::ProviderKind::Doubao) {
        // Rows 0 to 2 are the built-in choices; from row 3 on they are saved voices and must pass
        // the check below. A skipped voice leaves no gap, so a row's position in the result can
        // differ from i.
        for (std::size_t i = 0; i < o.doubao_ids.size(); ++i) {
            const bool saved = i >= kDoubaoOptionRows;
            // No first-use question is asked here: a voice that cannot speak yet is not offered.
            if (saved && !voices::doubao_clone_for_use(voices, o.doubao_ids[i])) continue;
            out.push_back({o.doubao_ids[i], o.doubao_labels[i], saved});
        }
    }
    // Empty for Gemini and OpenAI, which have no voice rows here.
    return out;
}

std::string current_code(VenueField field, const VenueSettings& venue) {
    switch (field) {
        case VenueField::Input: return venue.input;
        case VenueField::Output: return venue.output;
        case VenueField::Service: return std::string(provider_text(venue.provider));
        case VenueField::SourceLanguage: return venue.source_language;
        case VenueField::TargetLanguage: return venue.target_language;
        case VenueField::Voice:
            if (venue_provider_kind(venue) == api::ProviderKind::Qwen) {
                // A saved voice wins over real-time cloning, which wins over the system voice.
                // apply_option must therefore clear the stronger choices when a weaker one is
                // picked.
                if (!venue.selected_qwen_clone.empty()) return venue.selected_qwen_clone;
                return venue.qwen_realtime_clone ? std::string(kQwenRealtime) : venue.qwen_voice;
            }
            // Reached for every provider but Qwen. For Gemini and OpenAI the code matches no row,
            // as voice_options gives them none.
            return venue.selected_doubao_clone.empty() ? venue.doubao_voice : venue.selected_doubao_clone;
    }
    return {};
}

int option_row(const std::vector<VenueOption>& options, const std::string& code) {
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i].code == code) return static_cast<int>(i);
    }
    return -1;
}

bool apply_option(VenueField field, const VenueOption& option, VenueSettings& venue) {
    switch (field) {
        case VenueField::Input: venue.input = option.code; return true;
        case VenueField::Output: venue.output = option.code; return true;
        // Nothing is stored for a service; false tells the caller that the venue is unchanged.
        case VenueField::Service: return false;
        case VenueField::SourceLanguage:
            venue.source_language = option.code;
            // Run after the new source is stored, because the call gets only the venue and has to
            // see the new language.
            venue_settings::valid_venue_target(venue);
            return true;
        case VenueField::TargetLanguage: venue.target_language = option.code; return true;
        case VenueField::Voice:
            if (venue_provider_kind(venue) == api::ProviderKind::Qwen) {
                if (option.saved_voice) {
                    venue.qwen_realtime_clone = false;
                    venue.selected_qwen_clone = option.code;
                    return true;
                }
                // Picking "@realtime" sets the flag and leaves qwen_voice alone, so the earlier
                // system voice is still there afterwards. Picking a system voice clears the flag
                // and stores its code.
                venue.qwen_realtime_clone = option.code == kQwenRealtime;
                if (!venue.qwen_realtime_clone) venue.qwen_voice = option.code;
                // Without this, current_code would go on returning the saved voice and the new
                // choice would have no effect.
                venue.selected_qwen_clone.clear();
            } else if (option.saved_voice) {
                // The option's voice stays for when the saved one is gone.
                venue.selected_doubao_clone = option.code;
            } else {
                venue.doubao_voice = option.code;
                venue.selected_doubao_clone.clear();
                venue_settings::valid_venue_target(venue);
            }
            return true;
    }
    return false;
}

std::vector<VenueOption> additional_output_devices(const VenueDevices& devices) {
    std::vector<VenueOption> out;
    for (const auto& d : devices.outputs) out.push_back({"uid:" + d.id, d.name});
    return out;
}

// Gives an id only if the speaker is in the scanned outputs. The default is held to the same test,
// so a default device missing from that list gives nothing, as does a key in any other form.
std::optional<std::string> resolve_output_key(const std::string& key, const VenueDevices& devices) {
    std::optional<std::string> id;
    if (key == "default") {
        id = devices.default_output;
    } else if (key.size() >= 4 && key.starts_with("uid:")) {
        id = key.substr(4);
    }
    if (!id) return std::nullopt;
    for (const auto& d : devices.outputs) {
        if (d.id == *id) return id;
    }
    return std::nullopt;
}

std::string resolve_input_key(const std::string& key, const VenueDevices& devices) {
    // With no known default the key stays "default". Unlike the output side, the result is not
    // checked against the device list.
    if (key == "default") return devices.default_input ? "uid:" + *devices.default_input : key;
    return key;
}

std::vector<VenueOutputSettings> run_outputs(const VenueSettings& venue) {
    // The main output comes first and is present even without multi_output, so the result is never
    // empty.
    std::vector<VenueOutputSettings> out{{venue.output, venue.target_language}};
    if (venue.multi_output) out.insert(out.end(), venue.additional_outputs.begin(), venue.additional_outputs.end());
    return out;
}

// Finds two outputs that play on the same speaker and returns their positions counted from 1, the
// earlier first. With a as the default speaker, the outputs "default", "uid:b" and "uid:a" resolve
// to a, b and a, which gives {1, 3}. Comparing resolved ids is what catches "default" against the
// same device chosen by id.
std::optional<std::pair<std::size_t, std::size_t>> shared_speaker(const VenueSettings& venue,
                                                                  const VenueDevices& devices) {
    const auto outputs = run_outputs(venue);
    // A speaker the list no longer has is told by its key.
    const auto speaker = [&](const VenueOutputSettings& o) { return resolve_output_key(o.output, devices).value_or(o.output); };
    for (std::size_t later = 1; later < outputs.size(); ++later) {
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            if (speaker(outputs[earlier]) == speaker(outputs[later])) return std::pair{earlier + 1, later + 1};
        }
    }
    return std::nullopt;
}

}  // namespace vokari::venue
