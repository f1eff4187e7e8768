#include "vokari/peers/meeting_socket_peer.hpp"

#include <algorithm>

namespace vokari::peers {
namespace {

std::string typed(const std::string& type) { return nlohmann::json{{"type", type}}.dump(); }

}  // namespace

MeetingSocketPeer::MeetingSocketPeer(std::string run_id) : run_id_(std::move(run_id)) {
    offer_recovery(true);
    server_.on_message([this](WsConnection& c, const ReceivedFrame& f) { on_message(c, f); });
}

std::string MeetingSocketPeer::url() const { return server_.url("/v1/rtc/runs/" + run_id_ + "/meeting"); }

void MeetingSocketPeer::offer_recovery(bool offered) {
    server_.accept_upgrades(offered ? Headers{{"x-vokari-meeting-recovery", "1"}} : Headers{});
}

void MeetingSocketPeer::acknowledge_heartbeats(bool acknowledged) {
    std::lock_guard lock(mutex_);
    acknowledging_ = acknowledged;
}

void MeetingSocketPeer::refuse_resumes(int count, std::string code) {
    std::lock_guard lock(mutex_);
    refusals_left_ = count;
    refusal_code_ = std::move(code);
}

void MeetingSocketPeer::on_message(WsConnection& connection, const ReceivedFrame& frame) {
    auto message = nlohmann::json::parse(frame.data, nullptr, false);
    if (message.is_discarded() || !message.is_object()) return;
    std::string reply;
    {
        std::lock_guard lock(mutex_);
        received_.push_back(message);
        changed_.notify_all();
        const std::string type = message.value("type", "");
        if (message.contains("identity")) {
            if (!message.contains("resume_after")) {
                reply = typed("preparing");
            } else if (refusals_left_ > 0) {
                --refusals_left_;
                reply = nlohmann::json{{"type", "error"}, {"code", refusal_code_}}.dump();
            } else {
                reply = typed("active");
            }
        } else if (type == "heartbeat" && acknowledging_) {
            reply = nlohmann::json{{"type", "heartbeat"}, {"nonce", message["nonce"]}}.dump();
        } else if (type == "ready") {
            reply = typed("active");
        }
    }
    if (!reply.empty()) connection.send_text(std::move(reply));
}

std::vector<nlohmann::json> MeetingSocketPeer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

namespace {

bool of_type(const nlohmann::json& message, const std::string& type) {
    const bool resume = message.contains("identity");
    return (type == "resume" && resume) || (!resume && message.value("type", "") == type);
}

}  // namespace

std::vector<nlohmann::json> MeetingSocketPeer::received_of_type(const std::string& type) const {
    std::vector<nlohmann::json> out;
    for (auto& message : received())
        if (of_type(message, type)) out.push_back(message);
    return out;
}

bool MeetingSocketPeer::wait_received(const std::string& type, std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
        return static_cast<std::size_t>(std::count_if(received_.begin(), received_.end(),
                                                      [&](const auto& message) { return of_type(message, type); })) >= count;
    });
}

}  // namespace vokari::peers
