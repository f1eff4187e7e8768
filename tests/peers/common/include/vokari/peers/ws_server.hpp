#pragma once
// A scriptable websocket server on 127.0.0.1, over TLS from the test CA or plain. It records the
// upgrade requests and every frame it receives with its arrival time; tests drive it from their
// own thread, and fakes of real services script it through the message hooks.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vokari/peers/test_ca.hpp"

namespace vokari::peers {

using Headers = std::vector<std::pair<std::string, std::string>>;
using namespace std::chrono_literals;

struct ReceivedFrame {
    bool text = true;
    std::string data;
    std::chrono::steady_clock::time_point at;
};

struct UpgradeRequest {
    std::string target;
    Headers headers;  // in the order received, names as received
    std::optional<std::string> header(std::string_view name) const;
};

class WsServer;

// A plain HTTP request that is not a websocket upgrade, and the answer a hook gives to it.
struct HttpExchange {
    std::string method;
    std::string target;
    Headers headers;
    std::string body;
};
struct HttpReply {
    unsigned status = 200;
    Headers headers;  // Content-Length is added
    std::string body;
};

// One accepted connection. Every method is safe from any thread.
class WsConnection : public std::enable_shared_from_this<WsConnection> {
public:
    struct State;
    explicit WsConnection(std::shared_ptr<State> state) : state_(std::move(state)) {}

    UpgradeRequest request() const;
    bool upgraded() const;

    void send_text(std::string text);
    void send_binary(std::string bytes);
    // A close frame with this code and reason (code 0: a close frame without a code).
    void close(std::uint16_t code, std::string reason = {});
    // Ends the TCP connection without a close frame.
    void drop();
    // Sends a close frame (code 0: without a code) and ends the TCP connection at once, without
    // waiting for the client's reply.
    void close_and_drop(std::uint16_t code, std::string reason = {});
    // Stops taking frames off the socket, so that a writer on the other side stalls.
    void stop_reading();
    void resume_reading();

    std::vector<ReceivedFrame> frames() const;
    std::vector<std::string> texts() const;
    // Waits until at least n frames arrived; false after `limit`.
    bool wait_frames(std::size_t n, std::chrono::milliseconds limit = 30s) const;
    // Waits until the connection has ended (the client closed it or it broke).
    bool wait_ended(std::chrono::milliseconds limit = 30s) const;
    bool ended() const;
    // The close frame the client sent, when it sent one: (code, reason).
    std::optional<std::pair<std::uint16_t, std::string>> close_received() const;

private:
    std::shared_ptr<State> state_;
};

class WsServer {
public:
    struct Options {
        bool tls = true;
        // Names and addresses the server certificate is issued for.
        std::vector<std::string> cert_hosts{"localhost", "127.0.0.1", std::string(kTestHost)};
        // Served in place of a certificate issued for cert_hosts (an expired one, another CA's).
        std::optional<CertifiedKey> certificate;
        // A small receive buffer makes a stalled reader stall the writer quickly.
        int receive_buffer = 0;
        // The port to listen on; 0 takes any free one. A fixed port serves a program whose
        // service host is a build setting.
        std::uint16_t port = 0;
    };
    WsServer();
    explicit WsServer(Options options);
    ~WsServer();
    WsServer(const WsServer&) = delete;
    WsServer& operator=(const WsServer&) = delete;

    std::uint16_t port() const;
    // "wss://host:port/path" (or ws:// for a plain server).
    std::string url(std::string_view path = "/", std::string_view host = "127.0.0.1") const;

    // Upgrades from now on answer with this status and body instead of 101.
    void refuse_upgrades(unsigned status, std::string body, std::string content_type = "application/json");
    // Upgrades from now on succeed, with these extra response headers.
    void accept_upgrades(Headers extra_response_headers = {});

    // Unless upgrades are refused anyway, checks each upgrade request: a reply refuses it with its
    // status and body, nothing lets it go on. Runs on the server's thread.
    void on_upgrade(std::function<std::optional<HttpReply>(const UpgradeRequest&)> hook);

    // Answers plain HTTP requests (not upgrades) on the same port, keeping the connection alive;
    // without a hook they get 404. Runs on the server's thread.
    void on_http(std::function<HttpReply(const HttpExchange&)> hook);

    // Hooks, run on the server's thread: after a successful upgrade, and for every data frame.
    void on_open(std::function<void(WsConnection&)> hook);
    void on_message(std::function<void(WsConnection&, const ReceivedFrame&)> hook);

    // The next connection that reached the upgrade (in accept order); nothing after `limit`.
    std::shared_ptr<WsConnection> wait_connection(std::chrono::milliseconds limit = 30s);
    std::size_t connection_count() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vokari::peers
