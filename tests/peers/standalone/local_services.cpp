// The product's account service and the four translation services, faked on this machine for
// scripts/run-local.sh: every service on a free port, Qwen behind a CONNECT proxy (its host is a
// name only the proxy knows), and a translation node that relays a signed-in user's sessions to
// them. Each run has its own test CA, so several runs (and the programs pointed at them) work side
// by side. In DIR it writes the CA (trust.pem) and, once everything listens, the development
// program's environment as shell lines to source (env); then it prints where everything is and
// runs until SIGINT or SIGTERM. A failed start is one line on standard error and exit code 1.
// The Qwen and Doubao hosts also answer the voice pages' clone requests (any key is taken), and
// the Doubao account holds two prepaid voice slots. With --rtc the account names an RTC node
// instead, whose gateway meets the program's simulated RTC SDK on a media hub: the managed meeting
// and the venue on Doubao or Qwen then run over RTC; the RTC installation and the simulated SDK's
// settings are written into DIR and named in the environment.
// With --captions-again N the captions come again after every N more audio messages of a session
// (a long session for the benchmarks), where the service's fake allows it. Over RTC two of the
// service's refusals can be had by hand: --rtc-refuse CODE refuses every meeting creation with
// HTTP 503 and that code (NODE_DRAINING, NODE_CAPACITY), --rtc-session-limit S ends every run
// with the service's error SESSION_LIMIT S seconds after its creation, and --rtc-reconnect S has
// the media hub hold the program's side of every channel re-connecting for 3 s, S seconds after
// its run's creation, and --rtc-fault S has the hub fault the program's side of the run's first
// channel S seconds after its creation, and --rtc-stall S has the simulated SDK hold what each of
// the program's connections receives S seconds after it joined and hand 3 s of it over at once (more
// than the bridge keeps between two polls). Each created run is told on standard output
// ("VOKARI_LOCAL_RTC_RUN run=... venue_session_id=... targets=... voice=..."), and so is the voice
// each Doubao session asked for ("VOKARI_LOCAL_DOUBAO_SESSION speaker=... cloned=...") and each
// Qwen session ("VOKARI_LOCAL_QWEN_SESSION voice=... realtime_clone=... target=...").
// With --client-update optional (or required) the account service announces a newer client: in
// its answer to the client-update query and in the signed-in profile, a release the program must
// offer (or that it requires before any translation).
// Refusals of the services themselves: --refuse-keys has the four translation services and the
// voice pages' hosts refuse every key as each service refuses a wrong one (the product's own
// node still reaches services of its own), --reject-enrollment turns down every voice creation
// and training as the services turn down a reference they cannot use, --account-port N keeps
// the account service on port N so that a sign-in one run stored is restored by the next (the
// service then takes any refresh token: it cannot know an earlier run's), and --reject-refresh
// refuses every refresh token as the service refuses a revoked or expired sign-in.
// The account service down or failing from the start: --account-fault refuse refuses every
// connection to its port, --account-fault 500 answers every request with HTTP 500 and an error
// page; with --account-fault-for S the service answers again S seconds after the start (else it
// stays so for the whole run). Each change is told ("VOKARI_LOCAL_ACCOUNT_FAULT ...").
// With --qwen-reference the user's own Qwen key reaches a stand-in written only from Qwen's public
// reference instead of the fake above (one caption, then again every 50 audio messages, and the
// voices the voice pages create there); the product's node still relays to the fake.
// --balance YUAN starts the wallet at that balance instead of ¥5 (the price is ¥0.6 a minute, a
// start holds one minute): below ¥0.6 the start button asks to top up first.
//   vokari-local-services DIR [--rtc [--rtc-refuse CODE] [--rtc-session-limit S] [--rtc-reconnect S]
//                             [--rtc-fault S] [--rtc-stall S]] [--captions-again N]
//                             [--client-update optional|required] [--refuse-keys]
//                             [--reject-enrollment] [--account-port N] [--reject-refresh]
//                             [--account-fault refuse|500 [--account-fault-for S]] [--qwen-reference] [--balance YUAN]
#include <charconv>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

