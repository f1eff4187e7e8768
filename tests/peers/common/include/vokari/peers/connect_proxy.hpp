#pragma once
// A fake HTTP CONNECT proxy on 127.0.0.1. It records the exact bytes of every request head, maps
// test host names to loopback addresses and tunnels onwards, or answers as scripted.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vokari::peers {

class ConnectProxy {
public:
    ConnectProxy();
    ~ConnectProxy();
    ConnectProxy(const ConnectProxy&) = delete;
    ConnectProxy& operator=(const ConnectProxy&) = delete;

    std::uint16_t port() const;
    // "http://127.0.0.1:port"
    std::string address() const;

    // CONNECT requests for `host` go to `ip` (the port stays the request's).
    void map_host(std::string host, std::string ip = "127.0.0.1");
    // CONNECT requests for any host ending in `suffix` (".example.com") go to ip:port, whatever
    // port they name: a service whose hosts are made per account (a workspace's own name).
    void map_domain(std::string suffix, std::string ip, std::uint16_t port);
    // Answers every request with these exact bytes and closes the connection.
    void reply_with(std::string raw_reply);
    // Reads the request and never answers.
    void never_reply();
    // Back to tunnelling ("HTTP/1.1 200 Connection established").
    void tunnel();

    // The request heads received so far, byte for byte, in arrival order.
    std::vector<std::string> requests() const;
    bool wait_requests(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vokari::peers
