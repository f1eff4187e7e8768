#pragma once
// The user's settings: the root record of settings.toml, its reading and writing, and the load
// (with the corrections for files of older versions) and save of the file in the data folder.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/audio_routes.hpp"
#include "settings/saved_voices.hpp"
#include "settings/settings_lock.hpp"
#include "settings/toml_io.hpp"
#include "settings/venue_settings.hpp"
#include "vokari/api/language_direction.hpp"
#include "vokari/api/languages.hpp"
#include "vokari/api/session_mode.hpp"
#include "vokari/core/app_paths.hpp"
#include "vokari/core/poison_mutex.hpp"

namespace vokari {

using api::NodePreference;
std::string_view node_preference_text(NodePreference node);

// Stored as "managed" and "personal_key".
using api::AccessMode;
std::string_view access_mode_text(AccessMode mode);

// The interface language, stored as "en" and "zh".
enum class UiLanguage : std::uint8_t { English, Chinese };
std::string_view ui_language_text(UiLanguage language);

// Where the other side's audio is taken from, as the settings keep it: stored as "system",
// "meeting-bus", "off" and "app:<name>"; any other stored word is kept as it was read and
// chooses nothing.
struct ListenChoice {
    enum class Kind : std::uint8_t { System, MeetingBus, Off, App, Unknown };
    Kind kind = Kind::System;
    std::string name;  // App: the application's name; Unknown: the stored word

    static ListenChoice system() { return {}; }
    static ListenChoice meeting_bus() { return {Kind::MeetingBus, {}}; }
    static ListenChoice off() { return {Kind::Off, {}}; }
    static ListenChoice app(std::string name) { return {Kind::App, std::move(name)}; }
    static ListenChoice from_key(std::string_view key);
    // The stored name.
    std::string key() const;
    bool operator==(const ListenChoice&) const = default;
};

// The meeting's microphone as the settings keep it: stored as "default", "off", "uid:<id>" and
// "device:<name>"; any other stored word is kept as it was read and chooses no device.
struct MicChoice {
    enum class Kind : std::uint8_t { SystemDefault, Off, Id, Label, Unknown };
    Kind kind = Kind::SystemDefault;
    std::string name;  // Id: the device's id; Label: its name; Unknown: the stored word

    static MicChoice system_default() { return {}; }
    static MicChoice off() { return {Kind::Off, {}}; }
    static MicChoice id(std::string id) { return {Kind::Id, std::move(id)}; }
    static MicChoice label(std::string label) { return {Kind::Label, std::move(label)}; }
    static MicChoice from_key(std::string_view key);
    // The stored name.
    std::string key() const;
    bool operator==(const MicChoice&) const = default;
};

struct Settings {
    VenueSettings venue;
    // Stored as its text ("zh-en", "en-zh", "src->dst" or "a->b|c->d"); a text that does not
    // read as a direction has always meant zh-en.
    api::LanguageDirection direction;
    std::optional<QwenMeetingLanguages> qwen_meeting_languages;
    // Only Doubao and Qwen are offered: a file that names another service, or one this version
    // does not know, reads as Doubao, said on standard error.
    api::ProviderKind provider = api::ProviderKind::Doubao;
    AccessMode access_mode = AccessMode::Managed;
    NodePreference translation_node = NodePreference::Auto;
    bool access_mode_user_selected = false;
    QwenRegion qwen_region = QwenRegion::Beijing;
    std::string qwen_workspace_id;
    std::string qwen_voice = "Tina";
    bool qwen_realtime_clone = true;
    std::string doubao_voice;
    std::vector<SavedQwenVoice> qwen_clones;
    std::vector<SavedDoubaoVoice> doubao_clones;
    std::vector<CreationReceipt> voice_creations;
    std::string selected_qwen_clone;
    std::string selected_doubao_clone;
    MicChoice mic_source;
    ListenChoice listen_source;
    std::string listen_output = "default";
    std::uint32_t speaker_volume = 100;
    bool listen_source_user_selected = false;
    bool hifi_recommendation_dismissed = false;
    bool windows_hifi_default_applied = false;
    bool windows_meeting_speaker_default_applied = false;
    std::string windows_cables_verified;
    bool speak_monitor_enabled = true;
    std::uint8_t speak_monitor_volume = 15;
    UiLanguage ui_language = UiLanguage::English;
    bool dark_mode = false;
    bool onboarding_complete = false;
    bool configuration_coach_complete = false;
    WindowsAudioRoutes windows_audio;
    bool windows_audio_auto = false;
    // The meeting bus was the listen source until its cable went away, so the cable's return
    // brings it back; stored, so a restart in between keeps the choice.
    bool meeting_bus_away = false;

    bool operator==(const Settings&) const = default;

    // The record as a TOML table, keys in declaration order.
    toml_io::Table serialize() const;
    // Reads a parsed document; keys the file lacks keep their defaults, any wrong value fails.
    static Result<Settings> deserialize(const toml::table& root);
};

// The one record the program shares: lock it, change it (or a copy), save while still holding
// the lock, then unlock; so saves, which reuse one temporary name, never overlap. The release of
// a guard that changed it is told to the lock's listener.
using SettingsLock = RecordLock<Settings>;
using SharedSettings = std::shared_ptr<SettingsLock>;
inline SharedSettings make_shared_settings(Settings s) { return std::make_shared<SettingsLock>(std::move(s)); }

namespace settings {

// The text of settings.toml for a record, or the writer's message.
Result<std::string> to_text(const Settings& s);

// Reads the text of settings.toml and applies the corrections for older files; fails without a
// partial record.
Result<Settings> from_text(std::string_view text);

// "settings.toml" in the data folder.
std::filesystem::path settings_path();

// Loads the user's settings; never fails. A file that is missing gives the defaults. A file
// that exists but cannot be read or understood also gives the defaults, after its bytes have
// been kept aside as settings.toml.bad (see `keep_aside`) and a VOKARI_SETTINGS line written
// to standard error, so the first save cannot destroy the user's voices and receipts unseen.
Settings load_settings();
// The same, and for a file that had to be set aside, the window's note saying so.
Settings load_settings(std::optional<std::string>& note);

// Writes every key of the record to settings.toml through "settings.<pid>.tmp".
Status save_settings(const Settings& s);

// Copies an unusable settings file beside itself: settings.toml.bad, or settings.toml.bad.N when
// an older copy with other contents is there. Gives the path of the copy.
Result<std::filesystem::path> keep_aside(const std::filesystem::path& file);
// The copy `keep_aside` would make of `file` now, for saying ahead where it will go.
std::filesystem::path aside_name(const std::filesystem::path& file);

}  // namespace settings

}  // namespace vokari
