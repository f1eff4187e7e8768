/*
 * Turns the settings record into TOML text and back, with one table of keys driving both
 * directions. Loading reads the bytes, checks UTF-8, parses, fills a default record through the
 * table and then applies corrections that need to know which keys were present. A missing file
 * simply gives defaults, while any other failure first tries to keep a copy of the file and then
 * gives defaults. Saving builds the text and replaces the file under a process-wide mutex.
 */
#include "settings/settings.hpp"

#include <fmt/format.h>

#include <array>
#include <mutex>
#include <type_traits>

#include "settings/record_fields.hpp"

#include "vokari/core/log.hpp"
#include "vokari/platform/fs.hpp"
#include "vokari/providers/qwen/qwen_protocol.hpp"

namespace vokari {

using toml_io::ReadStatus;
using toml_io::RecordReader;
using toml_io::Table;
using toml_io::Value;

namespace {

// These words are the file format: node_preference_text writes them and read_node matches them, so
// a word changed here no longer matches files already saved.
constexpr std::array<std::pair<std::string_view, NodePreference>, 3> kNodes{{
    {"auto", NodePreference::Auto},
    {"shanghai", NodePreference::Shanghai},
    {"singapore", NodePreference::Singapore},
}};
// All four kinds have a word, so provider_text and provider_named cover them, although
// read_provider takes only two of them from a file.
constexpr std::array<std::pair<std::string_view, api::ProviderKind>, 4> kProviders{{
    {"doubao", api::ProviderKind::Doubao},
    {"gemini", api::ProviderKind::Gemini},
    {"openai", api::ProviderKind::OpenAI},
    {"qwen", api::ProviderKind::Qwen},
}};
constexpr std::array<std::pair<std::string_view, AccessMode>, 2> kAccessModes{{
    {"managed", AccessMode::Managed},
    {"personal_key", AccessMode::PersonalKey},
}};

std::optional<Value> write_listen_source(const Settings& s) { return Value(s.listen_source.key()); }
ReadStatus read_listen_source(const RecordReader& r, std::string_view key, Settings& s) {
    // The text starts as the present choice's key, so a file without this key turns "system" back
    // into the default choice. Starting from an empty string would give an Unknown choice instead.
    std::string text = s.listen_source.key();
    VOKARI_TRY_STATUS(r.text(key, text));
    s.listen_source = ListenChoice::from_key(text);
    return {};
}

std::optional<Value> write_mic_source(const Settings& s) { return Value(s.mic_source.key()); }
ReadStatus read_mic_source(const RecordReader& r, std::string_view key, Settings& s) {
    std::string text = s.mic_source.key();
    VOKARI_TRY_STATUS(r.text(key, text));
    s.mic_source = MicChoice::from_key(text);
    return {};
}

// Keeps the vector's order, one nested table for each item; an empty vector gives an empty array.
template <class T>
Value list_value(const std::vector<T>& items) {
    toml_io::Array out;
    out.reserve(items.size());
    for (const auto& item : items) out.emplace_back(item.serialize());
    return Value(std::move(out));
}

// Appends to `out` without clearing it, which relies on deserialize starting from a fresh Settings
// with empty lists. The first item that fails to read passes its error up, and the caller drops
// the partial list with the record.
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
    // Limits the value to 100: a stored 150 becomes 100, a stored 40 stays.
    s.speak_monitor_volume = std::min<std::uint8_t>(s.speak_monitor_volume, 100);
    for (auto& receipt : s.voice_creations) {
        // A request that was pending when the program last ran can no longer be followed.
        if (std::holds_alternative<CreationOutcome::Pending>(receipt.outcome.value))
            receipt.outcome.value = CreationOutcome::Unknown{};
    }
    s.speaker_volume = std::min<std::uint32_t>(s.speaker_volume, 100);
    // When the flag itself is absent, a file that has "listen_source" counts as the user's own
    // choice and one without it does not. The record alone can't tell these apart, since both end
    // up with a filled listen_source; that is why the parsed root is passed in.
    if (!root.contains("listen_source_user_selected")) s.listen_source_user_selected = root.contains("listen_source");
    // Reaching this point means a settings file exists, so an absent key is taken as onboarding
    // done. A first run has no file, skips this function and keeps the default false.
    if (!root.contains("onboarding_complete")) s.onboarding_complete = true;
    // Must follow the onboarding line, whose corrected value it copies. With both keys absent,
    // both become true; with onboarding_complete = false stored and this key absent, both stay
    // false.
    if (!root.contains("configuration_coach_complete")) s.configuration_coach_complete = s.onboarding_complete;
    // The default is true, so a file without this key but with a preset voice or a selected clone
    // is switched to false here. A file with neither keeps true.
    if (!root.contains("qwen_realtime_clone") && (root.contains("qwen_voice") || !s.selected_qwen_clone.empty()))
        s.qwen_realtime_clone = false;
    // Only a successful normalization replaces the id; otherwise the stored text stays as the user
    // left it.
    if (auto id = providers::qwen::normalize_workspace_id(s.qwen_workspace_id)) s.qwen_workspace_id = *id;
}

// The whole file is refused for one bad value: what is kept aside, and the user is told.
std::string log_load_failure(const std::filesystem::path& file, const std::string& error) {
    // The copy is made before the caller falls back to defaults, because a later save replaces the
    // original file. If copying fails, loading still goes on and both messages say so in their own
    // way: the log names the copying error, the window's note leaves out any file name.
    auto copy = settings::keep_aside(file);
    std::string line =
        copy ? fmt::format("VOKARI_SETTINGS load failed: {}; the file was kept as {}; using defaults", error,
                           copy->string())
             : fmt::format("VOKARI_SETTINGS load failed: {}; keeping a copy failed: {}; using defaults", error,
                           copy.error().message);
    log::err(line);
    if (!copy) return fmt::format("设置文件无法读取，已改用默认设置：{}", error);
    return fmt::format("设置文件无法读取，已改用默认设置；原文件保存为 {}：{}", copy->filename().string(), error);
}

}  // namespace

