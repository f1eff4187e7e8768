/*
 * Decides whether a capture request fits the current process tree, and builds the list of
 * processes offered for capture. The tree maps each pid to its parent, and the checks walk it
 * upwards from child to parent. Listing takes candidate pids from listed_pids, resolves each
 * through process_identity, and list_json turns the surviving entries into text.
 */
#include "vokari/audio_host/process.hpp"

#include <set>

#include <nlohmann/json.hpp>

#include "vokari/core/utf8.hpp"

namespace vokari::audio_host {

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& o) noexcept {
    if (this != &o) {
        // The old handle is closed before it is overwritten, and the source is emptied so that its
        // destructor doesn't close the same handle again.
        close();
        native_ = o.native_;
        o.native_ = kNone;
    }
    return *this;
}

ProcessHandle::~ProcessHandle() { close(); }

// Climbs from b towards the root looking for a. With 10→5→1→0, a=5 and b=10 gives true, while a=10
// and b=5 reaches 0 and gives false. A parent missing from the tree ends the climb with false.
Result<bool, Error> is_ancestor_or_self(const ProcessTree& tree, std::uint32_t a, std::uint32_t b) {
    std::set<std::uint32_t> visited;
    while (true) {
        if (b == 0) return false;
        if (b == a) return true;
        // A repeated pid, as in 7→8→7, would otherwise loop forever.
        if (!visited.insert(b).second) return Err(failure("cyclic process ancestry"));
        const auto it = tree.find(b);
        if (it == tree.end()) return false;
        b = it->second;
    }
}

Status check_process_tree(const CaptureRequest& request, std::uint32_t own_pid, const ProcessTree& tree) {
    const auto own = tree.find(own_pid);
    if (own == tree.end() || own->second != request.excluded_pid) {
        return Err(failure("excluded PID must be the helper's parent application"));
    }
    // A child's entry can still name a parent that has exited, so the parent needs an entry of its
    // own.
    if (!tree.contains(request.excluded_pid)) return Err(failure("parent process is no longer present"));
    if (!request.target_pid) return {};
    const std::uint32_t target = *request.target_pid;
    if (!tree.contains(target)) return Err(failure("selected process is no longer present"));
    // Both directions are refused: a target below the parent and a target above it. Two siblings
    // under a common ancestor pass.
    VOKARI_TRY(const bool parent_above, is_ancestor_or_self(tree, request.excluded_pid, target));
    VOKARI_TRY(const bool target_above, is_ancestor_or_self(tree, target, request.excluded_pid));
    if (parent_above || target_above) {
        return Err(failure("selected process tree includes the translator or belongs to it"));
    }
    return {};
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

std::string_view exe_label(std::string_view exe) {
    const auto cut = exe.find_last_of("\\/");
    return cut == std::string_view::npos ? exe : exe.substr(cut + 1);
}

Result<std::vector<ProcessEntry>, Error> list_processes() {
    VOKARI_TRY(const auto pids, listed_pids());
    std::vector<ProcessEntry> entries;
    for (const std::uint32_t pid : pids) {
        auto identity = process_identity(pid);
        // Processes that can't be opened or have ended meanwhile are left out without failing the
        // list.
        if (!identity || identity->handle.exited()) continue;
        entries.push_back(ProcessEntry{pid, std::move(identity->exe), identity->start_time});
    }
    return entries;
}

std::string list_json(const std::vector<ProcessEntry>& entries) {
    auto array = nlohmann::ordered_json::array();
    for (const auto& e : entries) {
        // dump() throws on invalid UTF-8, so the path is repaired before it enters the JSON.
        const std::string exe = utf8::replace_invalid(e.exe);
        nlohmann::ordered_json row;
        row["id"] = "pid:" + std::to_string(e.pid);
        row["label"] = std::string(exe_label(exe));
        row["exe"] = exe;
        row["start_time"] = e.start_time;
        row["active"] = false;
        array.push_back(std::move(row));
    }
    return array.dump();
}

}  // namespace vokari::audio_host
