/*
 * Answers the HTTP and websocket traffic of an RTC client under test from one table of runs. A
 * creation adds a run, and later stops and sockets find it through the run id in their address.
 * The server's hooks and the renewal thread share the table under one mutex, while the stop
 * counters are atomics read without it. A control socket must send its expected epoch before the
 * thread has a connection to renew, and a meeting socket its first resume before tests can write
 * on it.
 */
#pragma once
// A service node of the product's RTC service, over TLS on 127.0.0.1: each creation is a run of
// its own ("run-1", "run-2", ...), each with the stop over HTTP, its control channel (bound, then
// a challenge and its renewal every second, the stop served) and its meeting socket (the first
// resume answered with "preparing", "ready" with "active"); tests write further messages on the
// newest meeting socket.
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "rtc_meeting/created.hpp"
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
        // Started in the body, not the initializer list, so that every member the thread reads is
        // already constructed.
        renewer_ = std::thread([this] { renew_every_second(); });
    }
    // The flag has to be set before the join, or the loop would never end. The thread looks at it
    // about every 50 ms, so the join is short. Destroying a std::thread that is still joinable
    // would terminate the process.
    ~FakeRtcNode() {
        ending_.store(true);
        renewer_.join();
    }
    FakeRtcNode(const FakeRtcNode&) = delete;
    FakeRtcNode& operator=(const FakeRtcNode&) = delete;

    std::string origin() const { return "https://127.0.0.1:" + std::to_string(server_.port()) + "/"; }
    // The newest run's identity.
    api::Identity identity() const {
        std::lock_guard lock(mutex_);
        return runs_.empty() ? api::Identity{} : runs_.rbegin()->second.identity;
    }
    // The speak channel of run `number`; the gateway joins it before the run is created.
    static std::string channel(int number = 1) { return "run-" + std::to_string(number) + "-speak"; }

    // Writes a service message on the open meeting socket.
    bool send_meeting(const api::Server& message) {
        // The pointer is copied under the lock and used outside it: the copy keeps the connection
        // alive even if another resume replaces `meeting_` meanwhile. False means that no first
        // resume has come yet.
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

    struct Run {
        api::Identity identity;
        std::uint64_t epoch = 0;
        std::shared_ptr<peers::WsConnection> control;
        // Binding leaves this alone, so at its default the run counts as due, and the thread's
        // next pass adds a second renewal soon after the one sent on binding.
        std::chrono::steady_clock::time_point next_renewal{};
    };

    // The run a socket's address names ("/v1/rtc/runs/<id>/..."); under `mutex_`.
    Run* run_of(const std::string& target) {
        // The slashes on both sides keep "run-1" from matching an address of "run-12". The pointer
        // stays valid after the return because runs are never erased and map nodes do not move.
        for (auto& [id, run] : runs_)
            if (target.find("/runs/" + id + "/") != std::string::npos) return &run;
        return nullptr;
    }

    peers::HttpReply answer(const peers::HttpExchange& request) {
        // With exceptions turned off, a malformed body parses to a discarded value, which is not
        // an object, so the request ends in the 404 below.
        const auto body = nlohmann::json::parse(request.body, nullptr, false);
        std::lock_guard lock(mutex_);
        if (request.target == "/v1/rtc/meetings" && body.is_object()) {
            creations_.push_back(request.body);
            // Numbers follow the size of the table, so the first run is "run-1" with "rt-1".
            // Bodies are not compared with earlier ones: a repeated creation makes another run.
            const int number = static_cast<int>(runs_.size()) + 1;
            const std::string id = "run-" + std::to_string(number);
            auto& run = runs_[id];
            run.identity = api::Identity{{id, 1}, "rt-" + std::to_string(number), body.value("client_instance_id", "")};
            Created created;
            created.identity = run.identity;
            created.app_id = app_id_;
            created.channels = {
                api::Channel{api::Direction::Speak, channel(number), "channel-token", client_uid_, gateway_uid_, kExpiry}};
            created.playback_buffer_ms = 200;
            created.continuous_playback = true;
            created.maximum_run_ms = 3600000;
            created.packet_media = true;
            return {200, {{"content-type", "application/json"}}, created.to_json().dump()};
        }
        Run* run = run_of(request.target);
        if (run && request.target.ends_with("/stop") && body.is_object()) {
            // Counts only stops that name a known run. The run stays in the table and its control
            // channel goes on being renewed, so a repeated stop gets the same kind of answer and
            // is counted again.
            ++stop_requests_;
            nlohmann::json status{{"run", {{"run_id", run->identity.run.run_id}, {"generation", 1}}},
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
                Run* run = run_of(target);
                if (!run) return;
                // A client that expects epoch 0 is bound at 1; one that binds anew expecting 1
                // gets 2.
                run->epoch = message["expected_control_epoch"].get<std::uint64_t>() + 1;
                run->control = std::static_pointer_cast<peers::WsConnection>(connection.shared_from_this());
                const api::Scope scope{run->identity, run->epoch};
                // Sent while `mutex_` is still held: the renewal thread can already see `control`,
                // and without the lock it could put a challenge ahead of Bound.
                connection.send_text(frame({api::ServerFrame::Bound{1, scope, api::ControlPhase::Active, 6000}}));
                send_renewal(connection, scope);
                return;
            }
            const auto& operation = message["operation"];
            if (operation.value("type", "") == "stop") {
                ++control_stops_;
                api::RunIdentity ref;
                {
                    // The lock covers only the copy of the identity; the answer is built and sent
                    // without it.
                    std::lock_guard lock(mutex_);
                    if (Run* run = run_of(target)) ref = run->identity.run;
                }
                api::StopStatus status{ref, operation["stop_id"].get<std::string>(), true, true, true};
                connection.send_text(frame({api::ServerFrame::Stopped{status}}));
            }
            return;
        }
        // A resume that carries "resume_after" is not a first one: it gets no answer and does not
        // replace `meeting_`. The socket is stored before Preparing goes out, so a test that has
        // seen Preparing can already call send_meeting.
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
        // One counter serves all runs, so numbers rise within a run but may skip. Renewed follows
        // its challenge at once, without waiting for the client's answer.
        ++challenge_;
        connection.send_text(frame({api::ServerFrame::Challenge{scope, challenge_}}));
        connection.send_text(frame({api::ServerFrame::Renewed{scope, challenge_, 6000}}));
    }

    void renew_every_second() {
        while (!ending_.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::lock_guard lock(mutex_);
            const auto now = std::chrono::steady_clock::now();
            for (auto& [id, run] : runs_) {
                if (!run.control || run.control->ended() || now < run.next_renewal) continue;
                // Counted from now rather than from the missed due time, so a late pass sends one
                // renewal and not a burst. At one a second, a lease of 6000 ms is renewed about
                // six times over.
                run.next_renewal = now + std::chrono::seconds(1);
                send_renewal(*run.control, api::Scope{run.identity, run.epoch});
            }
        }
    }

    std::string app_id_;
    std::uint32_t client_uid_;
    std::uint32_t gateway_uid_;
    mutable std::mutex mutex_;
    std::map<std::string, Run> runs_;
    std::uint64_t challenge_ = 0;
    std::shared_ptr<peers::WsConnection> meeting_;
    std::vector<std::string> creations_;
    std::atomic<int> stop_requests_{0};
    std::atomic<int> control_stops_{0};
    std::atomic<bool> ending_{false};
    // After the state its hooks use, so that its thread ends first.
    peers::WsServer server_;
    std::thread renewer_;
};

}  // namespace vokari::account::rtc::testing
