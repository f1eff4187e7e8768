// The RTC node: a WsServer answering the HTTP routes through the service's RtcService and serving
// the control and meeting websockets of its runs; a thread of its own sends the challenges.
#include "vokari/peers/rtc_node_peer.hpp"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "request_log.hpp"
#include "rtc_service.hpp"
#include "vokari/api/replies.hpp"
#include "vokari/api/server_frame.hpp"
#include "vokari/peers/meeting_answers.hpp"
#include "vokari/peers/ws_server.hpp"

namespace vokari::peers {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::string_view kRuns = "/v1/rtc/runs/";

std::string frame_text(const api::ServerFrame& frame) { return api::to_text(frame.to_json()).value_or(""); }

// A scripted reset becomes a 503 with a NODE_RESET body; the answer's own status, headers and body
// are then ignored.
HttpReply reply_of(const ScriptedAnswer& answer) {
    Headers headers(answer.headers.begin(), answer.headers.end());
    if (answer.reset) return HttpReply{503, {{"content-type", "application/json"}}, R"({"code":"NODE_RESET"})"};
    return HttpReply{answer.status, std::move(headers), answer.body};
}

// "/v1/rtc/runs/{run}/{what}" split into the run and what follows it.
std::optional<std::pair<std::string, std::string>> run_path(std::string_view path) {
    if (!path.starts_with(kRuns)) return std::nullopt;
    path.remove_prefix(kRuns.size());
    // "/v1/rtc/runs/r1/stop" gives "r1" and "stop". "/v1/rtc/runs/r1" and "/v1/rtc/runs//stop"
    // give nothing, as there must be a run id and a slash after it. The rest is kept whole,
    // further slashes included.
    const auto slash = path.find('/');
    if (slash == std::string_view::npos || slash == 0) return std::nullopt;
    return std::make_pair(std::string(path.substr(0, slash)), std::string(path.substr(slash + 1)));
}

// The control channel of one run, as the service holds it.
struct ControlState {
    std::shared_ptr<WsConnection> connection;
    std::uint64_t epoch = 0;  // the bound epoch; 0 before the first sync
    // The number of the last challenge sent: 1 at each sync, then one more per round of
    // challenge_loop().
    std::uint64_t challenge_seq = 0;
    // True from a sync until a stop or a new connection; challenges go only to bound channels.
    bool bound = false;
};

}  // namespace

// HTTP requests, websocket messages, the gateway's captions and the challenger thread all meet in
// this state. The mutex guards the maps, logs, counts, answers and stopping flag; the request log
// has a lock of its own. Frames are sent and the gateway is called with the mutex released,
// because the gateway's sink comes back through live(), which takes it.
struct RtcNodePeer::Impl {
    Options options;
    std::function<bool(std::string_view)> bearer_ok;
    detail::RtcService rtc;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    detail::RequestLog requests;
    std::map<std::string, ControlState> controls;
    std::map<std::string, std::shared_ptr<WsConnection>> meetings;
    // In the order they joined; wait_run() gives the first.
    std::vector<std::string> joined_runs;
    MeetingAnswers answers;
    std::vector<nlohmann::json> meeting_log;
    std::vector<nlohmann::json> control_log;
    std::size_t control_count = 0;
    std::size_t meeting_count = 0;

    bool stopping = false;
    std::condition_variable stop_cv;
    std::thread challenger;

    // Last, so that they end first: their threads call into the state above.
    RtcGateway gateway;
    // Members end in reverse order, so the server goes before the gateway that its handlers call.
    WsServer server;

    // The later initializers read the member options, not the parameter o, which has been moved
    // from. That works because options is declared first and so is set first.
    Impl(std::string hub, std::function<bool(std::string_view)> check, Options o)
        : options(std::move(o)),
          bearer_ok(std::move(check)),
          rtc(options.app_id, detail::RtcServicePolicy{options.refuse_creations_status, options.refuse_creations_code}),
          gateway(std::move(hub), options.gateway),
          server(server_options(options.tls)) {}

    static WsServer::Options server_options(bool tls) {
        WsServer::Options o;
        o.tls = tls;
        return o;
    }

    bool authorized(const std::optional<std::string>& authorization) const {
        // The scheme alone, "Bearer " with its 7 characters, is refused.
        if (!authorization || !authorization->starts_with("Bearer ") || authorization->size() == 7) return false;
        // Without a check any non-empty token passes. The check is given the whole header value,
        // scheme included.
        return !bearer_ok || bearer_ok(*authorization);
    }

