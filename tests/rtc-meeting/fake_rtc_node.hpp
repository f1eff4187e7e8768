#pragma once
// A service node of the product's RTC service for one run, over TLS on 127.0.0.1: the creation
// and the stop over HTTP, the run's control channel (bound, then a challenge and its renewal
// every second, the stop served) and its meeting socket (the first resume answered with
// "preparing", "ready" with "active"); tests write further messages on the meeting socket.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "meeting/created.hpp"
#include "vokari/api/replies.hpp"
#include "vokari/api/server_frame.hpp"
#include "vokari/api/server_message.hpp"
#include "vokari/peers/ws_server.hpp"

namespace vokari::account::rtc::testing {

class FakeRtcNode {
public:
    static constexpr std::uint32_t kExpiry = 4000000000u;

    FakeRtcNode(std::string app_id, std::uint32_t client_uid, std::uint32_t gateway_uid)
        : app_id_(std::move(app_id)), client_uid_(client_uid), gateway_uid_(gateway_uid) {
        server_.on_http([this](const peers::HttpExchange& request) { return answer(request); });
        server_.on_message([this](peers::WsConnection& c, const peers::ReceivedFrame& f) { on_message(c, f); });
        renewer_ = std::thread([this] { renew_every_second(); });
    }
    ~FakeRtcNode() {
        ending_.store(true);
        renewer_.join();
    }
    FakeRtcNode(const FakeRtcNode&) = delete;
    FakeRtcNode& operator=(const FakeRtcNode&) = delete;

    std::string origin() const { return "https://127.0.0.1:" + std::to_string(server_.port()) + "/"; }
    api::Identity identity() const {
        std::lock_guard lock(mutex_);
        return identity_;
    }
    std::string channel() const { return "run-1-speak"; }

    // Writes a service message on the open meeting socket.
    bool send_meeting(const api::Server& message) {
        std::shared_ptr<peers::WsConnection> socket;
        {
            std::lock_guard lock(mutex_);
            socket = meeting_;
        }
        if (!socket) return false;
        socket->send_text(message.to_json().dump());
        return true;
    }

    int stop_requests() const { return stop_requests_.load(); }
    int control_stops() const { return control_stops_.load(); }
    std::vector<std::string> creation_bodies() const {
        std::lock_guard lock(mutex_);
        return creations_;
    }

private:
    static std::string frame(const api::ServerFrame& f) { return *api::to_text(f.to_json()); }

    peers::HttpReply answer(const peers::HttpExchange& request) {
        const auto body = nlohmann::json::parse(request.body, nullptr, false);
        std::lock_guard lock(mutex_);
        if (request.target == "/v1/rtc/meetings" && body.is_object()) {
            creations_.push_back(request.body);
            identity_ = api::Identity{{"run-1", 1}, "rt-1", body.value("client_instance_id", "")};
            Created created;
            created.identity = identity_;
            created.app_id = app_id_;
            created.channels = {api::Channel{api::Direction::Speak, channel(), "channel-token", client_uid_, gateway_uid_, kExpiry}};
            created.playback_buffer_ms = 200;
            created.continuous_playback = true;
            created.maximum_run_ms = 3600000;
            created.packet_media = true;
            return {200, {{"content-type", "application/json"}}, created.to_json().dump()};
        }
        if (request.target == "/v1/rtc/runs/run-1/stop" && body.is_object()) {
            ++stop_requests_;
            nlohmann::json status{{"run", {{"run_id", "run-1"}, {"generation", 1}}},
                                  {"stop_id", body.value("stop_id", "")},
                                  {"stop_recorded", true},
                                  {"stop_applied", true},
                                  {"usage_finalized", true}};
            return {200, {{"content-type", "application/json"}}, status.dump()};
        }
        return {404, {{"content-type", "application/json"}}, R"({"code":"NOT_FOUND","message":"no such route"})"};
    }

    void on_message(peers::WsConnection& connection, const peers::ReceivedFrame& f) {
        auto message = nlohmann::json::parse(f.data, nullptr, false);
        if (!message.is_object()) return;
        const auto target = connection.request().target;
        if (target.ends_with("/control")) {
            if (message.contains("expected_control_epoch")) {
                std::lock_guard lock(mutex_);
                epoch_ = message["expected_control_epoch"].get<std::uint64_t>() + 1;
                control_ = std::static_pointer_cast<peers::WsConnection>(connection.shared_from_this());
                const api::Scope scope{identity_, epoch_};
                connection.send_text(frame({api::ServerFrame::Bound{1, scope, api::ControlPhase::Active, 6000}}));
                send_renewal(connection, scope);
                return;
            }
            const auto& operation = message["operation"];
            if (operation.value("type", "") == "stop") {
                ++control_stops_;
                api::StopStatus status{identity().run, operation["stop_id"].get<std::string>(), true, true, true};
                connection.send_text(frame({api::ServerFrame::Stopped{status}}));
            }
            return;
        }
        if (message.contains("identity") && !message.contains("resume_after")) {
            {
                std::lock_guard lock(mutex_);
                meeting_ = std::static_pointer_cast<peers::WsConnection>(connection.shared_from_this());
            }
            connection.send_text(api::Server{api::Server::Preparing{}}.to_json().dump());
        } else if (message.value("type", "") == "ready") {
            connection.send_text(api::Server{api::Server::Active{}}.to_json().dump());
        }
    }

    // Under `mutex_`.
    void send_renewal(peers::WsConnection& connection, const api::Scope& scope) {
        ++challenge_;
        connection.send_text(frame({api::ServerFrame::Challenge{scope, challenge_}}));
        connection.send_text(frame({api::ServerFrame::Renewed{scope, challenge_, 6000}}));
    }

    void renew_every_second() {
        while (!ending_.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::lock_guard lock(mutex_);
            if (!control_ || control_->ended()) continue;
            const auto now = std::chrono::steady_clock::now();
            if (now < next_renewal_) continue;
            next_renewal_ = now + std::chrono::seconds(1);
            send_renewal(*control_, api::Scope{identity_, epoch_});
        }
    }

    std::string app_id_;
    std::uint32_t client_uid_;
    std::uint32_t gateway_uid_;
    mutable std::mutex mutex_;
    api::Identity identity_;
    std::uint64_t epoch_ = 0;
    std::uint64_t challenge_ = 0;
    std::shared_ptr<peers::WsConnection> control_;
    std::shared_ptr<peers::WsConnection> meeting_;
    std::vector<std::string> creations_;
    std::chrono::steady_clock::time_point next_renewal_{};
    std::atomic<int> stop_requests_{0};
    std::atomic<int> control_stops_{0};
    std::atomic<bool> ending_{false};
    // After the state its hooks use, so that its thread ends first.
    peers::WsServer server_;
    std::thread renewer_;
};

}  // namespace vokari::account::rtc::testing
