#pragma once
// A service node of the fake product service that runs managed meetings over RTC, on one port of
// 127.0.0.1: the node probe, the meeting creations, creation queries and stops of a run over
// HTTP, the run's control websocket (binding, a challenge every second and a half, renewals, the
// stop), its run-state query, and its meeting socket (resume, heartbeats, "ready" answered with
// "active"). Every created run's channels are joined on the media hub by the node's gateway
// (RtcGateway), which translates what the user says once the meeting is active.
// Tests script it: an answer (status, body, delay) per path, frames injected on a run's control
// or meeting socket, dropped connections, and the requests and messages counted.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "vokari/peers/account_peer.hpp"
#include "vokari/peers/rtc_gateway.hpp"

namespace vokari::peers {

class RtcNodePeer {
public:
    struct Options {
        // A region the client knows.
        std::string node_id = "cn-shanghai-1";
        // Over TLS from the test CA, or plain HTTP (the only node a development build takes on
        // the loopback address).
        bool tls = true;
        // The "app_id" of every created run (the RTC installation's must match it).
        std::string app_id = "0123456789abcdef0123456789abcdef";
        // The validity the control channel's "bound" and "renewed" frames give the lease.
        std::uint64_t lease_ms = 5000;
        // A challenge is sent this often on every bound control channel.
        std::chrono::milliseconds challenge_every{1500};
        // Every meeting creation refused with this status and code (0: none is), as a node that
        // drains or is full refuses them.
        unsigned refuse_creations_status = 0;
        std::string refuse_creations_code;
        GatewayScript gateway;
    };

    // `bearer_ok` checks a request's "authorization" value (none: any "Bearer " value passes);
    // the gateway joins the hub at `hub_address` ("127.0.0.1:port").
    RtcNodePeer(std::string hub_address, std::function<bool(std::string_view)> bearer_ok, Options options);
    RtcNodePeer(std::string hub_address, std::function<bool(std::string_view)> bearer_ok = {});
    ~RtcNodePeer();
    RtcNodePeer(const RtcNodePeer&) = delete;
    RtcNodePeer& operator=(const RtcNodePeer&) = delete;

    // "https://127.0.0.1:port" (or http://).
    std::string origin() const;
    std::uint16_t port() const;
    const std::string& node_id() const;
    // The "/v1/service-nodes" answer naming this node alone, with the transport "rtc".
    std::string service_nodes_body() const;

    // The next request to `path` gets this answer instead of the service's (queued per path; a
    // reset is answered 503 here). The node answers on one thread: a delay holds up its sockets.
    void script(std::string path, ScriptedAnswer answer);
    std::vector<AccountRequest> requests_to(std::string_view path) const;
    bool wait_requests(std::string_view path, std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

    std::vector<RtcRunRecord> runs() const;
    // Waits until a run was created and its gateway joined its channels; its id, or empty.
    std::string wait_run(std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

    // A text frame on the run's current control or meeting socket; false without one.
    bool inject_control(const std::string& run_id, std::string text);
    bool inject_meeting(const std::string& run_id, std::string text);
    // Ends the run's current control channel or meeting socket without a close frame.
    bool drop_control(const std::string& run_id);
    bool drop_meeting(const std::string& run_id);
    // Stops (or resumes) answering heartbeats on the meeting sockets.
    void acknowledge_heartbeats(bool acknowledged);

    // Every message the clients wrote on meeting sockets, parsed, in arrival order.
    std::vector<nlohmann::json> meeting_received() const;
    bool wait_meeting_received(const std::string& type, std::size_t count,
                               std::chrono::milliseconds limit = std::chrono::seconds(30)) const;
    // Every text the clients wrote on control channels, parsed, in arrival order.
    std::vector<nlohmann::json> control_received() const;
    std::size_t control_connections() const;
    std::size_t meeting_connections() const;

    RtcGateway& gateway();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vokari::peers
