/*
 * Gives a listen source its stable text key and works out where the audio host program lies. The
 * path comes from an explicit override if there is one, otherwise from the running program's
 * folder.
 */
#include "devices/listen_source.hpp"

#include <cstdlib>
#include <system_error>

#include "vokari/platform/child_process.hpp"

namespace vokari::devices {

#ifdef _WIN32
const char* const kAudioHostFileName = "vokari-audio-host.exe";
#else
const char* const kAudioHostFileName = "vokari-audio-host";
#endif

std::string listen_source_key(const ListenSource& source) {
    switch (source.kind) {
        case ListenSource::Kind::Off:
            return "off";
        case ListenSource::Kind::MeetingBus:
            return "meeting-bus";
        case ListenSource::Kind::System:
            return "system";
        case ListenSource::Kind::Process:
            // The process id is left out, so the key stays the same when the application restarts.
            // This kind shares the "app:" prefix with App, which uses the name instead.
            return "app:" + source.exe;
        case ListenSource::Kind::App:
            return "app:" + source.name;
    }
    return "off";
}

std::filesystem::path audio_host_path_from(const std::optional<std::string>& override_path,
                                           const std::optional<std::filesystem::path>& program_path) {
    if (override_path) return std::filesystem::path(*override_path);
    // Without a known program folder the result is an empty path.
    if (!program_path || !program_path->has_parent_path()) return {};
    const std::filesystem::path folder = program_path->parent_path();
    const std::filesystem::path beside = folder / kAudioHostFileName;
    // With an error code the file checks do not throw; a failed check counts as not found.
    std::error_code ec;
    if (std::filesystem::is_regular_file(beside, ec)) return beside;
    // For a program in build/deps, the host is also looked for in build.
    if (folder.filename() == "deps" && folder.has_parent_path()) {
        const std::filesystem::path above = folder.parent_path() / kAudioHostFileName;
        if (std::filesystem::is_regular_file(above, ec)) return above;
    }
    // Returned even though no file was found, so that the later launch fails on the expected path.
    return beside;
}

std::filesystem::path audio_host_path() {
    std::optional<std::string> override_path;
#ifdef VOKARI_DEV_AUDIO_HOST
    // Development builds only: a release build never runs a program named by the environment.
    if (const char* value = std::getenv("VOKARI_AUDIO_HOST")) override_path = value;
#endif
    auto exe = platform::current_exe_path();
    return audio_host_path_from(override_path, exe ? std::optional(std::move(exe).value()) : std::nullopt);
}

}  // namespace vokari::devices