// The closing return is reached only by a value absent from the table, and gives the same word as
// the default access mode.
std::string_view access_mode_text(AccessMode mode) {
    for (const auto& [name, value] : kAccessModes)
        if (value == mode) return name;
    return "managed";
}

std::string_view ui_language_text(UiLanguage language) { return language == UiLanguage::English ? "en" : "zh"; }

std::string_view provider_text(api::ProviderKind kind) {
    for (const auto& [name, value] : kProviders)
        if (value == kind) return name;
    return "doubao";
}

// Matches the exact word, case included: "qwen" gives Qwen, while "Qwen" gives nothing.
std::optional<api::ProviderKind> provider_named(std::string_view text) {
    for (const auto& [name, value] : kProviders)
        if (name == text) return value;
    return std::nullopt;
}

std::string_view node_preference_text(NodePreference node) {
    for (const auto& [name, value] : kNodes)
        if (value == node) return name;
    return "auto";
}

namespace {

// The nested records and lists of the file, each read and written by its own record.
template <auto Member>
std::optional<Value> write_record(const Settings& s) {
    // The member is a template argument, so each instance is a plain function that fits the
    // constexpr field table without captured state.
    return Value((s.*Member).serialize());
}
template <auto Member>
ReadStatus read_record(const RecordReader& r, std::string_view key, Settings& s) {
    using Record = std::remove_cvref_t<decltype(s.*Member)>;
    return r.record(key, false, [&](const RecordReader& nested) -> ReadStatus {
        // Replaces the whole member with the freshly read record, so a nested value comes from the
        // file's record or from that record's own deserialize, not from a merge with the old
        // member.
        VOKARI_TRY(s.*Member, Record::deserialize(nested));
        return {};
    });
}
template <auto Member>
constexpr toml_io::NestedField<Settings> record_field() {
    return {write_record<Member>, read_record<Member>};
}
std::optional<Value> write_qwen_languages(const Settings& s) {
    // An unset choice yields no value at all, which keeps "never chosen" distinct from a stored
    // language record.
    if (!s.qwen_meeting_languages) return std::nullopt;
    return Value(s.qwen_meeting_languages->serialize());
}
ReadStatus read_qwen_languages(const RecordReader& r, std::string_view key, Settings& s) {
    return r.record(key, false, [&](const RecordReader& q) -> ReadStatus {
        VOKARI_TRY(s.qwen_meeting_languages, QwenMeetingLanguages::deserialize(q));
        return {};
    });
}
std::optional<Value> write_node(const Settings& s) { return Value(std::string(node_preference_text(s.translation_node))); }
ReadStatus read_node(const RecordReader& r, std::string_view key, Settings& s) {
    return r.unit_variant<NodePreference>(key, s.translation_node, kNodes, false);
}
std::optional<Value> write_provider(const Settings& s) { return Value(std::string(provider_text(s.provider))); }
// Gemini and OpenAI are not offered yet: a file that names one (or a service this version does
// not know) keeps every other value and translates with the default service.
ReadStatus read_provider(const RecordReader& r, std::string_view key, Settings& s) {
    // Seeded with the present provider, so an absent key passes the check below as "doubao" and
    // logs nothing.
    std::string text(provider_text(s.provider));
    VOKARI_TRY_STATUS(r.text(key, text));
    // An empty optional equals neither kind, so unknown words and the two services not offered
    // share the fallback: "gemini" and "abc" both log and give Doubao. Success is returned because
    // an error would discard the whole file.
    if (const auto named = provider_named(text);
        named == api::ProviderKind::Doubao || named == api::ProviderKind::Qwen) {
        s.provider = *named;
        return {};
    }
    log::err(fmt::format("VOKARI_SETTINGS provider \"{}\" is not offered; using \"doubao\"", text));
    s.provider = api::ProviderKind::Doubao;
    return {};
}
std::optional<Value> write_direction(const Settings& s) { return Value(s.direction.to_text()); }
ReadStatus read_direction(const RecordReader& r, std::string_view key, Settings& s) {
    std::string text = s.direction.to_text();
    VOKARI_TRY_STATUS(r.text(key, text));
    // An unreadable direction falls back to zh-en here instead of failing the load.
    s.direction = api::LanguageDirection::parse(text).value_or(api::LanguageDirection::zh_en());
    return {};
}
// A choice of two stored as a word: one word names `Named`, and any other has always meant the
// other value, so a file with an odd word still loads.
template <auto Member, auto Text, auto Named, auto Otherwise>
struct TwoWayChoice {
    static std::optional<Value> write(const Settings& s) { return Value(std::string(Text(s.*Member))); }
    static ReadStatus read(const RecordReader& r, std::string_view key, Settings& s) {
        std::string text(Text(s.*Member));
        VOKARI_TRY_STATUS(r.text(key, text));
        // Compares with the word that the writer would produce for `Named`, so reading and writing
        // can't drift apart. For access_mode, "personal_key" gives PersonalKey, while "managed"
        // and "abc" both give Managed.
        s.*Member = text == Text(Named) ? Named : Otherwise;
        return {};
    }
    static constexpr toml_io::NestedField<Settings> field() { return {write, read}; }
};
using AccessModeChoice =
    TwoWayChoice<&Settings::access_mode, access_mode_text, AccessMode::PersonalKey, AccessMode::Managed>;
using UiLanguageChoice =
    TwoWayChoice<&Settings::ui_language, ui_language_text, UiLanguage::English, UiLanguage::Chinese>;
using QwenRegionChoice = TwoWayChoice<&Settings::qwen_region, qwen_region_text, QwenRegion::Intl, QwenRegion::Beijing>;
template <auto Member>
std::optional<Value> write_list(const Settings& s) {
    return list_value(s.*Member);
}
template <auto Member>
ReadStatus read_list_field(const RecordReader& r, std::string_view key, Settings& s) {
    return read_list(r, key, s.*Member);
}
template <auto Member>
constexpr toml_io::NestedField<Settings> list_field() {
    return {write_list<Member>, read_list_field<Member>};
}

using F = toml_io::Field<Settings>;
using Nested = toml_io::NestedField<Settings>;

// The single list of what is stored: a member of Settings without an entry here would be neither
// written nor read, yet would still count in comparisons. Keys must stay in step with the names
// that migrate looks up in the root table, and their order follows the declaration order of
// Settings.
constexpr F kSettingsFields[] = {
    {"venue", record_field<&Settings::venue>()},
    {"direction", Nested{write_direction, read_direction}},
    {"qwen_meeting_languages", Nested{write_qwen_languages, read_qwen_languages}},
    {"provider", Nested{write_provider, read_provider}},
    {"access_mode", AccessModeChoice::field()},
    {"translation_node", Nested{write_node, read_node}},
    {"access_mode_user_selected", &Settings::access_mode_user_selected},
    {"qwen_region", QwenRegionChoice::field()},
    {"qwen_workspace_id", &Settings::qwen_workspace_id},
    {"qwen_voice", &Settings::qwen_voice},
    {"qwen_realtime_clone", &Settings::qwen_realtime_clone},
    {"doubao_voice", &Settings::doubao_voice},
    {"qwen_clones", list_field<&Settings::qwen_clones>()},
    {"doubao_clones", list_field<&Settings::doubao_clones>()},
    {"voice_creations", list_field<&Settings::voice_creations>()},
    {"selected_qwen_clone", &Settings::selected_qwen_clone},
    {"selected_doubao_clone", &Settings::selected_doubao_clone},
    {"mic_source", Nested{write_mic_source, read_mic_source}},
    {"listen_source", Nested{write_listen_source, read_listen_source}},
    {"listen_output", &Settings::listen_output},
    {"speaker_volume", &Settings::speaker_volume},
    {"listen_source_user_selected", &Settings::listen_source_user_selected},
    {"hifi_recommendation_dismissed", &Settings::hifi_recommendation_dismissed},
    {"windows_hifi_default_applied", &Settings::windows_hifi_default_applied},
    {"windows_meeting_speaker_default_applied", &Settings::windows_meeting_speaker_default_applied},
    {"windows_cables_verified", &Settings::windows_cables_verified},
    {"speak_monitor_enabled", &Settings::speak_monitor_enabled},
    {"speak_monitor_volume", &Settings::speak_monitor_volume},
    {"ui_language", UiLanguageChoice::field()},
    {"dark_mode", &Settings::dark_mode},
    {"onboarding_complete", &Settings::onboarding_complete},
    {"configuration_coach_complete", &Settings::configuration_coach_complete},
    {"windows_audio", record_field<&Settings::windows_audio>()},
    {"windows_audio_auto", &Settings::windows_audio_auto},
    {"meeting_bus_away", &Settings::meeting_bus_away},
};

}  // namespace

