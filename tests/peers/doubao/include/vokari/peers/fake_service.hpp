#pragma once
// What the four fake translation services share: a TLS websocket server on 127.0.0.1, the path
// the client is to use, and per-connection state for the service's script.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "vokari/peers/ws_server.hpp"

namespace vokari::peers {

class FakeService {
public:
    // wss://127.0.0.1:port followed by the service's path and query.
    std::string url() const { return server_->url(path_); }
    WsServer& server() { return *server_; }
    std::shared_ptr<WsConnection> wait_connection(std::chrono::milliseconds limit = 10s) {
        return server_->wait_connection(limit);
    }

protected:
    explicit FakeService(std::string path) : path_(std::move(path)), server_(std::make_unique<WsServer>()) {}
    ~FakeService() = default;
    // Derived services call this first in their destructor: no hook runs once it returns.
    void stop() { server_.reset(); }

private:
    std::string path_;
    std::unique_ptr<WsServer> server_;
};

// The script's state of each connection, under one lock for the server's hooks.
template <class State>
struct ConnectionStates {
    std::mutex lock;
    std::map<const WsConnection*, State> states;
    State& of(const WsConnection& c) { return states[&c]; }
};

}  // namespace vokari::peers
