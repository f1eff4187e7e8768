#pragma once
// A server on 127.0.0.1 that takes a connection and then gives it as little as it may: it stalls
// the stage named, or sends a correct websocket upgrade reply one byte at a time, so that only
// the client's own limits end the attempt.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vokari::peers {

class TricklingServer {
public:
    enum class Stage : std::uint8_t {
        Tls,             // the TCP connection is taken; the TLS handshake is never answered
        Upgrade,         // TLS is through; the upgrade request is never answered
        UpgradeTrickle,  // the upgrade reply, correct, one byte every `byte_every`
    };
    struct Options {
        Stage stage = Stage::UpgradeTrickle;
        bool tls = true;
        std::chrono::milliseconds byte_every{100};
        std::vector<std::string> cert_hosts;  // besides the loopback names
    };

    explicit TricklingServer(Options options);
    ~TricklingServer();
    TricklingServer(const TricklingServer&) = delete;
    TricklingServer& operator=(const TricklingServer&) = delete;

    std::uint16_t port() const;
    // wss:// (or ws://) host:port followed by `path_and_query`.
    std::string url(std::string_view path_and_query, std::string_view host = "127.0.0.1") const;
    std::size_t connections() const;
    // Bytes of the upgrade reply sent so far, over all connections.
    std::size_t reply_bytes_sent() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vokari::peers