    api::Identity identity_of(const RtcRunRecord& run) const {
        return api::Identity{{run.run_id, run.generation}, "rt-test-1", run.client_instance_id};
    }

    // The run's current control channel or meeting socket, when it is still open.
    std::shared_ptr<WsConnection> live(const std::string& run_id, bool control) const;

    void send_meeting(const std::string& run_id, std::string text) {
        // Text for a run without an open meeting socket is dropped, not queued.
        if (auto connection = live(run_id, false)) connection->send_text(std::move(text));
    }

    // The gateway takes the run's channels once, after its first creation answer.
    void join_gateway(const std::string& create_id) {
        std::optional<RtcRunRecord> created;
        // The creation answer is not passed in, so the run is found again by the create_id of its
        // request.
        for (const auto& r : rtc.runs())
            if (r.create_id == create_id) created = r;
        if (!created) return;
        {
            std::lock_guard lock(mutex);
            // A creation repeated with the same create_id gets its answer again but must not join
            // again, which would replace the lanes and lose their counts.
            if (std::find(joined_runs.begin(), joined_runs.end(), created->run_id) != joined_runs.end()) return;
        }
        for (const auto& c : created->channels) {
            // "listen" is direction 1 and anything else is 0; tests use the same numbers to
            // address the gateway's lanes.
            const std::uint8_t direction = c.direction == "listen" ? 1 : 0;
            const std::string run_id = created->run_id;
            // The sink copies run_id because it outlives this call. It looks the socket up for
            // each caption, so captions follow a client that has opened a new meeting socket.
            gateway.join(run_id, direction, c.name, c.gateway_uid, "gateway-token-" + c.direction,
                         [this, run_id](std::string text) { send_meeting(run_id, std::move(text)); }, c.source_language);
        }
        {
            std::lock_guard lock(mutex);
            // Added after the joins have been tried, so a test woken by wait_run() does not get
            // ahead of them.
            joined_runs.push_back(created->run_id);
        }
        changed.notify_all();
    }

    HttpReply query_reply(const RtcRunRecord& run) {
        api::QueryStatus status;
        status.identity = identity_of(run);
        std::lock_guard lock(mutex);
        // A run whose control channel never opened has no entry here; it reports epoch 0 and not
        // connected.
        const auto it = controls.find(run.run_id);
        const bool connected = it != controls.end() && it->second.connection && !it->second.connection->ended();
        status.local_control = api::LeaseView{it == controls.end() ? 0 : it->second.epoch,
                                              run.stopped ? api::ControlPhase::Stopped : api::ControlPhase::Active,
                                              connected, options.lease_ms};
        status.stop_recorded = run.stopped;
        status.stop_applied = run.stopped;
        return HttpReply{200, {{"content-type", "application/json"}}, api::to_text(status.to_json()).value_or("")};
    }

    // The order of the branches matters: the query route must come before the "/v1/rtc/" prefix,
    // which would otherwise send it to the RtcService. The probe and health routes ask for no
    // token.
    HttpReply route(const AccountRequest& r) {
        if (r.path == "/v1/rtc/node-probe" || r.path == "/v1/node-probe") {
            nlohmann::json probe{{"api_version", 1}, {"node_id", options.node_id}, {"provider", detail::query_value(r.target, "provider")},
                                 {"mode", detail::query_value(r.target, "mode")}, {"rtc", true}};
            return HttpReply{200, {{"content-type", "application/json"}}, probe.dump()};
        }
        if (r.path == "/health/ready") return HttpReply{200, {{"content-type", "text/plain"}}, "ok\n"};
        if (auto parts = run_path(r.path); parts && parts->second == "query") {
            if (!authorized(r.header("authorization"))) return HttpReply{401, {}, R"({"code":"UNAUTHORIZED"})"};
            auto run = rtc.run(parts->first);
            if (!run) return HttpReply{404, {}, R"({"code":"RUN_NOT_FOUND"})"};
            return query_reply(*run);
        }
        if (r.path.starts_with("/v1/rtc/")) {
            ScriptedAnswer answer = rtc.answer(r, authorized(r.header("authorization")));
            if (answer.status == 200 && r.path == "/v1/rtc/meetings") {
                auto body = nlohmann::json::parse(r.body, nullptr, false);
                // Runs before the answer is returned, so by the time the client learns of its run
                // the gateway has already tried to join the channels.
                if (body.is_object()) join_gateway(body.value("create_id", ""));
            }
            if (auto parts = run_path(r.path); parts && parts->second == "stop" && answer.status == 200) {
                // A stop may come over HTTP and over the control channel as well; the second
                // leave() finds the lanes already left and does nothing.
                gateway.leave(parts->first);
            }
            return reply_of(answer);
        }
        return HttpReply{404, {{"content-type", "application/json"}}, R"({"code":"NOT_FOUND"})"};
    }

