#pragma once
// Processes as the audio host sees them: the identity a capture is checked against, the
// parent links that keep a capture away from the main program's own tree, and the list that
// the main program offers as listen sources.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "vokari/audio_host/command.hpp"
#include "vokari/core/result.hpp"

namespace vokari::audio_host {

// An open process that can only be asked whether it has exited; closed when dropped.
class ProcessHandle {
public:
    ProcessHandle() = default;
    explicit ProcessHandle(std::intptr_t native) : native_(native) {}
    ProcessHandle(ProcessHandle&& o) noexcept : native_(o.native_) { o.native_ = kNone; }
    ProcessHandle& operator=(ProcessHandle&& o) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;
    ~ProcessHandle();

    bool valid() const { return native_ != kNone; }
    // A wait of 0 ms that did not time out. An invalid handle counts as exited.
    bool exited() const;

private:
    static constexpr std::intptr_t kNone = -1;
    void close();
    std::intptr_t native_ = kNone;
};

struct ProcessIdentity {
    std::string exe;  // UTF-8
    ProcessHandle handle;
    // Windows: the creation FILETIME; Linux: the start time in clock ticks after boot.
    std::uint64_t start_time = 0;
};

// PID -> parent PID of every process at one moment.
using ProcessTree = std::map<std::uint32_t, std::uint32_t>;

struct ProcessEntry {
    std::uint32_t pid = 0;
    std::string exe;
    std::uint64_t start_time = 0;
};

// ---- the operating system's side (linux/ and windows/) ----------------------------------

Result<ProcessIdentity, Error> process_identity(std::uint32_t pid);
Result<ProcessTree, Error> process_tree_snapshot();
std::uint32_t current_pid();
// The processes the list offers: Windows those owning a visible top-level window, Linux those
// owning a sound server playback stream. Ascending, without 0.
Result<std::vector<std::uint32_t>, Error> listed_pids();

// ---- portable ------------------------------------------------------------------------------

// Whether `a` is `b` or one of its ancestors.
Result<bool, Error> is_ancestor_or_self(const ProcessTree& tree, std::uint32_t a, std::uint32_t b);
Status check_process_tree(const CaptureRequest& request, std::uint32_t own_pid, const ProcessTree& tree);
// Same length, and bytes equal after folding ASCII letters.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);
// The text after the last backslash or slash.
std::string_view exe_label(std::string_view exe);
// One entry per PID whose identity could be taken and that still runs.
Result<std::vector<ProcessEntry>, Error> list_processes();
// The compact JSON array of the list.
std::string list_json(const std::vector<ProcessEntry>& entries);

}  // namespace vokari::audio_host
