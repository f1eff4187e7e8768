#include "settings/settings.hpp"

#include <fmt/format.h>

#include <array>
#include <mutex>

#include "vokari/core/log.hpp"
#include "vokari/platform/fs.hpp"
#include "vokari/providers/qwen/qwen_protocol.hpp"

namespace vokari {

using toml_io::ReadStatus;
using toml_io::RecordReader;
using toml_io::Table;
using toml_io::Value;

namespace {

constexpr std::array<std::pair<std::string_view, NodePreference>, 3> kNodes{{
    {"auto", NodePreference::Auto},
    {"shanghai", NodePreference::Shanghai},
    {"singapore", NodePreference::Singapore},
}};

template <class T>
Value list_value(const std::vector<T>& items) {
    toml_io::Array out;
    out.reserve(items.size());
    for (const auto& item : items) out.emplace_back(item.serialize());
    return Value(std::move(out));
}

template <class T>
ReadStatus read_list(const RecordReader& r, std::string_view key, std::vector<T>& out) {
    return r.records(key, [&](const RecordReader& e) -> ReadStatus {
        VOKARI_TRY(T item, T::deserialize(e));
        out.push_back(std::move(item));
        return {};
    });
}

// Corrections for files written by older versions; they look only at which top-level keys the
// file has.
void migrate(Settings& s, const toml::table& root) {
    s.speak_monitor_volume = std::min<std::uint8_t>(s.speak_monitor_volume, 100);
    for (auto& receipt : s.voice_creations) {
        // A request that was pending when the program last ran can no longer be followed.
        if (std::holds_alternative<CreationOutcome::Pending>(receipt.outcome.value))
            receipt.outcome.value = CreationOutcome::Unknown{};
    }
    s.speaker_volume = std::min<std::uint32_t>(s.speaker_volume, 100);
    if (!root.contains("listen_source_user_selected")) s.listen_source_user_selected = root.contains("listen_source");
    if (!root.contains("onboarding_complete")) s.onboarding_complete = true;
    if (!root.contains("configuration_coach_complete")) s.configuration_coach_complete = s.onboarding_complete;
    if (!root.contains("qwen_realtime_clone") && (root.contains("qwen_voice") || !s.selected_qwen_clone.empty()))
        s.qwen_realtime_clone = false;
    if (auto id = providers::qwen::normalize_workspace_id(s.qwen_workspace_id)) s.qwen_workspace_id = *id;
}

void log_load_failure(const std::filesystem::path& file, const std::string& error) {
    auto copy = settings::keep_aside(file);
    std::string line =
        copy ? fmt::format("VOKARI_SETTINGS load failed: {}; the file was kept as {}; using defaults", error,
                           copy->string())
             : fmt::format("VOKARI_SETTINGS load failed: {}; keeping a copy failed: {}; using defaults", error,
                           copy.error().to_string());
    log::err(line);
}

}  // namespace

std::string_view node_preference_text(NodePreference node) {
    for (const auto& [name, value] : kNodes)
        if (value == node) return name;
    return "auto";
}

Table Settings::serialize() const {
    Table t;
    t.add("venue", venue.serialize());
    t.add("direction", direction);
    if (qwen_meeting_languages) t.add("qwen_meeting_languages", qwen_meeting_languages->serialize());
    t.add("provider", provider)
        .add("access_mode", access_mode)
        .add("translation_node", std::string(node_preference_text(translation_node)))
        .add("access_mode_user_selected", access_mode_user_selected)
        .add("qwen_region", qwen_region)
        .add("qwen_workspace_id", qwen_workspace_id)
        .add("qwen_voice", qwen_voice)
        .add("qwen_realtime_clone", qwen_realtime_clone)
        .add("doubao_voice", doubao_voice)
        .add("qwen_clones", list_value(qwen_clones))
        .add("doubao_clones", list_value(doubao_clones))
        .add("voice_creations", list_value(voice_creations))
        .add("selected_qwen_clone", selected_qwen_clone)
        .add("selected_doubao_clone", selected_doubao_clone)
        .add("mic_source", mic_source)
        .add("listen_source", listen_source)
        .add("listen_output", listen_output)
        .add("speaker_volume", Value::integer(speaker_volume))
        .add("listen_source_user_selected", listen_source_user_selected)
        .add("hifi_recommendation_dismissed", hifi_recommendation_dismissed)
        .add("windows_hifi_default_applied", windows_hifi_default_applied)
        .add("windows_meeting_speaker_default_applied", windows_meeting_speaker_default_applied)
        .add("windows_cables_verified", windows_cables_verified)
        .add("speak_monitor_enabled", speak_monitor_enabled)
        .add("speak_monitor_volume", Value::integer(speak_monitor_volume))
        .add("ui_language", ui_language)
        .add("dark_mode", dark_mode)
        .add("onboarding_complete", onboarding_complete)
        .add("configuration_coach_complete", configuration_coach_complete)
        .add("windows_audio", windows_audio.serialize())
        .add("windows_audio_auto", windows_audio_auto);
    return t;
}

Result<Settings, std::string> Settings::deserialize(const toml::table& root) {
    Settings s;
    RecordReader r(root, "");
    VOKARI_TRY_STATUS(r.record("venue", false, [&](const RecordReader& v) -> ReadStatus {
        VOKARI_TRY(s.venue, VenueSettings::deserialize(v));
        return {};
    }));
    VOKARI_TRY_STATUS(r.text("direction", s.direction));
    VOKARI_TRY_STATUS(r.record("qwen_meeting_languages", false, [&](const RecordReader& q) -> ReadStatus {
        VOKARI_TRY(s.qwen_meeting_languages, QwenMeetingLanguages::deserialize(q));
        return {};
    }));
    VOKARI_TRY_STATUS(r.text("provider", s.provider));
    VOKARI_TRY_STATUS(r.text("access_mode", s.access_mode));
    VOKARI_TRY_STATUS(r.unit_variant<NodePreference>("translation_node", s.translation_node, kNodes, false));
    VOKARI_TRY_STATUS(r.flag("access_mode_user_selected", s.access_mode_user_selected));
    VOKARI_TRY_STATUS(r.text("qwen_region", s.qwen_region));
    VOKARI_TRY_STATUS(r.text("qwen_workspace_id", s.qwen_workspace_id));
    VOKARI_TRY_STATUS(r.text("qwen_voice", s.qwen_voice));
    VOKARI_TRY_STATUS(r.flag("qwen_realtime_clone", s.qwen_realtime_clone));
    VOKARI_TRY_STATUS(r.text("doubao_voice", s.doubao_voice));
    VOKARI_TRY_STATUS(read_list(r, "qwen_clones", s.qwen_clones));
    VOKARI_TRY_STATUS(read_list(r, "doubao_clones", s.doubao_clones));
    VOKARI_TRY_STATUS(read_list(r, "voice_creations", s.voice_creations));
    VOKARI_TRY_STATUS(r.text("selected_qwen_clone", s.selected_qwen_clone));
    VOKARI_TRY_STATUS(r.text("selected_doubao_clone", s.selected_doubao_clone));
    VOKARI_TRY_STATUS(r.text("mic_source", s.mic_source));
    VOKARI_TRY_STATUS(r.text("listen_source", s.listen_source));
    VOKARI_TRY_STATUS(r.text("listen_output", s.listen_output));
    VOKARI_TRY_STATUS(r.number("speaker_volume", s.speaker_volume));
    VOKARI_TRY_STATUS(r.flag("listen_source_user_selected", s.listen_source_user_selected));
    VOKARI_TRY_STATUS(r.flag("hifi_recommendation_dismissed", s.hifi_recommendation_dismissed));
    VOKARI_TRY_STATUS(r.flag("windows_hifi_default_applied", s.windows_hifi_default_applied));
    VOKARI_TRY_STATUS(r.flag("windows_meeting_speaker_default_applied", s.windows_meeting_speaker_default_applied));
    VOKARI_TRY_STATUS(r.text("windows_cables_verified", s.windows_cables_verified));
    VOKARI_TRY_STATUS(r.flag("speak_monitor_enabled", s.speak_monitor_enabled));
    VOKARI_TRY_STATUS(r.number("speak_monitor_volume", s.speak_monitor_volume));
    VOKARI_TRY_STATUS(r.text("ui_language", s.ui_language));
    VOKARI_TRY_STATUS(r.flag("dark_mode", s.dark_mode));
    VOKARI_TRY_STATUS(r.flag("onboarding_complete", s.onboarding_complete));
    VOKARI_TRY_STATUS(r.flag("configuration_coach_complete", s.configuration_coach_complete));
    VOKARI_TRY_STATUS(r.record("windows_audio", false, [&](const RecordReader& w) -> ReadStatus {
        VOKARI_TRY(s.windows_audio, WindowsAudioRoutes::deserialize(w));
        return {};
    }));
    VOKARI_TRY_STATUS(r.flag("windows_audio_auto", s.windows_audio_auto));
    return s;
}

namespace settings {

Result<std::string, std::string> to_text(const Settings& s) { return toml_io::write(s.serialize()); }

Result<Settings, std::string> from_text(std::string_view text) {
    VOKARI_TRY(toml::table root, toml_io::parse(text));
    VOKARI_TRY(Settings s, Settings::deserialize(root));
    migrate(s, root);
    return s;
}

std::filesystem::path settings_path() { return app_paths::data_dir() / "settings.toml"; }

Settings load_settings() {
    auto path = settings_path();
    auto bytes = platform::read_file(path);
    if (!bytes) {
        // Only a missing file is the normal first run.
        if (!platform::is_not_found(bytes.error())) log_load_failure(path, bytes.error().text());
        return Settings{};
    }
    if (auto bad = toml_io::utf8_error(*bytes)) {
        log_load_failure(path, *bad);
        return Settings{};
    }
    auto s = from_text(*bytes);
    if (!s) {
        log_load_failure(path, s.error());
        return Settings{};
    }
    return std::move(s).value();
}

Result<void, app_paths::IoError> save_settings(const Settings& s) {
    // The background writer and the few savers left on the UI thread share one temp file name.
    static std::mutex one_writer;
    std::lock_guard lock(one_writer);
    platform::remove_orphaned_temps(settings_path().parent_path(), "settings.");
    return app_paths::replace_file(
        settings_path(),
        []() -> Result<std::string, app_paths::IoError> { return std::to_string(platform::process_id()); },
        app_paths::ExistingTemp::Reuse,
        [&]() -> Result<std::string, app_paths::IoError> {
            auto text = to_text(s);
            if (!text) return Err(app_paths::IoError::other(text.error()));
            return std::move(text).value();
        });
}

Result<std::filesystem::path, app_paths::IoError> keep_aside(const std::filesystem::path& file) {
    auto bytes = platform::read_file(file);
    if (!bytes) return Err(app_paths::IoError::os(bytes.error().code));
    for (int n = 1; n <= 100; ++n) {
        auto copy = file;
        copy += n == 1 ? std::string(".bad") : fmt::format(".bad.{}", n);
        if (auto existing = platform::read_file(copy)) {
            if (*existing == *bytes) return copy;  // kept on an earlier start already
            continue;
        }
        auto out = platform::WriteFile::open(copy, platform::CreateMode::CreateNew);
        if (!out) {
            if (platform::file_info(copy)) continue;  // taken by something we cannot read
            return Err(app_paths::IoError::os(out.error().code));
        }
        if (auto w = out->write_all(*bytes); !w) return Err(app_paths::IoError::os(w.error().code));
        if (auto f = out->flush(); !f) return Err(app_paths::IoError::os(f.error().code));
        return copy;
    }
    return Err(app_paths::IoError::other("too many kept copies of the settings file"));
}

}  // namespace settings

}  // namespace vokari
