// The journey of a new user through the program users run (optimized, no sanitizers; see
// scripts/journey-build.sh) on its real window, engine and the test sound server, against the
// fake account service, a fake translation node that relays to fake translation services, all
// reached through the program's own connection code (TLS checked against the test CA; in one
// variant through an HTTP CONNECT proxy).
// Driven only by clicks and keys on what is shown, judged only by what is shown and heard:
// SMS sign-in, the setup wizard, a service (and its key where the window asks for one), the
// microphone, a session with captions of both directions and the translated voice on the virtual
// microphone and the headphones, the session in the recent list, the guided tour, a second
// service, and a clean quit.
// In the managed-meeting variant over RTC the program starts with an RTC installation file (the
// simulated RTC SDK owning the audio devices) and the account names an RTC node: the meeting is
// started from the window like any other, and the fake service's gateway on the media hub
// translates it.
// The screenshots of every step are kept in the folder the test prints.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <random>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "journey_fixture.hpp"
#include "journey_steps.hpp"
#include "vokari/peers/account_peer.hpp"
#include "vokari/peers/connect_proxy.hpp"
#include "vokari/peers/doubao_peer.hpp"
#include "vokari/peers/node_relay.hpp"
#include "vokari/peers/qwen_peer.hpp"
#include "vokari/peers/rtc_node_peer.hpp"
#include "vokari/peers/test_ca.hpp"
#include "vokari/rtc_hub/media_hub.hpp"

namespace {

using namespace vokari::journey;
namespace peers = vokari::peers;

// A service as the user meets it: its row in the service picker, the key the user enters, and
// what its fake says and plays.
struct Service {
    std::string name;
    int row;  // the window's service index
    std::string provider;  // the window's name of it, in its service choice
    std::string key;
    std::vector<std::pair<std::string, std::string>> captions;
    double hz;  // the fake's translated voice
};

const Service kDoubao{"doubao", 0, "Doubao", "journey-doubao-key", {{"早上好各位", "Good morning everyone"}}, 440};
const Service kQwen{"qwen", 3, "Qwen", "sk-journey-qwen", {{"今天开会", "Meeting today"}}, 440};

// The translated voice per caption: long enough to be heard for certain, in 20 ms frames.
constexpr int kToneMs = 1500;

// What the simulated SDK's speakers played, kept beside the sound server's recordings (same form).
constexpr const char* kSdkSpeakers = "sdk-speakers";

// Whether UTF-8 text holds a Han character (the CJK blocks, their extensions and compatibility forms).
bool has_han(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n && i + k < text.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if ((cp >= 0x3400 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0x20000 && cp <= 0x3134F)) return true;
        i += static_cast<std::size_t>(n);
    }
    return false;
}

struct Variant {
    std::string label;
    Service first;
    Service second;
    bool english;
    bool proxy;
    bool rtc = false;  // managed meetings over RTC instead of the node's relay
    bool cable_removed = false;  // VB-CABLE is not there: the wizard installs it
    // Over RTC the SDK owns the devices; otherwise the sound server's stay the program's, as in
    // scripts/run-local.sh.
    bool sdk_devices = true;
};

// What the RTC node's gateway says and plays for a service: its captions in both directions and
// its tone for as long as the other fakes play theirs.
peers::GatewayScript gateway_script(const Service& s) {
    peers::GatewayScript script;
    script.captions = s.captions;
    script.voice_ms = kToneMs;
    script.tone_hz = s.hz;
    return script;
}

// The ear monitor's non-zero frames of each speak direction's RTC summary line, in order.
std::vector<std::uint64_t> monitor_lines(const fs::path& err_file) {
    std::ifstream err(err_file);
    std::vector<std::uint64_t> out;
    const std::string field = " monitor_nonzero_handed_frames=";
    for (std::string line; std::getline(err, line);) {
        if (!line.starts_with("VOKARI_RTC_SUMMARY ") || line.find(" direction=0 ") == std::string::npos) continue;
        const auto at = line.find(field);
        if (at != std::string::npos) out.push_back(std::stoull(line.substr(at + field.size())));
    }
    return out;
}

