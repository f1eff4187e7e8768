#pragma once
// What the fake product service's HTTP parts share: the log of the requests they were sent, the
// answers tests scripted per path, and the small text helpers of their routes.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vokari/peers/account_peer.hpp"

namespace vokari::peers::detail {

std::string lower(std::string s);
// The value of `name` in the target's query; empty when it has none.
std::string query_value(std::string_view target, std::string_view name);

class RequestLog {
public:
    void script(std::string path, ScriptedAnswer answer);
    // Logs the request and takes the answer scripted next for its path, if any.
    std::optional<ScriptedAnswer> record(const AccountRequest& request);
    std::vector<AccountRequest> all() const;
    std::vector<AccountRequest> to(std::string_view path) const;
    bool wait(std::string_view path, std::size_t n, std::chrono::milliseconds limit) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<std::string, std::deque<ScriptedAnswer>, std::less<>> scripts_;
    std::vector<AccountRequest> log_;
};

}  // namespace vokari::peers::detail
