/*
 * Converts the venue record to and from its table and keeps its languages within what the chosen
 * service offers. One field table drives both directions, so serialize and deserialize cover the
 * same keys, with a function pair standing in where a member is not a plain value. Reading does
 * not check that the languages fit the service; valid_venue_target does that as a separate step,
 * measuring the record against provider_language_table.
 */
#include "settings/venue_settings.hpp"

#include <algorithm>
#include <array>

#include "settings/languages.hpp"
#include "settings/record_fields.hpp"
#include "vokari/api/languages.hpp"
#include "vokari/providers/provider_voices.hpp"

namespace vokari {

using toml_io::RecordReader;
using toml_io::Table;
using toml_io::Value;

toml_io::Value VenueSettings::serialize_outputs(const std::vector<VenueOutputSettings>& outputs) {
    toml_io::Array items;
    items.reserve(outputs.size());
    for (const auto& o : outputs) items.emplace_back(Table().add("output", o.output).add("target_language", o.target_language));
    return Value(std::move(items));
}

namespace {

// Appends to the list, so it relies on the record starting with no outputs, as the fresh one in
// deserialize does. An entry is added after both of its keys have been read, so a half-filled
// output does not get in.
toml_io::ReadStatus read_outputs(const RecordReader& r, std::string_view key, VenueSettings& out) {
    return r.records(key, [&](const RecordReader& e) -> toml_io::ReadStatus {
        VenueOutputSettings o;
        VOKARI_TRY_STATUS(e.required_text("output", o.output));
        VOKARI_TRY_STATUS(e.required_text("target_language", o.target_language));
        out.additional_outputs.push_back(std::move(o));
        return {};
    });
}

std::optional<Value> write_outputs(const VenueSettings& venue) {
    return VenueSettings::serialize_outputs(venue.additional_outputs);
}

std::optional<Value> write_venue_provider(const VenueSettings& venue) {
    return Value(std::string(provider_text(venue.provider)));
}
// All four services serve a venue; a name this version does not know reads as Doubao.
toml_io::ReadStatus read_venue_provider(const RecordReader& r, std::string_view key, VenueSettings& out) {
    // Starts as the current provider's name, so a text the read leaves untouched maps back to the
    // same provider.
    std::string text(provider_text(out.provider));
    VOKARI_TRY_STATUS(r.text(key, text));
    // The unknown name itself is not kept: the next serialize writes Doubao's name in its place.
    out.provider = provider_named(text).value_or(api::ProviderKind::Doubao);
    return {};
}

// The strings are the keys in the saved file. Renaming one makes existing values read as missing,
// and a member without a row here is neither saved nor loaded.
constexpr toml_io::Field<VenueSettings> kVenueFields[] = {
    {"input", &VenueSettings::input},
    {"output", &VenueSettings::output},
    {"provider", toml_io::NestedField<VenueSettings>{write_venue_provider, read_venue_provider}},
    {"source_language", &VenueSettings::source_language},
    {"target_language", &VenueSettings::target_language},
    {"multi_output", &VenueSettings::multi_output},
    {"additional_outputs", toml_io::NestedField<VenueSettings>{write_outputs, read_outputs}},
    {"qwen_voice", &VenueSettings::qwen_voice},
    {"qwen_realtime_clone", &VenueSettings::qwen_realtime_clone},
    {"selected_qwen_clone", &VenueSettings::selected_qwen_clone},
    {"doubao_voice", &VenueSettings::doubao_voice},
    {"selected_doubao_clone", &VenueSettings::selected_doubao_clone},
};

}  // namespace

Table VenueSettings::serialize() const { return toml_io::write_fields<VenueSettings>(*this, kVenueFields); }

Result<VenueSettings> VenueSettings::deserialize(const RecordReader& r) {
    VenueSettings out;
    VOKARI_TRY_STATUS(toml_io::read_fields<VenueSettings>(r, out, kVenueFields));
    return out;
}

namespace venue_settings {

namespace {

using api::ProviderKind;

bool fixed_voice(const VenueSettings& venue) {
    return providers::is_doubao_system_voice(venue.doubao_voice);
}

// Compares whole codes, so "zh" is not found in a list that holds just "zh-Hans".
bool contains(const std::vector<std::string>& list, std::string_view code) {
    return std::find(list.begin(), list.end(), code) != list.end();
}

}  // namespace

std::vector<std::string> provider_language_table(const VenueSettings& venue) {
    ProviderKind kind = venue.provider;
    std::vector<std::string> out;
    for (std::string_view code : languages::provider_languages(kind)) {
        // Doubao's codes depend on the source language and on whether the voice is a system one,
        // so its table has to be fetched again after either changes. The other services give their
        // full list whatever the source.
        if (kind == ProviderKind::Doubao &&
            !api::supports_language_pair(kind, fixed_voice(venue), venue.source_language, code))
            continue;
        out.emplace_back(code);
    }
    return out;
}

void valid_venue_target(VenueSettings& venue) {
    ProviderKind kind = venue.provider;
    std::string target = venue.target_language;
    if (kind == ProviderKind::Doubao) {
        // Has to come before the table is built, because Doubao's table is filtered by this
        // source. A record with source "ja" is thus measured against what "zh" can reach.
        if (venue.source_language != "zh" && venue.source_language != "en") venue.source_language = "zh";
    } else if (kind == ProviderKind::Gemini) {
        // Gemini's list names plain Chinese and Portuguese by their long forms.
        if (target == "zh") target = "zh-Hans";
        else if (target == "pt") target = "pt-BR";
    }
    auto list = provider_language_table(venue);
    // For example, a target "xx" missing from the list becomes "en" if the list has it, else the
    // first code. Taking the first code relies on the list holding at least one entry.
    if (!contains(list, target)) target = contains(list, "en") ? std::string("en") : list.front();
    venue.target_language = target;
    // Runs after the main target is settled, since that corrected value is what the extra outputs
    // fall back to.
    for (auto& extra : venue.additional_outputs)
        if (!contains(list, extra.target_language)) extra.target_language = venue.target_language;
}

std::string language_label(std::string_view code, bool english_ui) {
    // Answered before the catalogue lookup because "auto" is a choice of the picker and not a
    // language code.
    if (code == "auto") return english_ui ? "Auto detect" : "自动识别";
    // Named in the interface language, as the meeting's languages are; an unknown code shows itself.
    return api::language_or_code(code, english_ui);
}

}  // namespace venue_settings

}  // namespace vokari