// The distinct meetings created on the RTC node for this service.
std::size_t rtc_meetings(const peers::RtcNodePeer& node, const std::string& provider) {
    std::set<std::string> create_ids;
    for (const auto& r : node.requests_to("/v1/rtc/meetings")) {
        const auto body = Json::parse(r.body, nullptr, false);
        if (body.is_object() && body.value("provider", "") == provider) create_ids.insert(body.value("create_id", ""));
    }
    return create_ids.size();
}

class Journey : public JourneyFixture {
protected:
    void TearDown() override {
        // A journey that took VB-CABLE away and did not install it again leaves it as it found it.
        if (!dir.empty()) restore_vbcable();
        JourneyFixture::TearDown();
    }

    void run_journey(const Variant& v);

    // The sound server's modules whose argument names the device.
    std::vector<std::string> modules_naming(const std::string& name) {
        Process p({"pactl", "list", "modules", "short"}, {}, dir / "modules.out", dir / "modules.err", true);
        p.wait_exit(60s);
        std::vector<std::string> ids;
        std::ifstream in(dir / "modules.out");
        for (std::string line; std::getline(in, line);) {
            if (line.find("_name=" + name + " ") != std::string::npos) ids.push_back(line.substr(0, line.find('\t')));
        }
        return ids;
    }
    // Takes VB-CABLE away as a machine without it has none; put back (as the start script loads
    // it) after a journey that did not install it again.
    void remove_vbcable() {
        for (const char* name : {"vb_cable_output", "vb_cable_input"}) {
            for (const auto& id : modules_naming(name)) run({"pactl", "unload-module", id});
        }
    }
    void restore_vbcable() {
        if (modules_naming("vb_cable_input").empty()) {
            run({"pactl", "load-module", "module-null-sink", "sink_name=vb_cable_input", "rate=48000", "channels=2",
                 "sink_properties=\"device.description='CABLE Input (VB-Audio Virtual Cable)' device.form_factor=speaker "
                 "vokari.hardware_id=VBAudioVACWDM\""});
        }
        if (modules_naming("vb_cable_output").empty()) {
            run({"pactl", "load-module", "module-remap-source", "source_name=vb_cable_output",
                 "master=vb_cable_input.monitor",
                 "source_properties=\"device.description='CABLE Output (VB-Audio Virtual Cable)' "
                 "device.form_factor=microphone vokari.hardware_id=VBAudioVACWDM\""});
        }
    }

};

template <class Peer>
std::unique_ptr<Peer> fake(const Service& s) {
    typename Peer::Script script;
    script.captions.clear();
    for (const auto& [source, translation] : s.captions) script.captions.push_back({source, translation});
    script.tone_ms = kToneMs;
    return std::make_unique<Peer>(script);
}

// A start as the user makes it: the session button, or, while the window keeps that button
// disabled, the start key shown beside it.
std::string press_start_or_stop(Screen& screen) {
    if (screen.shown_enabled("session_touch")) return screen.click("session_touch");
    ADD_FAILURE() << "the session button is not enabled; its label: " << screen.dump();
    return screen.key("Return", {"ctrl"});
}