// Fixed words are compared whole before the prefix is tried, and matching is case-sensitive.
// "app:Player" gives App with the name "Player", the 4 being the length of "app:". Anything else,
// such as "System", is kept as Unknown with its full text.
ListenChoice ListenChoice::from_key(std::string_view key) {
    if (key == "system") return system();
    if (key == "meeting-bus") return meeting_bus();
    if (key == "off") return off();
    if (key.starts_with("app:")) return app(std::string(key.substr(4)));
    return {Kind::Unknown, std::string(key)};
}

// The inverse of from_key: App gets its prefix back, and Unknown returns the stored word
// untouched, so loading and saving doesn't lose a word this code can't interpret.
std::string ListenChoice::key() const {
    switch (kind) {
        case Kind::System: return "system";
        case Kind::MeetingBus: return "meeting-bus";
        case Kind::Off: return "off";
        case Kind::App: return "app:" + name;
        case Kind::Unknown: return name;
    }
    return name;
}

// "uid:" drops 4 characters and "device:" drops 7, so "device:Desk" gives Label with the name
// "Desk". The two prefixes must stay distinct, since an id and a label are both kept in `name`.
MicChoice MicChoice::from_key(std::string_view key) {
    if (key == "default") return system_default();
    if (key == "off") return off();
    if (key.starts_with("uid:")) return id(std::string(key.substr(4)));
    if (key.starts_with("device:")) return label(std::string(key.substr(7)));
    return {Kind::Unknown, std::string(key)};
}

