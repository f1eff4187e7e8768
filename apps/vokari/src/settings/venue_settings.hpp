#pragma once
// Venue interpretation settings: the record under the key "venue" of settings.toml, and the
// language tables the venue offers for it.
#include <string>
#include <string_view>
#include <vector>

#include "settings/toml_io.hpp"
#include "vokari/api/languages.hpp"

namespace vokari {

struct VenueOutputSettings {
    std::string output;
    std::string target_language;
    bool operator==(const VenueOutputSettings&) const = default;
};

// The service as the files name it: "doubao", "gemini", "openai", "qwen"; and the service a name
// stands for, nothing for a name no service has.
std::string_view provider_text(api::ProviderKind kind);
std::optional<api::ProviderKind> provider_named(std::string_view text);

struct VenueSettings {
    std::string input = "default";
    std::string output = "default";
    api::ProviderKind provider = api::ProviderKind::Doubao;
    std::string source_language = "zh";
    std::string target_language = "en";
    bool multi_output = false;
    std::vector<VenueOutputSettings> additional_outputs;
    std::string qwen_voice = "Tina";
    bool qwen_realtime_clone = true;
    std::string selected_qwen_clone;
    std::string doubao_voice;
    std::string selected_doubao_clone;
    bool operator==(const VenueSettings&) const = default;

    toml_io::Table serialize() const;
    // Missing keys take the defaults above; additional outputs need both of their keys.
    static Result<VenueSettings> deserialize(const toml_io::RecordReader& r);
    // The additional outputs as one array of tables (an empty list gives an empty array).
    static toml_io::Value serialize_outputs(const std::vector<VenueOutputSettings>& outputs);
};

namespace venue_settings {

// The target codes the record's service offers: Qwen its 29 output codes, Gemini and OpenAI
// their lists; Doubao (and any unknown service) the codes reachable from the source language.
std::vector<std::string> provider_language_table(const VenueSettings& venue);

// Brings the record's languages in line with its service: a Doubao source other than zh or en
// becomes zh, a target outside the list becomes en (else the list's first code), and every
// additional output outside the list takes the new target.
void valid_venue_target(VenueSettings& venue);

// "自动识别" / "Auto detect" for "auto", the native name of a catalogue code, else the code.
std::string language_label(std::string_view code, bool english_ui);

}  // namespace venue_settings

}  // namespace vokari