    HttpReply on_http(const HttpExchange& exchange) {
        AccountRequest r;
        r.method = exchange.method;
        r.target = exchange.target;
        // Without a '?' find() gives npos and the whole target is the path.
        r.path = r.target.substr(0, r.target.find('?'));
        for (const auto& [n, v] : exchange.headers) r.headers.emplace_back(detail::lower(n), v);
        r.body = exchange.body;
        // Logged before any delay, so wait_requests() can see a request while its answer is still
        // held back.
        std::optional<ScriptedAnswer> scripted = requests.record(r);
        if (scripted && scripted->delay.count() > 0) std::this_thread::sleep_for(scripted->delay);
        // A scripted answer replaces the route entirely: a scripted creation makes no run and
        // joins no channel.
        return scripted ? reply_of(*scripted) : route(r);
    }

    // Returning nothing lets the upgrade go ahead. A wrong path or unknown run gets 404 before the
    // token is looked at, so 401 means that the run exists.
    std::optional<HttpReply> check_upgrade(const UpgradeRequest& request) {
        const auto parts = run_path(request.target);
        if (!parts || (parts->second != "control" && parts->second != "meeting") || !rtc.run(parts->first)) {
            return HttpReply{404, {}, R"({"code":"NOT_FOUND"})"};
        }
        if (!authorized(request.header("authorization"))) return HttpReply{401, {}, R"({"code":"UNAUTHORIZED"})"};
        return std::nullopt;
    }

    void on_open(WsConnection& connection) {
        const auto parts = run_path(connection.request().target);
        if (!parts) return;
        auto shared = connection.shared_from_this();
        std::lock_guard lock(mutex);
        if (parts->second == "control") {
            auto& control = controls[parts->first];
            control.connection = shared;
            // A new connection must sync before it is challenged. The epoch is kept, so a query
            // goes on reporting the last one bound.
            control.bound = false;
            ++control_count;
        } else {
            meetings[parts->first] = shared;
            ++meeting_count;
        }
        changed.notify_all();
    }

    // Replies are built under the lock, in the order they must arrive, and sent after it. Messages
    // for an unknown run are neither logged nor answered.
    void on_control(const std::string& run_id, WsConnection& connection, const nlohmann::json& message) {
        auto run = rtc.run(run_id);
        if (!run) return;
        const auto identity = identity_of(*run);
        std::vector<std::string> replies;
        bool stopped = false;
        {
            std::lock_guard lock(mutex);
            control_log.push_back(message);
            auto& control = controls[run_id];
            if (message.contains("expected_control_epoch") && message["expected_control_epoch"].is_number_unsigned()) {
                // The client names the epoch it expects to follow: 0 binds epoch 1, and 4 binds
                // epoch 5. Bound goes out first, then challenge 1 in the same scope;
                // challenge_loop() goes on with 2.
                control.epoch = message["expected_control_epoch"].get<std::uint64_t>() + 1;
                control.bound = true;
                control.challenge_seq = 1;
                const api::Scope scope{identity, control.epoch};
                replies.push_back(frame_text({api::ServerFrame::Bound{1, scope, api::ControlPhase::Active, options.lease_ms}}));
                replies.push_back(frame_text({api::ServerFrame::Challenge{scope, control.challenge_seq}}));
            } else if (message.contains("operation") && message["operation"].is_object()) {
                const auto& operation = message["operation"];
                const std::string type = operation.value("type", "");
                const api::Scope scope{identity, control.epoch};
                if (type == "renew" && operation.contains("challenge_seq")) {
                    // Repeats the sequence number the client sent; the stored challenge_seq is not
                    // compared.
                    replies.push_back(frame_text(
                        {api::ServerFrame::Renewed{scope, operation["challenge_seq"].get<std::uint64_t>(), options.lease_ms}}));
                } else if (type == "stop") {
                    const std::string stop_id = operation.value("stop_id", "");
                    rtc.stop(run_id, stop_id);
                    replies.push_back(frame_text({api::ServerFrame::Stopped{api::StopStatus{
                        identity.run, stop_id, true, true, false}}}));
                    // Ends the challenges for this channel, though its socket stays open.
                    control.bound = false;
                    stopped = true;
                }
            }
        }
        changed.notify_all();
        for (auto& text : replies) connection.send_text(std::move(text));
        // After the Stopped reply and outside the lock, since leave() waits for the gateway's
        // reader threads to end.
        if (stopped) gateway.leave(run_id);
    }

