/*
 * Answers the meeting websocket of one run for tests and keeps each JSON object a client sends.
 * The server's message callback parses a frame, then logs it and picks the reply under one mutex,
 * and sends the reply once that lock is released. Tests steer the replies through the setters and
 * read or wait on the log under the same mutex.
 */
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
    answers_.acknowledging_heartbeats = acknowledged;
}

void MeetingSocketPeer::refuse_resumes(int count, std::string code) {
    std::lock_guard lock(mutex_);
    answers_.refusals_left = count;
    answers_.refusal_code = std::move(code);
}

std::string MeetingAnswers::answer(const nlohmann::json& message) {
    const std::string type = message.value("type", "");
    if (is_resume(message)) {
        // A resume without resume_after is answered before the refusals are looked at, so it uses
        // none up. With refusals_left at 2, the next two resumes that carry resume_after get the
        // error and the third gets "active".
        if (!message.contains("resume_after")) return typed("preparing");
        if (refusals_left > 0) {
            --refusals_left;
            return nlohmann::json{{"type", "error"}, {"code", refusal_code}}.dump();
        }
        return typed("active");
    }
    if (type == "heartbeat" && acknowledging_heartbeats) {
        return nlohmann::json{{"type", "heartbeat"}, {"nonce", message["nonce"]}}.dump();
    }
    if (type == "ready") return typed("active");
    return {};
}

void MeetingSocketPeer::on_message(WsConnection& connection, const ReceivedFrame& frame) {
    auto message = nlohmann::json::parse(frame.data, nullptr, false);
    // The parse does not throw; bad JSON comes back discarded and leaves neither a log entry nor a
    // reply.
    if (message.is_discarded() || !message.is_object()) return;
    std::string reply;
    {
        std::lock_guard lock(mutex_);
        received_.push_back(message);
        changed_.notify_all();
        reply = answers_.answer(message);
    }
    if (!reply.empty()) connection.send_text(std::move(reply));
}

std::vector<nlohmann::json> MeetingSocketPeer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<nlohmann::json> MeetingSocketPeer::received_of_type(const std::string& type) const {
    std::vector<nlohmann::json> out;
    // received() hands back a copy, so the filtering runs without the lock.
    for (auto& message : received())
        if (MeetingAnswers::of_type(message, type)) out.push_back(message);
    return out;
}

bool MeetingSocketPeer::wait_received(const std::string& type, std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    // Counts the whole log, so messages that arrived before the call count too; on timeout the
    // result is the last check.
    return changed_.wait_for(lock, limit, [&] {
        return static_cast<std::size_t>(std::count_if(received_.begin(), received_.end(),
                                                      [&](const auto& message) { return MeetingAnswers::of_type(message, type); })) >= count;
    });
}

}  // namespace vokari::peers