// Id and Label differ in the text only by the prefix; a new kind needs its branch both here and in
// from_key to survive a save and reload.
std::string MicChoice::key() const {
    switch (kind) {
        case Kind::SystemDefault: return "default";
        case Kind::Off: return "off";
        case Kind::Id: return "uid:" + name;
        case Kind::Label: return "device:" + name;
        case Kind::Unknown: return name;
    }
    return name;
}

Table Settings::serialize() const { return toml_io::write_fields<Settings>(*this, kSettingsFields); }

Result<Settings> Settings::deserialize(const toml::table& root) {
    // Starts from the struct's initializers, which are therefore the one source of defaults for
    // absent keys. On an error this local record is dropped, so no half-read settings get out.
    Settings s;
    VOKARI_TRY_STATUS(toml_io::read_fields<Settings>(RecordReader(root, ""), s, kSettingsFields));
    return s;
}

namespace settings {

Result<std::string> to_text(const Settings& s) { return toml_io::write(s.serialize()); }

Result<Settings> from_text(std::string_view text) {
    VOKARI_TRY(toml::table root, toml_io::parse(text));
    VOKARI_TRY(Settings s, Settings::deserialize(root));
    // Runs last, because it corrects values already read and needs the root table to see which
    // keys were really in the file.
    migrate(s, root);
    return s;
}

std::filesystem::path settings_path() { return app_paths::data_dir() / "settings.toml"; }

Settings load_settings() {
    std::optional<std::string> note;
    return load_settings(note);
}

// `note` is written only when a file had to be set aside; on success and on a missing file it
// keeps what the caller passed in.
Settings load_settings(std::optional<std::string>& note) {
    auto path = settings_path();
    auto bytes = platform::read_file(path);
    if (!bytes) {
        // Only a missing file is the normal first run.
        if (!platform::is_not_found(bytes.error())) note = log_load_failure(path, bytes.error().message);
        return Settings{};
    }
    // Checked before parsing, so badly encoded bytes get their own message and are set aside like
    // any other unusable file.
    if (auto utf8 = toml_io::check_utf8(*bytes); !utf8) {
        note = log_load_failure(path, utf8.error().message);
        return Settings{};
    }
    auto s = from_text(*bytes);
    if (!s) {
        note = log_load_failure(path, s.error().message);
        return Settings{};
    }
    return std::move(s).value();
}

Status save_settings(const Settings& s) {
    // The background writer and the few savers left on the UI thread share one temp file name.
    static std::mutex one_writer;
    // Taken before the cleanup as well as the write, so one saver's cleanup can't run while
    // another saver in this process is using the shared temporary name.
    std::lock_guard lock(one_writer);
    platform::remove_orphaned_temps(settings_path().parent_path(), "settings.");
    // The process id goes into the temporary name, and Reuse accepts one already there under that
    // name. The text is produced in the last callback, where a serialization error is turned into
    // an I/O failure so that the caller gets a single kind of error.
    return app_paths::replace_file(
        settings_path(),
        []() -> Result<std::string> { return std::to_string(platform::process_id()); },
        app_paths::ExistingTemp::Reuse,
        [&]() -> Result<std::string> {
            auto text = to_text(s);
            if (!text) return Err(app_paths::io_failure(text.error().message));
            return std::move(text).value();
        });
}

namespace {

// Appends to the full file name instead of replacing the extension: 1 gives "settings.toml.bad"
// and 2 gives "settings.toml.bad.2".
std::filesystem::path aside_copy(const std::filesystem::path& file, int n) {
    auto copy = file;
    return copy += n == 1 ? std::string(".bad") : fmt::format(".bad.{}", n);
}

// The number of the first copy from `first` on that holds `bytes` already (`kept_already`) or is
// free; none when all are taken.
std::optional<int> free_aside(const std::filesystem::path& file, const std::string& bytes, int first, bool& kept_already) {
    // Stops at the first usable number. If .bad holds other bytes and .bad.2 holds the same ones,
    // the result is 2 with `kept_already` true; if .bad.2 doesn't exist, it is 2 with
    // `kept_already` false. Comparing contents keeps repeated starts with the same broken file
    // from piling up copies.
    for (int n = first; n <= 100; ++n) {
        const auto copy = aside_copy(file, n);
        if (auto existing = platform::read_file(copy)) {
            if (*existing != bytes) continue;
            kept_already = true;
            return n;
        }
        if (platform::file_info(copy)) continue;  // taken by something we cannot read
        kept_already = false;
        return n;
    }
    return std::nullopt;
}

}  // namespace

// Only looks and creates nothing, so the answer can change before keep_aside runs. When the file
// can't be read or no number is left, it falls back to the plain .bad name.
std::filesystem::path aside_name(const std::filesystem::path& file) {
    auto bytes = platform::read_file(file);
    bool kept_already = false;
    const auto n = bytes ? free_aside(file, *bytes, 1, kept_already) : std::nullopt;
    return aside_copy(file, n.value_or(1));
}

Result<std::filesystem::path> keep_aside(const std::filesystem::path& file) {
    auto bytes = platform::read_file(file);
    if (!bytes) return Err(std::move(bytes).error());
    bool kept_already = false;
    // The bytes are read once and used for both comparing and writing. A number lost to another
    // writer is skipped by searching again from the next one: after losing 2, the search goes on
    // at 3.
    for (auto n = free_aside(file, *bytes, 1, kept_already); n; n = free_aside(file, *bytes, *n + 1, kept_already)) {
        const auto copy = aside_copy(file, *n);
        if (kept_already) return copy;  // kept on an earlier start already
        auto out = platform::WriteFile::open(copy, platform::CreateMode::CreateNew);
        if (!out) {
            // Tells a name that was taken between the search and the open from a real failure such
            // as a folder that can't be written; only the first is worth another try.
            if (platform::file_info(copy)) continue;  // taken meanwhile
            return Err(std::move(out).error());
        }
        // The path is returned only after both the write and the flush succeed, so the caller
        // never reports a copy whose writing failed.
        if (auto w = out->write_all(*bytes); !w) return Err(std::move(w).error());
        if (auto f = out->flush(); !f) return Err(std::move(f).error());
        return copy;
    }
    return Err(app_paths::io_failure("too many kept copies of the settings file"));
}

}  // namespace settings

}  // namespace vokari