    void on_meeting(const std::string& run_id, WsConnection& connection, const nlohmann::json& message) {
        std::string reply;
        {
            // The lock is taken twice, here for the reply and below for the log, because the
            // gateway call and the send in between must run without it.
            std::lock_guard lock(mutex);
            reply = answers.answer(message);
        }
        // The gateway listens before the client hears "active", and a message is answered before
        // it is seen: a test that waits for it and then writes on the socket writes after the answer.
        if (MeetingAnswers::of_type(message, "ready")) gateway.activate(run_id);
        if (!reply.empty()) connection.send_text(std::move(reply));
        {
            std::lock_guard lock(mutex);
            meeting_log.push_back(message);
        }
        changed.notify_all();
    }

    void on_message(WsConnection& connection, const ReceivedFrame& frame) {
        const auto parts = run_path(connection.request().target);
        auto message = nlohmann::json::parse(frame.data, nullptr, false);
        // Anything but a JSON object is dropped without a log entry.
        if (!parts || message.is_discarded() || !message.is_object()) return;
        if (parts->second == "control") {
            on_control(parts->first, connection, message);
        } else {
            on_meeting(parts->first, connection, message);
        }
    }

    // Holds the mutex except while it waits and while it sends. The wait returns true only once
    // stopping is set, which ends the loop; a timeout starts the next round.
    void challenge_loop() {
        std::unique_lock lock(mutex);
        while (!stop_cv.wait_for(lock, options.challenge_every, [this] { return stopping; })) {
            // Holds the connections by shared pointer, so one that a reconnect replaces in the map
            // stays alive until its text is sent.
            std::vector<std::pair<std::shared_ptr<WsConnection>, std::string>> due;
            for (auto& [run_id, control] : controls) {
                // A dropped channel keeps its bound flag, so the check for an ended connection is
                // what keeps its sequence from running on.
                if (!control.bound || !control.connection || control.connection->ended()) continue;
                const std::string id = run_id;
                auto run = rtc.run(id);
                if (!run || run->stopped) continue;
                ++control.challenge_seq;
                const api::Scope scope{identity_of(*run), control.epoch};
                due.emplace_back(control.connection, frame_text({api::ServerFrame::Challenge{scope, control.challenge_seq}}));
            }
            // Sending must not hold up the handlers, which need this mutex. The map may change
            // meanwhile, which is fine because the walk over it is finished.
            lock.unlock();
            for (auto& [connection, text] : due) connection->send_text(std::move(text));
            lock.lock();
        }
    }
};

RtcNodePeer::RtcNodePeer(std::string hub_address, std::function<bool(std::string_view)> bearer_ok)
    : RtcNodePeer(std::move(hub_address), std::move(bearer_ok), Options{}) {}

RtcNodePeer::RtcNodePeer(std::string hub_address, std::function<bool(std::string_view)> bearer_ok, Options options)
    : impl_(std::make_unique<Impl>(std::move(hub_address), std::move(bearer_ok), std::move(options))) {
    // The handlers keep this raw pointer; it stays valid because Impl lives on the heap and owns
    // the server that calls them.
    Impl* impl = impl_.get();
    impl->server.accept_upgrades({{"x-vokari-continuous-control", "1"}, {"x-vokari-meeting-recovery", "1"}});
    impl->server.on_http([impl](const HttpExchange& exchange) { return impl->on_http(exchange); });
    impl->server.on_upgrade([impl](const UpgradeRequest& request) { return impl->check_upgrade(request); });
    impl->server.on_open([impl](WsConnection& connection) { impl->on_open(connection); });
    impl->server.on_message([impl](WsConnection& connection, const ReceivedFrame& frame) { impl->on_message(connection, frame); });
    // Started once the handlers are in place. The destructor must join it, as Impl does not.
    impl->challenger = std::thread([impl] { impl->challenge_loop(); });
}

RtcNodePeer::~RtcNodePeer() {
    {
        std::lock_guard lock(impl_->mutex);
        // Set under the mutex so that the challenger cannot check the flag, miss the notify and
        // sleep for another period.
        impl_->stopping = true;
    }
    impl_->stop_cv.notify_all();
    // Joined while Impl is still whole, as the thread uses its maps and its RtcService.
    impl_->challenger.join();
}

