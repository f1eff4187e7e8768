#pragma once
// The listen sources on offer: off, the meeting bus when its cable is ready, the whole system,
// and the processes that the audio host lists as playing audio.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/listen_source.hpp"
#include "vokari/core/result.hpp"

namespace vokari::devices {

// One process of the audio host's "--list" answer.
struct ProcessRow {
    std::string id;
    std::string label;
    std::string exe;
    std::optional<std::uint64_t> start_time;
    bool active = false;
};

// The audio host's answer: a JSON array of rows (objects with their keys in any order, unknown
// keys skipped, or arrays in the declared order), then only white space.
Result<std::vector<ProcessRow>, Error> parse_process_rows(std::string_view text);

// "pid:" and a signed 32-bit decimal number, else nothing.
std::optional<std::int32_t> parse_row_pid(std::string_view id);

// Off, the meeting bus (when `listen_cable_ready`), System, then the usable processes sorted by
// label. Processes sharing an executable are all left out, and so is every process of the
// program itself.
std::vector<ListenSource> sources_from_rows(const std::vector<ProcessRow>& rows, std::uint32_t own_pid,
                                            bool listen_cable_ready);

struct ProcessListLimits {
    std::chrono::milliseconds time_limit{5000};
    std::chrono::milliseconds poll{10};
    std::uint64_t max_bytes = 0x100000;
};

// Runs "<audio host> --list" with its output in a temporary file, under the limits.
Result<std::vector<ProcessRow>, Error> run_process_list(const std::filesystem::path& audio_host,
                                                       const ProcessListLimits& limits = {});

namespace audio_sources {
Result<std::vector<ListenSource>, Error> list_audio_processes(const std::filesystem::path& audio_host,
                                                              std::uint32_t own_pid);
}  // namespace audio_sources

}  // namespace vokari::devices