#include "vokari/api/records.hpp"
#include "vokari/api/server_message.hpp"
#include "vokari/api/version.hpp"
#include "vokari/peers/account_peer.hpp"
#include "vokari/peers/connect_proxy.hpp"
#include "vokari/peers/doubao_peer.hpp"
#include "vokari/peers/gemini_peer.hpp"
#include "vokari/peers/node_relay.hpp"
#include "vokari/peers/openai_peer.hpp"
#include "vokari/peers/qwen_peer.hpp"
#include "vokari/peers/qwen_reference_peer.hpp"
#include "vokari/peers/rtc_node_peer.hpp"
#include "vokari/peers/test_ca.hpp"
#include "vokari/peers/voice_clone_peer.hpp"
#include "vokari/rtc_hub/media_hub.hpp"

namespace {

namespace fs = std::filesystem;
namespace peers = vokari::peers;

volatile std::sig_atomic_t g_stop = 0;
extern "C" void stop(int) { g_stop = 1; }

// The services' own refusals, asked for on the command line.
struct Refusals {
    bool keys = false;
    bool enrollment = false;
    bool refresh = false;
    std::uint16_t account_port = 0;  // 0: any free port
    std::string account_fault;       // "refuse", "500" or none
    std::optional<std::chrono::seconds> account_fault_for;
    bool qwen_reference = false;  // the user's Qwen key reaches the stand-in of the public reference
    std::optional<std::int64_t> balance_micro;  // the wallet's balance; none: the account's own
};

// A balance in yuan with at most six decimals ("0.3", "12.5"), in millionths of a yuan.
std::optional<std::int64_t> yuan_in_micro(std::string_view text) {
    const auto dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    if (whole.empty() || fraction.size() > 6 || (dot != std::string_view::npos && fraction.empty())) return std::nullopt;
    std::int64_t yuan = 0;
    const auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), yuan);
    if (error != std::errc{} || end != whole.data() + whole.size() || yuan < 0 || yuan > 1'000'000'000) {
        return std::nullopt;
    }
    std::int64_t micro = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        const char c = i < fraction.size() ? fraction[i] : '0';
        if (c < '0' || c > '9') return std::nullopt;
        micro = micro * 10 + (c - '0');
    }
    return yuan * 1'000'000 + micro;
}

// A key nobody types: with it as the only one taken, every key is refused.
std::string unguessable_key() {
    std::random_device random;
    std::string key = "refused-";
    for (int i = 0; i < 4; ++i) key += std::to_string(random());
    return key;
}

// Every session gets these captions, one after the other, once its audio has begun, and again
// every ten seconds for as long as its audio goes on: a session of a hand run may last, and a
// service that answered once and never again would rightly be taken for a silent one.
template <class Peer>
typename Peer::Script script(std::size_t captions_again) {
    typename Peer::Script s;
    s.captions = {{"你好，欢迎参加今天的会议。", "Hello, welcome to today's meeting."},
                  {"我们先看一下上周的进展。", "Let's first look at last week's progress."}};
    s.tone_ms = 800;
    s.answer_again_after = std::chrono::seconds(10);
    if constexpr (requires { s.repeat_after_audio; }) s.repeat_after_audio = captions_again;
    // Each direction's captions in its own languages, so that the badges beside them are true.
    if constexpr (requires { s.answer_in_session_languages; }) s.answer_in_session_languages = true;
    return s;
}

// A value for a POSIX shell, in single quotes.
std::string quoted(const std::string& value) {
    std::string out = "'";
    for (char c : value) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Written beside and renamed into place, so a reader never sees half a file.
void write_whole(const fs::path& path, const std::string& text) {
    const fs::path partial = path.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) throw std::runtime_error("cannot write " + partial.string());
    }
    fs::rename(partial, path);
}