std::string RtcNodePeer::origin() const {
    return (impl_->options.tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(impl_->server.port());
}
std::uint16_t RtcNodePeer::port() const { return impl_->server.port(); }
const std::string& RtcNodePeer::node_id() const { return impl_->options.node_id; }

// A discovery reply that lists this node alone and prefers it, so a client that follows it comes
// back to this server.
std::string RtcNodePeer::service_nodes_body() const {
    nlohmann::json body{{"api_version", 1},
                        {"ttl_seconds", 60},
                        {"preferred_node", node_id()},
                        {"reason", "test"},
                        {"transport", "rtc"},
                        {"nodes", nlohmann::json::array({{{"node_id", node_id()}, {"origin", origin()}}})},
                        {"geoip_attribution", ""}};
    return body.dump();
}

// Each scripted answer serves one request; several for one path are used in the order given, and
// after them the real route answers again.
void RtcNodePeer::script(std::string path, ScriptedAnswer answer) { impl_->requests.script(std::move(path), std::move(answer)); }

std::vector<AccountRequest> RtcNodePeer::requests_to(std::string_view path) const { return impl_->requests.to(path); }

bool RtcNodePeer::wait_requests(std::string_view path, std::size_t n, std::chrono::milliseconds limit) const {
    return impl_->requests.wait(path, n, limit);
}

std::vector<RtcRunRecord> RtcNodePeer::runs() const { return impl_->rtc.runs(); }

std::string RtcNodePeer::wait_run(std::chrono::milliseconds limit) const {
    std::unique_lock lock(impl_->mutex);
    // Returns at once if a run has joined before, and gives that first run even when later ones
    // exist. An empty string means the time ran out.
    if (!impl_->changed.wait_for(lock, limit, [&] { return !impl_->joined_runs.empty(); })) return {};
    return impl_->joined_runs.front();
}

// Copies the pointer under the lock and asks ended() after it. Dropped connections stay in the
// maps, so this check is what hides them.
std::shared_ptr<WsConnection> RtcNodePeer::Impl::live(const std::string& run_id, bool control) const {
    std::shared_ptr<WsConnection> connection;
    {
        std::lock_guard lock(mutex);
        if (control) {
            if (auto it = controls.find(run_id); it != controls.end()) connection = it->second.connection;
        } else if (auto it = meetings.find(run_id); it != meetings.end()) {
            connection = it->second;
        }
    }
    return connection && !connection->ended() ? connection : nullptr;
}

// True means that an open connection was found, not that the client has received the text. The
// text bypasses the logs and the epoch state.
bool RtcNodePeer::inject_control(const std::string& run_id, std::string text) {
    auto connection = impl_->live(run_id, true);
    if (connection) connection->send_text(std::move(text));
    return connection != nullptr;
}

bool RtcNodePeer::inject_meeting(const std::string& run_id, std::string text) {
    auto connection = impl_->live(run_id, false);
    if (connection) connection->send_text(std::move(text));
    return connection != nullptr;
}

// Cuts only the socket: the run, its epoch and its gateway lanes stay, so a test can let the
// client reconnect.
bool RtcNodePeer::drop_control(const std::string& run_id) {
    auto connection = impl_->live(run_id, true);
    if (connection) connection->drop();
    return connection != nullptr;
}

bool RtcNodePeer::drop_meeting(const std::string& run_id) {
    auto connection = impl_->live(run_id, false);
    if (connection) connection->drop();
    return connection != nullptr;
}

void RtcNodePeer::acknowledge_heartbeats(bool acknowledged) {
    std::lock_guard lock(impl_->mutex);
    // Locked because on_meeting() reads the answers on the server's side.
    impl_->answers.acknowledging_heartbeats = acknowledged;
}

std::vector<nlohmann::json> RtcNodePeer::meeting_received() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->meeting_log;
}

bool RtcNodePeer::wait_meeting_received(const std::string& type, std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, limit, [&] {
        // Counts from the start of the log. A message is logged after its reply was sent, so a
        // true result also means that it has been answered.
        return static_cast<std::size_t>(std::count_if(impl_->meeting_log.begin(), impl_->meeting_log.end(), [&](const auto& m) {
                   return MeetingAnswers::of_type(m, type);
               })) >= count;
    });
}

std::vector<nlohmann::json> RtcNodePeer::control_received() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->control_log;
}

std::size_t RtcNodePeer::control_connections() const {
    std::lock_guard lock(impl_->mutex);
    // Counts every connection opened, so one reconnect makes it 2; it never goes down.
    return impl_->control_count;
}

std::size_t RtcNodePeer::meeting_connections() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->meeting_count;
}

// The reference is valid only as long as this peer lives.
RtcGateway& RtcNodePeer::gateway() { return impl_->gateway; }

}  // namespace vokari::peers
