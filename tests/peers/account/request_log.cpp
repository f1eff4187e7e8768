/*
 * Records requests and hands out scripted answers, both under one mutex. record() appends the
 * request and takes the front answer of its path's queue in one locked step, then wakes wait(),
 * which counts matching entries from the start of the log. Paths are compared exactly, so callers
 * pass them without the query.
 */
#include "request_log.hpp"

#include <algorithm>

namespace vokari::peers::detail {

std::string lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The first match wins and nothing is percent-decoded. For "/p?a=1&mode=x" and "mode", the loop
// passes "a=1" and returns "x"; a bare "mode" gives an empty string, just like a missing one.
std::string query_value(std::string_view target, std::string_view name) {
    auto q = target.find('?');
    if (q == std::string_view::npos) return {};
    std::string_view query = target.substr(q + 1);
    while (!query.empty()) {
        auto amp = query.find('&');
        auto pair_text = query.substr(0, amp);
        auto eq = pair_text.find('=');
        if (pair_text.substr(0, eq) == name) return std::string(eq == std::string_view::npos ? "" : pair_text.substr(eq + 1));
        if (amp == std::string_view::npos) break;
        query = query.substr(amp + 1);
    }
    return {};
}

void RequestLog::script(std::string path, ScriptedAnswer answer) {
    std::lock_guard lock(mutex_);
    scripts_[std::move(path)].push_back(std::move(answer));
}

std::optional<ScriptedAnswer> RequestLog::record(const AccountRequest& request) {
    std::optional<ScriptedAnswer> scripted;
    {
        std::lock_guard lock(mutex_);
        log_.push_back(request);
        // find() rather than operator[], so unscripted paths add no empty queues.
        if (auto it = scripts_.find(request.path); it != scripts_.end() && !it->second.empty()) {
            scripted = std::move(it->second.front());
            it->second.pop_front();
        }
    }
    changed_.notify_all();
    return scripted;
}

std::vector<AccountRequest> RequestLog::all() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<AccountRequest> RequestLog::to(std::string_view path) const {
    std::lock_guard lock(mutex_);
    std::vector<AccountRequest> out;
    for (const auto& r : log_)
        if (r.path == path) out.push_back(r);
    return out;
}

bool RequestLog::wait(std::string_view path, std::size_t n, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
        return static_cast<std::size_t>(std::count_if(log_.begin(), log_.end(),
                                                      [&](const AccountRequest& r) { return r.path == path; })) >= n;
    });
}

}  // namespace vokari::peers::detail
