#pragma once
// The meeting socket of the fake product service ("/v1/rtc/runs/{run}/meeting") over TLS. It
// offers meeting recovery (or not), answers heartbeats, answers a first resume request with
// "preparing" and a "ready" with "active", and answers a resume after a reconnection with
// "active" or, as scripted, with a refusal; tests inject further messages, close or drop a
// connection and count what arrived.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vokari/peers/ws_server.hpp"

namespace vokari::peers {

class MeetingSocketPeer {
public:
    explicit MeetingSocketPeer(std::string run_id = "run-1");
    MeetingSocketPeer(const MeetingSocketPeer&) = delete;
    MeetingSocketPeer& operator=(const MeetingSocketPeer&) = delete;

    std::string url() const;
    WsServer& server() { return server_; }

    // Takes effect for the next upgrades.
    void offer_recovery(bool offered);
    // Stops (or resumes) answering the client's heartbeats.
    void acknowledge_heartbeats(bool acknowledged);
    // The next `count` resumes after a reconnection are refused with "error" and this code.
    void refuse_resumes(int count, std::string code);

    // Every message the client wrote, parsed, in arrival order over all connections.
    std::vector<nlohmann::json> received() const;
    std::vector<nlohmann::json> received_of_type(const std::string& type) const;
    // Waits until `count` messages of this type arrived; false after `limit`.
    bool wait_received(const std::string& type, std::size_t count, std::chrono::milliseconds limit = 30s) const;

private:
    void on_message(WsConnection& connection, const ReceivedFrame& frame);

    std::string run_id_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool acknowledging_ = true;
    int refusals_left_ = 0;
    std::string refusal_code_;
    std::vector<nlohmann::json> received_;
    // Last: its thread, which runs the message hook, ends before the state the hook uses.
    WsServer server_;
};

}  // namespace vokari::peers
