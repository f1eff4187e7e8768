#include "settings/venue_settings.hpp"

#include <algorithm>

#include "settings/languages.hpp"
#include "vokari/api/languages.hpp"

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

Table VenueSettings::serialize() const {
    return Table()
        .add("input", input)
        .add("output", output)
        .add("provider", provider)
        .add("source_language", source_language)
        .add("target_language", target_language)
        .add("multi_output", multi_output)
        .add("additional_outputs", serialize_outputs(additional_outputs))
        .add("qwen_voice", qwen_voice)
        .add("qwen_realtime_clone", qwen_realtime_clone)
        .add("selected_qwen_clone", selected_qwen_clone)
        .add("doubao_voice", doubao_voice)
        .add("selected_doubao_clone", selected_doubao_clone);
}

Result<VenueSettings, std::string> VenueSettings::deserialize(const RecordReader& r) {
    VenueSettings out;
    VOKARI_TRY_STATUS(r.text("input", out.input));
    VOKARI_TRY_STATUS(r.text("output", out.output));
    VOKARI_TRY_STATUS(r.text("provider", out.provider));
    VOKARI_TRY_STATUS(r.text("source_language", out.source_language));
    VOKARI_TRY_STATUS(r.text("target_language", out.target_language));
    VOKARI_TRY_STATUS(r.flag("multi_output", out.multi_output));
    VOKARI_TRY_STATUS(r.records("additional_outputs", [&](const RecordReader& e) -> toml_io::ReadStatus {
        VenueOutputSettings o;
        VOKARI_TRY_STATUS(e.required_text("output", o.output));
        VOKARI_TRY_STATUS(e.required_text("target_language", o.target_language));
        out.additional_outputs.push_back(std::move(o));
        return {};
    }));
    VOKARI_TRY_STATUS(r.text("qwen_voice", out.qwen_voice));
    VOKARI_TRY_STATUS(r.flag("qwen_realtime_clone", out.qwen_realtime_clone));
    VOKARI_TRY_STATUS(r.text("selected_qwen_clone", out.selected_qwen_clone));
    VOKARI_TRY_STATUS(r.text("doubao_voice", out.doubao_voice));
    VOKARI_TRY_STATUS(r.text("selected_doubao_clone", out.selected_doubao_clone));
    return out;
}

namespace venue_settings {

namespace {

using api::ProviderKind;

ProviderKind venue_kind(const VenueSettings& venue) {
    if (venue.provider == "qwen") return ProviderKind::Qwen;
    if (venue.provider == "gemini") return ProviderKind::Gemini;
    if (venue.provider == "openai") return ProviderKind::OpenAI;
    return ProviderKind::Doubao;
}

bool fixed_voice(const VenueSettings& venue) {
    return venue.doubao_voice == "zh_female_vv_uranus_bigtts" ||
           venue.doubao_voice == "zh_male_jingqiangkanye_emo_mars_bigtts";
}

bool contains(const std::vector<std::string>& list, std::string_view code) {
    return std::find(list.begin(), list.end(), code) != list.end();
}

}  // namespace

std::vector<std::string> provider_language_table(const VenueSettings& venue) {
    ProviderKind kind = venue_kind(venue);
    std::vector<std::string> out;
    for (std::string_view code : languages::provider_languages(kind)) {
        if (kind == ProviderKind::Doubao &&
            !api::supports_language_pair(kind, fixed_voice(venue), venue.source_language, code))
            continue;
        out.emplace_back(code);
    }
    return out;
}

void valid_venue_target(VenueSettings& venue) {
    ProviderKind kind = venue_kind(venue);
    std::string target = venue.target_language;
    if (kind == ProviderKind::Doubao) {
        if (venue.source_language != "zh" && venue.source_language != "en") venue.source_language = "zh";
    } else if (kind == ProviderKind::Gemini) {
        // Gemini's list names plain Chinese and Portuguese by their long forms.
        if (target == "zh") target = "zh-Hans";
        else if (target == "pt") target = "pt-BR";
    }
    auto list = provider_language_table(venue);
    if (!contains(list, target)) target = contains(list, "en") ? std::string("en") : list.front();
    venue.target_language = target;
    for (auto& extra : venue.additional_outputs)
        if (!contains(list, extra.target_language)) extra.target_language = venue.target_language;
}

std::string language_label(std::string_view code, bool english_ui) {
    if (code == "auto") return english_ui ? "Auto detect" : "自动识别";
    if (const auto* entry = api::find_speech_language(code)) return std::string(entry->native_name);
    return std::string(code);
}

}  // namespace venue_settings

}  // namespace vokari