void Journey::run_journey(const Variant& v) {
    const fs::path shots = fs::path(VOKARI_JOURNEY_SHOTS) / v.label;
    fs::remove_all(shots);
    fs::create_directories(shots);
    std::cout << "journey screenshots: " << shots << std::endl;

    // The services, each on a free port, which the program learns from its environment.
    // In the proxy variant the account service has a name only the proxy knows, so the program
    // reaches it through the tunnel or not at all (loopback addresses always go direct).
    peers::AccountPeer account(std::vector<std::string>{std::string(peers::kTestHost)});
    const std::string account_url =
        v.proxy ? "https://" + std::string(peers::kTestHost) + ":" + std::to_string(account.port()) : account.base_url();
    account.set_user("journey-user", {"sms"});
    auto doubao = fake<peers::DoubaoPeer>(kDoubao);
    auto qwen = fake<peers::QwenPeer>(kQwen);
    peers::ConnectProxy proxy;
    proxy.map_host(std::string(peers::kTestHost));
    // A signed-in user translates through the product's service: the account names one node,
    // which relays each service's protocol to its fake.
    peers::NodeRelay node;
    node.route("doubao", doubao->url());
    node.route("qwen", qwen->url());
    account.set_service_nodes(node.service_nodes_body());
    // Over RTC the account names an RTC node instead, whose gateway meets the program's simulated
    // RTC SDK on a media hub.
    std::unique_ptr<vokari::rtc_hub::MediaHub> hub;
    std::unique_ptr<peers::RtcNodePeer> rtc_node;
    if (v.rtc) {
        hub = vokari::rtc_hub::MediaHub::start();
        ASSERT_TRUE(hub) << "no media hub";
        // Plain HTTP: the only node on the loopback address a development build takes.
        peers::RtcNodePeer::Options options;
        options.tls = false;
        rtc_node = std::make_unique<peers::RtcNodePeer>(
            hub->address(),
            [&account](std::string_view authorization) {
                return authorization == "Bearer " + account.current_access_token();
            },
            options);
        account.set_service_nodes(rtc_node->service_nodes_body());
        const Json installation{{"app_id", peers::RtcNodePeer::Options{}.app_id},
                                {"bridge_library", VOKARI_JOURNEY_RTC_BRIDGE},
                                {"sdk_library", VOKARI_JOURNEY_RTC_SIM},
                                {"meeting_transport", true},
                                {"sdk_audio_devices", v.sdk_devices}};
        std::ofstream(dir / "rtc-desktop.json") << installation.dump();
        // The SDK owns the sound card's devices and lists them as the system does, so the
        // microphone and headphones the user picks open there; its microphone plays a tone of its
        // own, apart from the translation's, and what its speakers play is kept to be heard.
        const Json sim{{"hub", hub->address()},
                       {"recording_devices", {{{"name", "Test Microphone"}, {"id", "test_mic"}}}},
                       {"playout_devices",
                        {{{"name", "Headset A"}, {"id", "headset_a"}}, {{"name", "Headset B"}, {"id", "headset_b"}}}},
                       {"recording", {{"tone_hz", 300.0}, {"level", 0.2}}},
                       {"playout_record", (dir / (std::string(kSdkSpeakers) + ".raw")).string()}};
        std::ofstream(dir / "sim-rtc.json") << sim.dump();
    }
    auto connections = [&](const Service& s) -> std::size_t {
        if (rtc_node) return rtc_meetings(*rtc_node, s.name);
        if (s.name == "doubao") return doubao->server().connection_count();
        return qwen->server().connection_count();
    };

    if (v.cable_removed) remove_vbcable();
    for (const char* monitor : {"vb_cable_input.monitor", "headset_a.monitor", "headset_b.monitor"}) {
        if (!v.cable_removed || std::string(monitor) != "vb_cable_input.monitor") record(monitor);
    }

    std::map<std::string, std::string> env{
        {"HOME", (dir / "home").string()},
        {"XDG_CONFIG_HOME", (dir / "home" / ".config").string()},
        {"XDG_DATA_HOME", (dir / "home" / ".local" / "share").string()},
        {"VOKARI_SERVER_URL", account_url},
        {"VOKARI_DEV_TRUST_PEM", (dir / "trust.pem").string()},
        {"VOKARI_DEV_DOUBAO_HOST", "127.0.0.1:" + std::to_string(doubao->server().port())},
        // Qwen's host is a name only the proxy resolves: its road goes through a proxy.
        {"VOKARI_DEV_QWEN_HOST", std::string(peers::kTestHost) + ":" + std::to_string(qwen->server().port())},
        {"VOKARI_AUDIO_HOST", VOKARI_JOURNEY_AUDIO_HOST},
        {"VOKARI_JOURNEY_SOCKET", (dir / "agent.sock").string()},
        {"QT_QPA_PLATFORM", offscreen_platform(dir)},
        {"HTTPS_PROXY", v.proxy ? proxy.address() : ""},
        {"HTTP_PROXY", v.proxy ? proxy.address() : ""},
        {"https_proxy", ""}, {"http_proxy", ""}, {"ALL_PROXY", ""}, {"all_proxy", ""},
        {"NO_PROXY", ""}, {"no_proxy", ""}};
    if (v.rtc) {
        env["VOKARI_RTC_DESKTOP_CONFIG"] = (dir / "rtc-desktop.json").string();
        env["VOKARI_SIM_RTC_SETTINGS"] = (dir / "sim-rtc.json").string();
    }
    program = Process({VOKARI_JOURNEY_PROGRAM}, env, dir / "program.out", dir / "program.err");
    ASSERT_TRUE(program.started());
    AgentClient agent;
    ASSERT_TRUE(wait_for([&] { return agent.connect_to(dir / "agent.sock") || !program.running(); }, 60s) &&
                agent.connected())
        << "the window never came up; the program's errors are in " << dir / "program.err";
    Screen screen(agent, shots);
    // Once the English variant shows English, no step may show Chinese but what was said (the
    // landing's demo conversation too) and the languages' own names ("中" on the language switch).
    bool english_shown = false;
    std::vector<std::string> said = {"简体中文", "中文", "中", "我们来讨论一下新项目。", "好的，我们从哪里开始？",
                                     "很高兴见到你，欢迎来到上海。", "谢谢，很高兴来到这里。"};
    for (const auto* s : {&v.first, &v.second})
        for (const auto& [source, translation] : s->captions) said.insert(said.end(), {source, translation});
    std::sort(said.begin(), said.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    auto chinese_shown = [&] {
        std::string found;
        for (std::string t : screen.texts()) {
            const std::string whole = t;
            for (const auto& d : said)
                for (auto at = t.find(d); at != std::string::npos; at = t.find(d)) t.erase(at, d.size());
            if (has_han(t)) found += "  " + whole + "\n";
        }
        return found;
    };
    auto log = [&](const std::string& step) {
        screen.shot(step);
        std::cout << "step: " << step << std::endl;
        if (english_shown) EXPECT_EQ(chinese_shown(), "") << "Chinese in the English interface at " << step;
    };

    // 1. The first window: a signed-out user gets the landing screen.
    wait_for([&] { return screen.shown("LandingScreen") || screen.shown("SetupWizard") || screen.shown("WorkspacePage"); },
             60s);
    log("first-window");
    const bool landing = screen.shown("LandingScreen");
    EXPECT_TRUE(landing) << "a signed-out user should see the landing screen; the window shows:\n" << screen.dump();
    // The interface language switch where the window offers it first, when the window does not
    // show the variant's language already (a new user gets English).
    auto shows_english = [&] {
        for (const auto& t : screen.texts())
            if (t == "简体中文") return true;  // the switch offers Chinese
        return false;
    };
    if (shows_english() != v.english) {
        const auto why = landing ? screen.click("language_switch") : screen.click("LanguageToggle");
        EXPECT_EQ(why, "");
        EXPECT_TRUE(wait_for([&] { return shows_english() == v.english; }, 10s)) << screen.dump();
        english_shown = v.english;
        log(v.english ? "english" : "chinese");
    }
    english_shown = v.english;

    // 2. Sign-in with a code by SMS, on the form shown (the landing screen's, or the sign-in
    // panel's where a start asks for it).
    struct SmsForm {
        std::string host, number, number_within, send, code, submit;
    };
    auto sign_in_by_sms = [&](const SmsForm& form, const std::string& step) {
        // Until the account has started the card says "Restoring your session…" instead of the form.
        EXPECT_TRUE(screen.wait_shown(form.number, 60s)) << screen.dump();
        EXPECT_EQ(screen.fill(form.number, "13800001234", form.number_within), "") << screen.dump();
        EXPECT_EQ(screen.click(form.send), "");
        EXPECT_TRUE(account.wait_requests("/v1/auth/sms/send", 1)) << "the code was never asked for";
        EXPECT_EQ(screen.fill(form.code, "123456"), "") << screen.dump();
        log(step + "-code");
        EXPECT_EQ(screen.click(form.submit), "");
        EXPECT_TRUE(screen.wait_gone(form.host, 60s)) << "still signing in:\n" << screen.dump();
        log(step + "-signed-in");
    };
    if (landing)
        sign_in_by_sms({"LandingScreen", "phone_number_field", "", "send_code_button", "code_field", "sign_in_button"},
                       "landing");

    // 3. The setup wizard, to its end.
    bool installed_in_wizard = false;
    if (screen.wait_shown("SetupWizard", 20s)) {
        for (int page = 1; page <= 12 && screen.shown("SetupWizard"); ++page) {
            log("wizard-" + std::to_string(page));
            // The cable step without the cable: its install, through the window's dialog, adds it
            // and the step turns ready.
            if (v.cable_removed && screen.shown("DriverInstallButton")) {
                EXPECT_EQ(screen.click("install_button", "DriverInstallButton"), "") << screen.dump();
                EXPECT_TRUE(screen.wait_shown("DriverInstallDialog", 10s)) << screen.dump();
                log("driver-install-dialog");
                EXPECT_EQ(screen.click("install_button", "DriverInstallDialog"), "") << screen.dump();
                // The virtual microphone's follower takes the new cable up on its own round: until
                // it reports ready the step may show the cable missing once more.
                EXPECT_TRUE(wait_for(
                    [&] {
                        std::ifstream err(dir / "program.err");
                        const std::string log((std::istreambuf_iterator<char>(err)), {});
                        return log.find("VOKARI_VIRTUAL_MIC ready=true") != std::string::npos;
                    },
                    60s))
                    << "the virtual microphone never took the installed cable";
                installed_in_wizard = wait_for(
                    [&] { return !screen.shown("DriverInstallButton") && screen.shown_enabled("PrimaryActionButton"); }, 60s);
                EXPECT_TRUE(installed_in_wizard) << "the cable install did not end ready:\n" << screen.dump();
                EXPECT_TRUE(screen.wait_text(v.english ? "Ready" : "已就绪", 30s)) << screen.dump();
                EXPECT_EQ(modules_naming("vb_cable_input").size(), 1u);
                log("driver-installed");
                record("vb_cable_input.monitor");
            }
            const auto why = screen.click("PrimaryActionButton");
            if (!why.empty()) {
                ADD_FAILURE() << "wizard page " << page << ": " << why << "\n" << screen.dump();
                break;
            }
        }
        EXPECT_TRUE(screen.wait_gone("SetupWizard")) << "the wizard did not end:\n" << screen.dump();
        if (v.cable_removed) EXPECT_TRUE(installed_in_wizard) << "the wizard never offered the cable install";
    } else {
        ADD_FAILURE() << "a new user should get the setup wizard; the window shows:\n" << screen.dump();
    }
    ASSERT_TRUE(screen.wait_shown("WorkspacePage", 30s)) << screen.dump();
    log("workspace");
    if (!landing) {
        // Never asked to sign in on the way: a start asks for it, on the sign-in panel.
        EXPECT_EQ(press_start_or_stop(screen), "");
        if (screen.wait_shown("SignInPanel", 20s)) {
            log("sign-in-panel");
            sign_in_by_sms({"SignInPanel", "number_field", "PhoneNumberField", "SendCodeButton", "SmsCodeField", "SignInSubmitButton"},
                           "sign-in-panel");
        } else {
            ADD_FAILURE() << "a start by a signed-out user asks for no sign-in:\n" << screen.dump();
        }
        log("signed-in-from-workspace");
    }

    // 4. One meeting with a service: choose it, enter its key where the window asks for it,
    // pick the microphone, start, hear and read the translation, stop.
    auto meeting_with = [&](const Service& s, int round) {
        const std::string tag = s.name + "-" + std::to_string(round);
        EXPECT_EQ(screen.click("service_chip"), "");
        if (screen.wait_shown("ServicePickerDialog", 10s)) {
            log(tag + "-service-picker");
            EXPECT_EQ(screen.click("service_row_" + std::to_string(s.row)), "") << screen.dump();
            EXPECT_TRUE(screen.wait_gone("ServicePickerDialog", 10s));
            // The row clicked is the service chosen, not a row beside it.
            EXPECT_EQ(screen.state("service_provider"), s.provider) << s.name;
        } else {
            ADD_FAILURE() << "the service picker did not open:\n" << screen.dump();
        }
        log(tag + "-service-chosen");

        // The microphone, picked from its chip.
        if (screen.click("mic_chip").empty() && screen.wait_shown("CaptureSourcePicker", 5s)) {
            log(tag + "-microphone-picker");
            EXPECT_EQ(screen.click_text("Test Microphone", "CaptureSourcePicker"), "") << screen.dump();
            if (screen.shown("CaptureSourcePicker")) screen.key("Escape");
            EXPECT_EQ(screen.chosen("speak_input_devices", "speak_input_index"), "Test Microphone");
        } else {
            ADD_FAILURE() << "the microphone chip opens no picker:\n" << screen.dump();
        }
        log(tag + "-microphone");

        if (rtc_node) rtc_node->gateway().set_script(gateway_script(s));
        const std::size_t contacted_before = connections(s);
        // The headphones: the sound server's, or the SDK's speakers where the SDK owns the devices.
        const bool sdk_speakers = rtc_node && v.sdk_devices;
        const std::string headphones = sdk_speakers ? std::string(kSdkSpeakers) : std::string("headset_a.monitor");
        const auto mic_before = heard("vb_cable_input.monitor", s.hz);
        const auto ear_before = heard(headphones, s.hz);
        const auto ear_before_server = heard("headset_a.monitor", s.hz);
        EXPECT_EQ(press_start_or_stop(screen), "");
        // A service without a key: the window asks for it (the product's own service needs none).
        if (screen.wait_shown("ApiKeyDialog", 5s)) {
            log(tag + "-key-dialog");
            EXPECT_EQ(screen.click("key_field"), "");
            EXPECT_EQ(screen.type(s.key), "");
            EXPECT_EQ(screen.click("save_button"), "");
            EXPECT_TRUE(screen.wait_gone("ApiKeyDialog", 10s)) << screen.dump();
            log(tag + "-key-saved");
            // Saving the key closes the dialog; the start is the user's again.
            EXPECT_EQ(press_start_or_stop(screen), "");
        }

        const bool contacted = speak_until([&] { return connections(s) >= contacted_before + 1; }, 60s);
        EXPECT_TRUE(contacted) << s.name << " was never contacted; the window shows:\n" << screen.dump();
        if (!contacted) {
            // Nothing to read or hear: the session never reached the service.
            log(tag + "-not-contacted");
            return;
        }
        const std::string source = s.captions.front().first;
        const std::string translation = s.captions.front().second;
        // One row per direction: what the user said and what the meeting said, each translated.
        auto rows_of = [&](const std::string& text) {
            std::size_t n = 0;
            for (const auto& t : screen.texts()) n += t.find(text) != std::string::npos;
            return n;
        };
        const bool captioned = speak_until([&] { return rows_of(source) >= 2 && rows_of(translation) >= 2; }, 90s);
        log(tag + "-captions");
        EXPECT_TRUE(captioned) << s.name << ": the captions never showed:\n" << screen.dump();
        // Captions carry their times.
        const std::regex clock(R"((^|\D)\d{2}:\d{2}(:\d{2})?($|\D))");
        bool timed = false;
        for (const auto& t : screen.texts()) timed = timed || std::regex_search(t, clock);
        EXPECT_TRUE(timed) << s.name << ": no caption time on screen:\n" << screen.dump();

        // Both directions reach the service: the speak one plays into the virtual microphone,
        // the listen one into the headphones, each for as long as the service sent voice.
        const std::size_t expected = static_cast<std::size_t>(kToneMs / 20) * s.captions.size();
        std::size_t mic_frames = 0, ear_frames = 0;
        wait_for(
            [&] {
                mic_frames = heard("vb_cable_input.monitor", s.hz) - mic_before;
                ear_frames = heard(headphones, s.hz) - ear_before;
                return mic_frames >= expected * 9 / 10 && ear_frames >= expected * 9 / 10;
            },
            30s, 500ms);
        std::cout << s.name << ": the service sent " << expected << " frames of voice per direction; heard "
                  << mic_frames << " on the virtual microphone, " << ear_frames << " on the headphones" << std::endl;
        EXPECT_GE(mic_frames, expected * 3 / 4) << s.name << ": the virtual microphone did not play the translation";
        EXPECT_GE(ear_frames, expected * 3 / 4) << s.name << ": the headphones did not play the translation";
        if (sdk_speakers) {
            // The SDK's speakers stand in for the sound server's: the translation plays once.
            const auto doubled = heard("headset_a.monitor", s.hz) - ear_before_server;
            EXPECT_LT(doubled, expected / 4) << s.name << ": the translation also played on the sound server's headphones";
        }

        EXPECT_EQ(press_start_or_stop(screen), "");
        log(tag + "-stopped");
        if (rtc_node) {
            // The meeting's run is stopped on the service, and its gateway heard both directions.
            EXPECT_TRUE(wait_for(
                [&] {
                    const auto runs = rtc_node->runs();
                    return !runs.empty() && runs.back().stopped;
                },
                90s))
                << "the meeting's run was never stopped";
            const auto runs = rtc_node->runs();
            if (!runs.empty()) {
                for (std::uint8_t direction : {0, 1})
                    EXPECT_GT(rtc_node->gateway().turns(runs.back().run_id, direction), 0u)
                        << "direction " << int(direction) << " was never translated";
            }
            // The ear monitor (on for a new user) plays what the meeting hears of the user on the
            // headphones, fed by the speak direction's RTC output, on either kind of device.
            const auto ran = static_cast<std::size_t>(round);
            // The summary is written as the RTC output closes, which a loaded machine may take long to reach.
            EXPECT_TRUE(wait_for([&] { return monitor_lines(dir / "program.err").size() >= ran; }, 90s));
            const auto lines = monitor_lines(dir / "program.err");
            EXPECT_TRUE(lines.size() >= ran && lines[ran - 1] > 0) << s.name << ": the ear monitor was not fed over RTC";
        }
    };

    meeting_with(v.first, 1);
    // 5. The session in the recent list.
    EXPECT_TRUE(wait_for([&] { return screen.shown("RecentSessionItem"); }, 30s))
        << "the session is not in the recent list:\n" << screen.dump();
    log("recent-list");

    // 6. The guided tour offers itself once the first session is over: its three steps, read to
    // the end, and then it stays away.
    if (screen.wait_shown("GuideTour", 10s)) {
        for (int step = 1; step <= 3 && screen.shown("GuideTour"); ++step) {
            log("tour-" + std::to_string(step));
            EXPECT_EQ(screen.click("next_button", "GuideTour"), "") << screen.dump();
        }
        EXPECT_TRUE(screen.wait_gone("GuideTour", 10s)) << "the tour does not end:\n" << screen.dump();
    } else {
        ADD_FAILURE() << "the guided tour did not offer itself after the first session:\n" << screen.dump();
    }

    // 7. Another service: the new one is the one contacted.
    const std::size_t first_before = connections(v.first);
    meeting_with(v.second, 2);
    EXPECT_EQ(connections(v.first), first_before) << "the first service was contacted again";
    EXPECT_GE(screen.shown_count("RecentSessionItem"), 2u) << screen.dump();
    log("recent-list-2");
    EXPECT_LT(heard("headset_b.monitor", 440), 5u) << "translation on another device";

    // 8. Quit: the window's close, exit 0, nothing left running.
    const auto helpers = children_of(program.pid());
    EXPECT_EQ(screen.close_window(), "");
    const auto code = program.wait_exit(30s);
    ASSERT_TRUE(code.has_value()) << "the program did not end after its window closed";
    EXPECT_EQ(*code, 0);
    for (pid_t child : helpers) EXPECT_FALSE(process_alive(child)) << "left running: pid " << child;

    // Every session went through the node (over RTC: one run each, both stopped); with a proxy
    // set, the account service through it.
    if (rtc_node) {
        EXPECT_EQ(rtc_node->runs().size(), 2u);
        for (const auto& run : rtc_node->runs()) EXPECT_TRUE(run.stopped) << run.run_id;
        EXPECT_EQ(node.relayed(v.first.name) + node.relayed(v.second.name), 0u) << "a meeting went through the relay";
    } else {
        EXPECT_GE(node.relayed(v.first.name), 2u) << "one relayed connection per direction";
        EXPECT_GE(node.relayed(v.second.name), 2u);
    }
    if (v.proxy) {
        bool tunnelled = false;
        const std::string account_host = account_url.substr(std::string("https://").size());
        for (const auto& head : proxy.requests()) tunnelled = tunnelled || head.rfind("CONNECT " + account_host, 0) == 0;
        std::string seen;
        for (const auto& head : proxy.requests()) seen += head.substr(0, head.find('\r')) + "\n";
        EXPECT_TRUE(tunnelled) << "the account service was not reached through the proxy; the proxy saw:\n" << seen;
    }
}

TEST_F(Journey, QwenThroughAProxyThenDoubaoInChinese) {
    run_journey({"qwen-doubao-zh", kQwen, kDoubao, false, true});
}

TEST_F(Journey, DoubaoThenQwenInEnglish) {
    run_journey({"doubao-qwen-en", kDoubao, kQwen, true, false, false, true});
}

TEST_F(Journey, ManagedMeetingsOverRtcDoubaoThenQwen) {
    if (!fs::exists(VOKARI_JOURNEY_RTC_BRIDGE) || !fs::exists(VOKARI_JOURNEY_RTC_SIM)) {
        if (std::getenv("VOKARI_JOURNEY_REQUIRED")) FAIL() << "no RTC bridge or simulated SDK: run scripts/journey-build.sh";
        GTEST_SKIP() << "no RTC bridge or simulated SDK in the journey build (scripts/journey-build.sh)";
    }
    run_journey({"rtc-doubao-qwen-en", kDoubao, kQwen, true, false, true});
}

// As scripts/run-local.sh runs it: over RTC with the microphone and the headphones of the sound server.
TEST_F(Journey, ManagedMeetingsOverRtcOnTheSoundServersDevicesQwenThenDoubaoInChinese) {
    if (!fs::exists(VOKARI_JOURNEY_RTC_BRIDGE) || !fs::exists(VOKARI_JOURNEY_RTC_SIM)) {
        if (std::getenv("VOKARI_JOURNEY_REQUIRED")) FAIL() << "no RTC bridge or simulated SDK: run scripts/journey-build.sh";
        GTEST_SKIP() << "no RTC bridge or simulated SDK in the journey build (scripts/journey-build.sh)";
    }
    run_journey({"rtc-pulse-qwen-doubao-zh", kQwen, kDoubao, false, false, true, false, false});
}

}  // namespace
