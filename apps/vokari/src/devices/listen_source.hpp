#pragma once
// Where the other side's audio comes from, its settings key and label, and where the audio
// host program lives.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vokari::devices {

struct ListenSource {
    enum class Kind : std::uint8_t { Off, MeetingBus, System, Process, App };
    Kind kind = Kind::Off;
    // Process: the identity the audio host reported, checked again when capture starts.
    std::optional<std::uint64_t> start_time;
    std::string exe;
    std::string label;
    std::int32_t pid = 0;
    // App: the saved name of an application that is not running.
    std::string name;

    static ListenSource off() { return {}; }
    static ListenSource meeting_bus() { return of(Kind::MeetingBus); }
    static ListenSource system() { return of(Kind::System); }
    static ListenSource of(Kind kind) {
        ListenSource s;
        s.kind = kind;
        return s;
    }
    static ListenSource process(std::optional<std::uint64_t> start_time, std::string exe, std::string label, std::int32_t pid) {
        return {Kind::Process, start_time, std::move(exe), std::move(label), pid, {}};
    }
    static ListenSource app(std::string name) { return {Kind::App, std::nullopt, {}, {}, 0, std::move(name)}; }
    bool operator==(const ListenSource&) const = default;
};

std::string listen_source_key(const ListenSource& source);
std::string listen_source_label(const ListenSource& source);

// The audio host's file name beside the program.
extern const char* const kAudioHostFileName;

// The audio host beside the program (or one folder up from a "deps" folder); `override_path`
// is the development builds' VOKARI_AUDIO_HOST.
std::filesystem::path audio_host_path_from(const std::optional<std::string>& override_path,
                                           const std::optional<std::filesystem::path>& program_path);
std::filesystem::path audio_host_path();

}  // namespace vokari::devices