std::string loopback(std::uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

// The node of --rtc and what the program needs to reach it: its RTC installation file and the
// simulated SDK's devices (the test sound server's), written into `dir`.
struct RtcFaults {
    std::string refuse_code;  // empty: creations are answered
    std::optional<std::chrono::seconds> session_limit;
    std::optional<std::chrono::seconds> reconnect_after;
    std::optional<std::chrono::seconds> fault_after;
    std::optional<std::chrono::seconds> stall_after;
};

struct RtcSide {
    std::unique_ptr<vokari::rtc_hub::MediaHub> hub;
    std::unique_ptr<peers::RtcNodePeer> node;
    fs::path installation, sim_settings;
};

RtcSide start_rtc_side(const peers::AccountPeer& account, const fs::path& dir, const RtcFaults& faults) {
    RtcSide side;
    side.hub = vokari::rtc_hub::MediaHub::start();
    if (!side.hub) throw std::runtime_error("the media hub cannot listen");
    // Plain HTTP: the only node on the loopback address a development build takes.
    peers::RtcNodePeer::Options options;
    options.tls = false;
    options.gateway.repeat = true;
    // Each direction's captions in its own languages, as the relay's services answer them.
    options.gateway.answer_in_direction_languages = true;
    if (!faults.refuse_code.empty()) {
        options.refuse_creations_status = 503;
        options.refuse_creations_code = faults.refuse_code;
    }
    options.gateway.captions = {{"你好，欢迎参加今天的会议。", "Hello, welcome to today's meeting."},
                                {"我们先看一下上周的进展。", "Let's first look at last week's progress."}};
    side.node = std::make_unique<peers::RtcNodePeer>(
        side.hub->address(),
        [&account](std::string_view authorization) { return authorization == "Bearer " + account.current_access_token(); },
        options);
    side.installation = fs::absolute(dir / "rtc-desktop.json");
    side.sim_settings = fs::absolute(dir / "sim-rtc.json");
    const nlohmann::json installation{{"app_id", options.app_id},
                                      {"bridge_library", VOKARI_LOCAL_RTC_BRIDGE},
                                      {"sdk_library", VOKARI_LOCAL_RTC_SIM},
                                      {"meeting_transport", true},
                                      {"sdk_audio_devices", false}};
    write_whole(side.installation, installation.dump());
    nlohmann::json sim{{"hub", side.hub->address()},
                       {"recording_devices", {{{"name", "Test Microphone"}, {"id", "test_mic"}}}},
                       {"playout_devices",
                        {{{"name", "Headset A"}, {"id", "headset_a"}}, {{"name", "Headset B"}, {"id", "headset_b"}}}}};
    if (faults.stall_after) sim["remote_stall"] = {{"after_s", faults.stall_after->count()}};
    write_whole(side.sim_settings, sim.dump());
    return side;
}

// Tells each new run once, holds its channels re-connecting for a while when asked, and ends
// each run the limit has passed with the service's error.
class RunWatch {
public:
    explicit RunWatch(const RtcFaults& faults)
        : limit_(faults.session_limit), reconnect_after_(faults.reconnect_after), fault_after_(faults.fault_after) {}

    void poll(peers::RtcNodePeer& node, vokari::rtc_hub::MediaHub& hub) {
        const auto now = std::chrono::steady_clock::now();
        for (const auto& run : node.runs()) {
            auto [it, fresh] = created_.try_emplace(run.run_id, Seen{now, false, 0, false});
            if (!run.stopped && reconnect_after_) reconnect(hub, run, it->second, now - it->second.at);
            if (!run.stopped && fault_after_ && !it->second.faulted && now - it->second.at >= *fault_after_ &&
                !run.channels.empty() && hub.fault(run.channels.front().name, run.channels.front().uid)) {
                it->second.faulted = true;
                std::cout << "VOKARI_LOCAL_RTC_FAULT run=" << run.run_id << " channel=" << run.channels.front().name
                          << std::endl;
            }
            if (fresh) {
                std::string targets;
                for (const auto& t : run.target_languages) targets += (targets.empty() ? "" : ",") + t;
                std::cout << "VOKARI_LOCAL_RTC_RUN run=" << run.run_id
                          << " venue_session_id=" << run.venue_session_id.value_or("none") << " targets=" << targets
                          << " voice=" << (run.voice.empty() ? "none" : run.voice) << std::endl;
            }
            if (!limit_ || it->second.ended || run.stopped || now - it->second.at < *limit_) continue;
            const auto text =
                vokari::api::to_text(vokari::api::Server{vokari::api::Server::Error{"SESSION_LIMIT"}}.to_json());
            // Until the run's meeting socket is open there is nothing to say it on.
            if (text && node.inject_meeting(run.run_id, *text)) {
                it->second.ended = true;
                std::cout << "VOKARI_LOCAL_RTC_SESSION_LIMIT run=" << run.run_id << std::endl;
            }
        }
    }

private:
    struct Seen {
        std::chrono::steady_clock::time_point at;
        bool ended;
        int reconnect_step;  // 0 before, 1 re-connecting, 2 resumed
        bool faulted;
    };

    void reconnect(vokari::rtc_hub::MediaHub& hub, const peers::RtcRunRecord& run, Seen& seen,
                   std::chrono::steady_clock::duration age) {
        const int due = age >= *reconnect_after_ + std::chrono::seconds(3) ? 2 : age >= *reconnect_after_ ? 1 : 0;
        if (due <= seen.reconnect_step) return;
        seen.reconnect_step = due;
        for (const auto& c : run.channels) hub.set_reconnecting(c.name, c.uid, due == 1);
        std::cout << "VOKARI_LOCAL_RTC_RECONNECTING run=" << run.run_id << " reconnecting=" << (due == 1 ? "true" : "false")
                  << std::endl;
    }

    std::optional<std::chrono::seconds> limit_;
    std::optional<std::chrono::seconds> reconnect_after_;
    std::optional<std::chrono::seconds> fault_after_;
    std::map<std::string, Seen> created_;
};

// The newer release the account service announces: its download page on the official site (the
// only place the program sends a user to), and notes long enough to scroll.
std::string client_update_notice(bool required) {
    std::string notes = "Vokari 9.9.0 is ready to download.";
    for (int i = 1; i <= 12; ++i) notes += "\n- Improvement " + std::to_string(i) + " of the local test release.";
    const nlohmann::json notice{
        {"id", "local-update-9.9.0"},
        {"latest", {{"version", "9.9.0"}, {"build", 1}}},
        {"title", "Vokari 9.9.0"},
        {"message", notes},
        {"download_url", "https://" + std::string(vokari::api::official_web_hosts().second) + "/download/vokari"},
        {"required", required}};
    return notice.dump();
}

// The user's own keys reach these; with `only_key` every other key is refused.
template <class Peer>
typename Peer::Script personal_script(std::size_t captions_again, const std::optional<std::string>& only_key) {
    auto s = script<Peer>(captions_again);
    s.accepted_key = only_key;
    return s;
}

// The product's node reaches the services with keys of its own: while the user's keys are
// refused, it relays to services of its own that take them.
struct ManagedServices {
    peers::DoubaoPeer doubao;
    peers::OpenAiPeer openai;
    peers::QwenPeer qwen;
    peers::GeminiPeer gemini;
    explicit ManagedServices(std::size_t captions_again)
        : doubao(script<peers::DoubaoPeer>(captions_again)), openai(script<peers::OpenAiPeer>(captions_again)),
          qwen(script<peers::QwenPeer>(captions_again)), gemini(script<peers::GeminiPeer>(captions_again)) {}
};

// What each session configured on the stand-in of Qwen's reference, as the fake tells it.
std::vector<peers::QwenPeer::SessionVoice> reference_voices(const peers::QwenReferencePeer& qwen) {
    std::vector<peers::QwenPeer::SessionVoice> out;
    for (const auto& text : qwen.configurations()) {
        const auto session = nlohmann::json::parse(text, nullptr, false);
        if (!session.is_object()) continue;
        peers::QwenPeer::SessionVoice v;
        v.voice = session.value("voice", "");
        v.realtime_clone = session.value("enable_voice_clone", false) &&
                           session.value("voice_clone_options", nlohmann::json::object()).value("frequency", "once") != "never";
        v.language = session.value("translation", nlohmann::json::object()).value("language", "");
        out.push_back(std::move(v));
    }
    return out;
}

int serve(const fs::path& dir, bool rtc, const RtcFaults& faults, std::size_t captions_again,
          const std::string& client_update, const Refusals& refusals) {
    fs::create_directories(dir);
    const fs::path trust = fs::absolute(dir / "trust.pem");
    write_whole(trust, peers::TestCa::shared().cert_pem());
    peers::AccountPeer account({}, refusals.account_port);
    // An id of the kind the service hands out: the account page shows it to copy.
    account.set_user("u_7Q2M9K4D", {"sms"});
    if (!client_update.empty()) {
        const std::string notice = client_update_notice(client_update == "required");
        account.set_client_update(notice);
        account.set_profile_client_update(notice);
    }
    if (refusals.refresh) {
        account.set_refresh_rule(peers::AccountPeer::RefreshRule::NoToken);
    } else if (refusals.account_port != 0) {
        account.set_refresh_rule(peers::AccountPeer::RefreshRule::AnyToken);
    }
    if (refusals.account_fault == "refuse") account.set_listening(false);
    if (refusals.account_fault == "500") account.set_failure_status(500);
    if (refusals.balance_micro) account.set_wallet_balance(*refusals.balance_micro);
    const std::optional<std::string> only_key = refusals.keys ? std::optional(unguessable_key()) : std::nullopt;
    peers::DoubaoPeer doubao(personal_script<peers::DoubaoPeer>(captions_again, only_key));
    peers::OpenAiPeer openai(personal_script<peers::OpenAiPeer>(captions_again, only_key));
    // A Qwen workspace has a host of its own, its id before the workspace domain of its region:
    // the proxy sends every such host to the same service, whose certificate names them all.
    const std::vector<std::string> qwen_hosts{"*" VOKARI_QWEN_BEIJING_WORKSPACE_DOMAIN, "*" VOKARI_QWEN_INTL_WORKSPACE_DOMAIN};
    auto qwen_script = personal_script<peers::QwenPeer>(captions_again, only_key);
    qwen_script.cert_hosts = qwen_hosts;
    peers::QwenPeer own_qwen(std::move(qwen_script));
    std::optional<peers::QwenReferencePeer> reference_qwen;
    if (refusals.qwen_reference) {
        peers::QwenReferencePeer::Script reference;
        reference.accepted_key = only_key;
        reference.cert_hosts = qwen_hosts;
        reference.source_text = "你好，欢迎参加今天的会议。";
        reference.translated_text = "Hello, welcome to today's meeting.";
        reference.tone_ms = 800;
        reference.answer_again_after = 50;
        reference_qwen.emplace(std::move(reference));
    }
    peers::FakeService& qwen = reference_qwen ? static_cast<peers::FakeService&>(*reference_qwen) : own_qwen;
    peers::GeminiPeer gemini(personal_script<peers::GeminiPeer>(captions_again, only_key));
    std::optional<ManagedServices> managed;
    if (refusals.keys) managed.emplace(captions_again);
    peers::ConnectProxy proxy;
    proxy.map_host(std::string(peers::kTestHost));
    peers::NodeRelay node;
    node.route("doubao", managed ? managed->doubao.url() : doubao.url());
    node.route("openai", managed ? managed->openai.url() : openai.url());
    node.route("qwen", managed ? managed->qwen.url() : own_qwen.url());
    node.route("gemini", managed ? managed->gemini.url() : gemini.url());
    account.set_service_nodes(node.service_nodes_body());
    peers::QwenClonePeer qwen_clones(only_key.value_or(""));
    peers::DoubaoClonePeer doubao_clones(only_key.value_or(""));
    qwen_clones.reject_creations = refusals.enrollment;
    doubao_clones.reject_trainings = refusals.enrollment;
    doubao_clones.set_slot("S_local01", {});
    doubao_clones.set_slot("S_local02", {});
    doubao_clones.status_after_training = 2;  // ready at once: a query after the training finds the voice
    if (reference_qwen) qwen_clones.on_created = [&](const std::string& id) { reference_qwen->add_created_voice(id); };
    // The voice pages' clone requests, on the host of the translation service they belong to.
    peers::serve_clones_on(qwen.server(), qwen_clones);
    // Sessions and clone requests on a workspace's host reach the same Qwen service.
    for (const std::string domain : {VOKARI_QWEN_BEIJING_WORKSPACE_DOMAIN, VOKARI_QWEN_INTL_WORKSPACE_DOMAIN})
        proxy.map_domain(domain, "127.0.0.1", qwen.server().port());
    peers::serve_clones_on(doubao.server(), doubao_clones);
    std::optional<RtcSide> rtc_side;
    if (rtc) {
        rtc_side = start_rtc_side(account, dir, faults);
        account.set_service_nodes(rtc_side->node->service_nodes_body());
    }
    // Qwen's host is reached only through the proxy; the others are on loopback, which never goes
    // through a proxy.
    std::vector<std::pair<std::string, std::string>> env{
        {"VOKARI_SERVER_URL", account.base_url()},
        {"VOKARI_DEV_TRUST_PEM", trust.string()},
        {"VOKARI_DEV_DOUBAO_HOST", loopback(doubao.server().port())},
        {"VOKARI_DEV_OPENAI_HOST", loopback(openai.server().port())},
        {"VOKARI_DEV_GEMINI_HOST", loopback(gemini.server().port())},
        {"VOKARI_DEV_QWEN_HOST", std::string(peers::kTestHost) + ":" + std::to_string(qwen.server().port())},
        {"HTTPS_PROXY", proxy.address()}};
    if (rtc_side) {
        env.emplace_back("VOKARI_RTC_DESKTOP_CONFIG", rtc_side->installation.string());
        env.emplace_back("VOKARI_SIM_RTC_SETTINGS", rtc_side->sim_settings.string());
    }
    std::string lines;
    for (const auto& [name, value] : env) lines += "export " + name + "=" + quoted(value) + "\n";
    const fs::path env_file = fs::absolute(dir / "env");
    write_whole(env_file, lines);
    std::signal(SIGINT, stop);
    std::signal(SIGTERM, stop);
    std::cout << "VOKARI_LOCAL_SERVICES env=" << env_file.string() << " account=" << account.base_url()
              << " proxy=" << proxy.address() << " node=" << node.origin() << " doubao=" << doubao.url()
              << " openai=" << openai.url() << " qwen=" << qwen.url() << " gemini=" << gemini.url()
              << (rtc_side ? " rtc_node=" + rtc_side->node->origin() : std::string()) << " sms_code=123456"
              << " doubao_slots=S_local01,S_local02"
              << (client_update.empty() ? std::string() : " client_update=" + client_update)
              << (refusals.keys ? " keys=refused" : "") << (refusals.enrollment ? " enrollment=rejected" : "")
              << (refusals.refresh ? " refresh=rejected" : "")
              << (refusals.account_fault.empty() ? std::string() : " account_fault=" + refusals.account_fault)
              << (reference_qwen ? " qwen=reference" : "")
              << (refusals.balance_micro ? " balance_micro=" + std::to_string(*refusals.balance_micro) : std::string())
              << std::endl;
    RunWatch watch(faults);
    const auto started = std::chrono::steady_clock::now();
    bool account_faulty = !refusals.account_fault.empty();
    std::size_t doubao_sessions = 0;
    std::size_t qwen_sessions = 0;
    while (!g_stop) {
        if (rtc_side) watch.poll(*rtc_side->node, *rtc_side->hub);
        if (account_faulty && refusals.account_fault_for &&
            std::chrono::steady_clock::now() - started >= *refusals.account_fault_for) {
            account_faulty = false;
            account.set_listening(true);
            account.set_failure_status(std::nullopt);
            std::cout << "VOKARI_LOCAL_ACCOUNT_FAULT ended=" << refusals.account_fault << std::endl;
        }
        // Which voice each Doubao session (on the user's key or relayed by the node) asked for.
        const auto voices = doubao.session_voices();
        for (; doubao_sessions < voices.size(); ++doubao_sessions) {
            const auto& v = voices[doubao_sessions];
            std::cout << "VOKARI_LOCAL_DOUBAO_SESSION speaker=" << (v.speaker.empty() ? "none" : v.speaker)
                      << " cloned=" << (v.cloned ? "true" : "false") << std::endl;
        }
        // And which voice each Qwen session asked for: a built-in one, a saved clone's id, or the
        // real-time clone.
        const auto qwen_voices = reference_qwen ? reference_voices(*reference_qwen) : own_qwen.session_voices();
        for (; qwen_sessions < qwen_voices.size(); ++qwen_sessions) {
            const auto& v = qwen_voices[qwen_sessions];
            std::cout << "VOKARI_LOCAL_QWEN_SESSION voice=" << (v.voice.empty() ? "none" : v.voice)
                      << " realtime_clone=" << (v.realtime_clone ? "true" : "false")
                      << " target=" << (v.language.empty() ? "none" : v.language) << std::endl;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool rtc = false;
    RtcFaults faults;
    Refusals refusals;
    bool usable = argc >= 2 && argv[1][0] != '\0';
    std::size_t captions_again = 0;
    std::string client_update;
    for (int i = 2; usable && i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--rtc") {
            rtc = true;
        } else if (arg == "--rtc-refuse" && i + 1 < argc) {
            faults.refuse_code = argv[++i];
            usable = !faults.refuse_code.empty();
        } else if ((arg == "--rtc-session-limit" || arg == "--rtc-reconnect" || arg == "--rtc-fault" ||
                    arg == "--rtc-stall") &&
                   i + 1 < argc) {
            const std::string_view n = argv[++i];
            unsigned seconds = 0;
            const auto [end, error] = std::from_chars(n.data(), n.data() + n.size(), seconds);
            usable = error == std::errc{} && end == n.data() + n.size();
            auto& after = arg == "--rtc-reconnect" ? faults.reconnect_after
                          : arg == "--rtc-fault"   ? faults.fault_after
                          : arg == "--rtc-stall"   ? faults.stall_after
                                                   : faults.session_limit;
            after = std::chrono::seconds(seconds);
        } else if (arg == "--client-update" && i + 1 < argc) {
            client_update = argv[++i];
            usable = client_update == "optional" || client_update == "required";
        } else if (arg == "--captions-again" && i + 1 < argc) {
            const std::string_view n = argv[++i];
            const auto [end, error] = std::from_chars(n.data(), n.data() + n.size(), captions_again);
            usable = error == std::errc{} && end == n.data() + n.size();
        } else if (arg == "--account-port" && i + 1 < argc) {
            const std::string_view n = argv[++i];
            const auto [end, error] = std::from_chars(n.data(), n.data() + n.size(), refusals.account_port);
            usable = error == std::errc{} && end == n.data() + n.size() && refusals.account_port != 0;
        } else if (arg == "--refuse-keys") {
            refusals.keys = true;
        } else if (arg == "--reject-enrollment") {
            refusals.enrollment = true;
        } else if (arg == "--qwen-reference") {
            refusals.qwen_reference = true;
        } else if (arg == "--reject-refresh") {
            refusals.refresh = true;
        } else if (arg == "--account-fault" && i + 1 < argc) {
            refusals.account_fault = argv[++i];
            usable = refusals.account_fault == "refuse" || refusals.account_fault == "500";
        } else if (arg == "--account-fault-for" && i + 1 < argc) {
            const std::string_view n = argv[++i];
            unsigned seconds = 0;
            const auto [end, error] = std::from_chars(n.data(), n.data() + n.size(), seconds);
            usable = error == std::errc{} && end == n.data() + n.size();
            refusals.account_fault_for = std::chrono::seconds(seconds);
        } else if (arg == "--balance" && i + 1 < argc) {
            refusals.balance_micro = yuan_in_micro(argv[++i]);
            usable = refusals.balance_micro.has_value();
        } else {
            usable = false;
        }
    }
    if (!rtc && (!faults.refuse_code.empty() || faults.session_limit || faults.reconnect_after || faults.fault_after ||
                 faults.stall_after)) {
        usable = false;
    }
    if (refusals.account_fault_for && refusals.account_fault.empty()) usable = false;
    if (!usable) {
        std::cerr << "usage: vokari-local-services DIR [--rtc [--rtc-refuse CODE] [--rtc-session-limit S]"
                     " [--rtc-reconnect S] [--rtc-fault S] [--rtc-stall S]] [--captions-again N]"
                     " [--client-update optional|required] [--refuse-keys]"
                     " [--reject-enrollment] [--account-port N] [--reject-refresh]"
                     " [--account-fault refuse|500 [--account-fault-for S]] [--qwen-reference] [--balance YUAN]"
                  << std::endl;
        return 1;
    }
    try {
        return serve(argv[1], rtc, faults, captions_again, client_update, refusals);
    } catch (const std::exception& e) {
        std::cerr << "vokari-local-services: cannot start: " << e.what() << std::endl;
        return 1;
    }
}
