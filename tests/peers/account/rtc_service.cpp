/*
 * Keeps runs in memory and answers requests about them in JSON, so that a test can drive a client
 * and then look at what was recorded. answer() passes a request through its gates in order (token,
 * JSON body, path) and then creates, reads or stops a run in runs_. runs() and run() hand out
 * copies of the records, while stop() changes one without a request. One mutex guards runs_ in all
 * of them.
 */
#include "rtc_service.hpp"

#include <nlohmann/json.hpp>

namespace vokari::peers::detail {
namespace {

using Json = nlohmann::ordered_json;

ScriptedAnswer json_reply(unsigned status, const Json& body) {
    return ScriptedAnswer{status, {{"content-type", "application/json"}}, body.dump()};
}
ScriptedAnswer error_reply(unsigned status, std::string_view code) {
    return json_reply(status, Json{{"code", code}, {"message", "refused by the test service"}});
}

Json identity_json(const RtcRunRecord& run) {
    // A braced list made up of pairs that start with a string becomes a JSON object; an entry of
    // another shape here would turn the whole list into an array.
    return Json{{"run", {{"run_id", run.run_id}, {"generation", run.generation}}},
                {"runtime_instance_id", "rt-test-1"},
                {"client_instance_id", run.client_instance_id}};
}

Json query_status_json(const RtcRunRecord& run) {
    // The phase and both stop flags come from the one `stopped` field, so a stop is reported as
    // recorded and applied together.
    return Json{{"identity", identity_json(run)},
                {"local_control", {{"control_epoch", 0}, {"phase", run.stopped ? "stopped" : "preparing"},
                                   {"connected", false}, {"remaining_ms", 10000}}},
                {"stop_recorded", run.stopped},
                {"stop_applied", run.stopped},
                {"usage_finalized", false}};
}

}  // namespace

ScriptedAnswer RtcService::answer(const AccountRequest& request, bool bearer_ok) {
    if (!bearer_ok) return error_reply(401, "UNAUTHORIZED");
    // With exceptions off, a malformed or empty body parses to a discarded value, which is not an
    // object and so gets the 400 below.
    const Json body = Json::parse(request.body, nullptr, false);
    if (!body.is_object()) return error_reply(400, "BAD_REQUEST");
    // Held to the end for every route; a helper called below must not lock mutex_ again, as
    // std::mutex is not recursive.
    std::lock_guard lock(mutex_);
    const std::string& path = request.path;
    if (path == "/v1/rtc/meetings") {
        // Comes before the policy, so a creation without the header gets this 400 even from a node
        // that refuses creations.
        if (request.header("x-vokari-direction-status") != "1") return error_reply(400, "DIRECTION_STATUS_REQUIRED");
        if (policy_.refusal_status != 0) return error_reply(policy_.refusal_status, policy_.refusal_code);
        const std::string create_id = body.value("create_id", "");
        RtcRunRecord* run = nullptr;
        for (auto& r : runs_)
            if (r.create_id == create_id) run = &r;
        // A repeated create_id skips this block, so the run keeps its id and the first request's
        // languages and voice. A missing id reads as the empty string, so creations without one
        // share a run.
        if (!run) {
            RtcRunRecord fresh;
            fresh.create_id = create_id;
            // Runs are never removed, so size plus one is an unused number: with two runs stored
            // the next is run-3.
            fresh.run_id = "run-" + std::to_string(runs_.size() + 1);
            fresh.client_instance_id = body.value("client_instance_id", "");
            if (body.contains("venue_session_id") && body["venue_session_id"].is_string())
                fresh.venue_session_id = body["venue_session_id"].get<std::string>();
            for (const auto& d : body.value("directions", Json::array()))
                if (d.is_object()) fresh.target_languages.push_back(d.value("target_language", ""));
            if (const Json options = body.value("options", Json::object()); options.is_object()) {
                const Json voice = options.value("voice", Json::object());
                // The name wins over the mode; with neither, the empty string is stored.
                if (voice.is_object()) fresh.voice = voice.value("name", voice.value("mode", ""));
            }
            runs_.push_back(fresh);
            // Stays valid because nothing more is added to runs_ under this lock; another
            // push_back could move the records.
            run = &runs_.back();
        }
        // Channels once made are returned unchanged to a repeated creation. For run-1 with
        // directions speak and listen, this makes run-1-speak with uids 1001 and 2001, then
        // run-1-listen with 1002 and 2002.
        if (run->channels.empty()) {
            std::uint32_t uid = 1001;
            for (const auto& d : body.value("directions", Json::array())) {
                const std::string direction = d.value("direction", "speak");
                run->channels.push_back(RtcChannelRecord{direction, run->run_id + "-" + direction, "ch-token-" + direction,
                                                         uid, uid + 1000, d.value("source_language", "")});
                ++uid;
            }
        }
        Json channels = Json::array();
        for (const auto& c : run->channels) {
            channels.push_back(Json{{"direction", c.direction}, {"name", c.name}, {"token", c.token}, {"uid", c.uid},
                                    {"gateway_uid", c.gateway_uid}, {"expires_at_unix", 4000000000u}});
        }
        return json_reply(200, Json{{"protocol_version", 1},
                                    {"identity", identity_json(*run)},
                                    {"app_id", app_id_},
                                    {"channels", channels},
                                    {"playback_buffer_ms", 200},
                                    {"continuous_playback", true},
                                    {"maximum_run_ms", 3600000},
                                    {"packet_media", true},
                                    {"billing_group_id", nullptr},
                                    {"direction_status", true}});
    }
    if (path == "/v1/rtc/creations/query") {
        const std::string create_id = body.value("create_id", "");
        // An unknown create_id still gets a 200; the null run tells the caller that nothing was
        // created.
        Json reply{{"protocol_version", 1}, {"create_id", create_id}, {"run", nullptr}};
        for (const auto& r : runs_)
            if (r.create_id == create_id) reply["run"] = query_status_json(r);
        return json_reply(200, reply);
    }
    constexpr std::string_view kRuns = "/v1/rtc/runs/";
    if (path.starts_with(kRuns) && path.ends_with("/stop")) {
        // Cuts the 13 characters of the prefix and the 5 of "/stop": of the 23 in
        // /v1/rtc/runs/run-2/stop, the 5 of run-2 remain.
        const std::string run_id = path.substr(kRuns.size(), path.size() - kRuns.size() - 5);
        RtcRunRecord* r = find_locked(run_id);
        if (!r) return error_reply(404, "RUN_NOT_FOUND");
        r->stopped = true;
        // The latest request's id replaces an earlier one, whereas stop() below keeps the first.
        r->stop_id = body.value("stop_id", "");
        ++r->stop_requests;
        return json_reply(200, Json{{"run", {{"run_id", r->run_id}, {"generation", r->generation}}},
                                    {"stop_id", r->stop_id},
                                    {"stop_recorded", true},
                                    {"stop_applied", true},
                                    {"usage_finalized", false}});
    }
    return error_reply(404, "NOT_FOUND");
}

std::vector<RtcRunRecord> RtcService::runs() const {
    std::lock_guard lock(mutex_);
    return runs_;
}

// The caller must hold mutex_ and must be done with the pointer before releasing it.
RtcRunRecord* RtcService::find_locked(const std::string& run_id) {
    for (auto& r : runs_)
        if (r.run_id == run_id) return &r;
    return nullptr;
}

std::optional<RtcRunRecord> RtcService::run(const std::string& run_id) const {
    std::lock_guard lock(mutex_);
    for (const auto& r : runs_)
        if (r.run_id == run_id) return r;
    return std::nullopt;
}

bool RtcService::stop(const std::string& run_id, const std::string& stop_id) {
    std::lock_guard lock(mutex_);
    RtcRunRecord* r = find_locked(run_id);
    if (!r) return false;
    r->stopped = true;
    if (r->stop_id.empty()) r->stop_id = stop_id;
    return true;
}

}  // namespace vokari::peers::detail
