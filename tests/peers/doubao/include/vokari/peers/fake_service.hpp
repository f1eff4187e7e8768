#pragma once
// What the four fake translation services share: a TLS websocket server on 127.0.0.1, the path
// the client is to use, and per-connection state for the service's script.
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vokari/peers/ws_server.hpp"

namespace vokari::peers {

class FakeService {
public:
    // wss://127.0.0.1:port followed by the service's path and query.
    std::string url() const { return server_->url(path_); }
    WsServer& server() { return *server_; }
    std::shared_ptr<WsConnection> wait_connection(std::chrono::milliseconds limit = 30s) {
        return server_->wait_connection(limit);
    }

protected:
    // `port` 0: any free port.
    // `extra_hosts`: names its certificate holds besides the loopback ones.
    explicit FakeService(std::string path, std::uint16_t port = 0, const std::vector<std::string>& extra_hosts = {})
        : path_(std::move(path)), server_(std::make_unique<WsServer>(server_options(port, extra_hosts))) {}
    ~FakeService() = default;
    // Derived services call this first in their destructor: no hook or delayed reply runs once
    // it returns.
    void stop() {
        std::vector<std::thread> pending;
        {
            std::lock_guard guard(later_lock_);
            pending.swap(later_);
        }
        for (auto& t : pending) t.join();
        server_.reset();
    }
    // Refuses at the upgrade, as DashScope does with 401, every bearer key but `key`.
    void accept_only_dashscope_key(const std::string& key) {
        server_->on_upgrade([bearer = "Bearer " + key](const UpgradeRequest& r) -> std::optional<HttpReply> {
            if (r.header("Authorization") == bearer) return std::nullopt;
            return HttpReply{401, {{"Content-Type", "application/json"}}, R"({"code":"InvalidApiKey","message":"Invalid API-key provided."})"};
        });
    }
    // Sends one message, after `delay` when it is not zero: a slow service, answering from a
    // thread of its own so that the server's other connections go on.
    void send_after(WsConnection& c, std::string message, bool binary, std::chrono::milliseconds delay) {
        if (delay.count() == 0) {
            binary ? c.send_binary(std::move(message)) : c.send_text(std::move(message));
            return;
        }
        std::lock_guard guard(later_lock_);
        later_.emplace_back([conn = c.shared_from_this(), message = std::move(message), binary, delay]() mutable {
            std::this_thread::sleep_for(delay);
            binary ? conn->send_binary(std::move(message)) : conn->send_text(std::move(message));
        });
    }

private:
    static WsServer::Options server_options(std::uint16_t port, const std::vector<std::string>& extra_hosts) {
        WsServer::Options options;
        options.port = port;
        options.cert_hosts.insert(options.cert_hosts.end(), extra_hosts.begin(), extra_hosts.end());
        return options;
    }
    std::string path_;
    std::unique_ptr<WsServer> server_;
    std::mutex later_lock_;
    std::vector<std::thread> later_;
};

// When a fake answers the audio it is sent: once its first appends have arrived and, with a pace
// set, again at the first append that comes that long after its last answer, as a real service
// answers sentence after sentence (the local services of a hand run; tests answer once).
struct AnswerPace {
    std::size_t appends = 0;
    std::size_t answers = 0;
    std::chrono::steady_clock::time_point last{};
    std::size_t last_appends = 0;
    // Counts one append; true when the fake answers it.
    bool answer(std::size_t before_first, std::chrono::milliseconds again_after,
                std::size_t again_appends = 0) {
        const auto now = std::chrono::steady_clock::now();
        if (++appends < before_first) return false;
        if (answers > 0) {
            const bool by_time = again_after.count() > 0 && now - last >= again_after;
            const bool by_count = again_appends > 0 && appends >= last_appends + again_appends;
            if (!by_time && !by_count) return false;
        }
        ++answers;
        last = now;
        last_appends = appends;
        return true;
    }
    // The answer just given is the first: the script's extras (an error, a close) follow it alone.
    bool first() const { return answers == 1; }
};

// The script's state of each connection, under one lock for the server's hooks.
template <class State>
struct ConnectionStates {
    std::mutex lock;
    std::map<const WsConnection*, State> states;
    State& of(const WsConnection& c) { return states[&c]; }
};

}  // namespace vokari::peers
