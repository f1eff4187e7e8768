// What a user meets in the program users run: a saved postpaid Doubao voice chosen from the
// console's voice list asks its confirmation with the keyboard on it; the audio page's Hi-Fi Cable
// card follows the cable as the sound server loses and regains it, with no "Detect again"; a start
// with the Hi-Fi Cable as the meeting bus goes through its stages, and refuses with its reason
// when the cable leaves while the start prepares; the meeting bus comes back with its cable.
#include <fstream>
#include <iterator>
#include <sstream>

#include "journey_fixture.hpp"
#include "journey_steps.hpp"
#include "vokari/peers/account_peer.hpp"
#include "vokari/peers/doubao_peer.hpp"
#include "vokari/peers/node_relay.hpp"

namespace {

using namespace vokari::journey;
namespace peers = vokari::peers;

class KeysAndCables : public JourneyFixture {
protected:
    // The index of the sound server's module whose arguments name `name`, or -1.
    int module_naming(const std::string& name) {
        if (run({"sh", "-c", "pactl list short modules > '" + (dir / "modules.txt").string() + "'"}) != 0) return -1;
        std::ifstream in(dir / "modules.txt");
        for (std::string line; std::getline(in, line);) {
            if (line.find("_name=" + name + " ") != std::string::npos) return std::stoi(line);
        }
        return -1;
    }
    // The Hi-Fi Cable as the test sound server has it.
    int load_hifi_cable() {
        return run({"pactl", "load-module", "module-null-sink", "sink_name=hifi_cable_input", "rate=48000", "channels=2",
                    "sink_properties=\"device.description='Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)' "
                    "device.form_factor=speaker vokari.hardware_id=VBAudioHFVAIO\""}) +
               run({"pactl", "load-module", "module-remap-source", "source_name=hifi_cable_output",
                    "master=hifi_cable_input.monitor",
                    "source_properties=\"device.description='Hi-Fi Cable Output (VB-Audio Hi-Fi Cable)' "
                    "device.form_factor=microphone vokari.hardware_id=VBAudioHFVAIO\""});
    }
    int unload_hifi_cable() {
        const int source = module_naming("hifi_cable_output");
        const int sink = module_naming("hifi_cable_input");
        if (source < 0 || sink < 0) return -1;
        unloaded_ = true;
        return run({"pactl", "unload-module", std::to_string(source)}) +
               run({"pactl", "unload-module", std::to_string(sink)});
    }
    // The values the window's state `name` took since `watch` was asked for it.
    std::vector<std::string> watched(const std::string& name) {
        std::vector<std::string> out;
        const Json answer = agent->ask({{"op", "watched"}, {"name", name}});
        for (const auto& v : answer.value("values", Json::array()))
            if (v.is_string()) out.push_back(v.get<std::string>());
        return out;
    }
    // Whether `wanted` come in this order among `values` (others may stand between them).
    static bool in_order(const std::vector<std::string>& values, const std::vector<std::string>& wanted) {
        std::size_t next = 0;
        for (const auto& v : values)
            if (next < wanted.size() && v == wanted[next]) ++next;
        return next == wanted.size();
    }
    void TearDown() override {
        // The other cases need the cable back, whatever happened here.
        if (unloaded_ && module_naming("hifi_cable_input") < 0) EXPECT_EQ(load_hifi_cable(), 0);
        JourneyFixture::TearDown();
    }
    bool unloaded_ = false;
};

TEST_F(KeysAndCables, ThePostpaidConfirmationFromTheVoiceListHoldsTheKeyboard) {
    peers::AccountPeer account;
    account.set_user("postpaid-user", {"sms"});
    const std::string clone =
        "\n[[doubao_clones]]\nname = \"Host voice\"\nusage_approved = false\n[doubao_clones.voice]\n"
        "slot = { Postpaid = { custom_speaker_id = \"MyVoice01\" } }\nspeaker_id = \"S_paid01\"\n"
        "state = \"Ready\"\nmodel_type = 5\n";
    auto screen = start_signed_in(account, "postpaid", "postpaid-keys", "ui_language = \"en\"\n" + clone);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->wait_shown("voice_picker")) << screen->dump();
    EXPECT_EQ(screen->click("voice_picker"), "");
    ASSERT_TRUE(screen->wait_shown("ListOverlay", 10s)) << screen->dump();
    // By the keys: three system voices, then the saved one.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(screen->key("Down"), "");
    EXPECT_EQ(screen->key("Return"), "");
    ASSERT_TRUE(screen->wait_shown("PostpaidVoiceConfirmDialog", 10s)) << screen->dump();
    screen->shot("confirmation");
    const auto focus_is = [&](const std::string& name) {
        return wait_for([&] { return !screen->focus().empty() && screen->focus().front() == name; }, 10s);
    };
    EXPECT_TRUE(focus_is("cancel_button")) << "the keyboard is on: " << ::testing::PrintToString(screen->focus());
    EXPECT_FALSE(screen->focus_within("main_key_scope"));
    EXPECT_EQ(screen->key("Tab"), "");
    EXPECT_TRUE(focus_is("confirm_button")) << ::testing::PrintToString(screen->focus());
    EXPECT_EQ(screen->key("Tab"), "");
    EXPECT_TRUE(focus_is("cancel_button")) << ::testing::PrintToString(screen->focus());
    EXPECT_EQ(screen->key("Space"), "");
    EXPECT_TRUE(screen->wait_gone("PostpaidVoiceConfirmDialog", 10s)) << screen->dump();
}

TEST_F(KeysAndCables, TheHifiCardFollowsTheCableWithoutDetectingAgain) {
    peers::AccountPeer account;
    account.set_user("cable-user", {"sms"});
    // The whole system as the other side's source: no capture of the cable tells of its loss.
    auto screen = start_signed_in(account, "cables", "hifi-follows", "ui_language = \"en\"\nlisten_source = \"system\"\n");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->click("settings_entry"), "");
    ASSERT_TRUE(screen->wait_shown("SettingsWindow", 10s)) << screen->dump();
    EXPECT_EQ(screen->click_text("Audio devices"), "");
    ASSERT_TRUE(screen->wait_shown("AudioSettingsPage", 10s)) << screen->dump();
    const auto card_says = [&](const std::string& text) {
        return wait_for([&] { return screen->state("hifi_cable_status_text") == text; }, 30s);
    };
    ASSERT_TRUE(card_says("Ready")) << screen->state("hifi_cable_status_text");

    const int source = module_naming("hifi_cable_output");
    const int sink = module_naming("hifi_cable_input");
    ASSERT_GE(source, 0);
    ASSERT_GE(sink, 0);
    unloaded_ = true;
    ASSERT_EQ(run({"pactl", "unload-module", std::to_string(source)}), 0);
    ASSERT_EQ(run({"pactl", "unload-module", std::to_string(sink)}), 0);
    EXPECT_TRUE(card_says("Not installed")) << screen->state("hifi_cable_status_text");
    EXPECT_EQ(screen->state("hifi_cable_ready"), false);
    screen->shot("cable-gone");

    ASSERT_EQ(load_hifi_cable(), 0);
    EXPECT_TRUE(card_says("Ready")) << screen->state("hifi_cable_status_text");
    EXPECT_EQ(screen->state("hifi_cable_ready"), true);
    screen->shot("cable-back");
}

// A new user's settings: the first detection makes the ready Hi-Fi Cable the meeting bus.
TEST_F(KeysAndCables, AStartWithTheMeetingBusGoesThroughItsStagesAndRefusesWhenTheCableLeaves) {
    peers::AccountPeer account;
    account.set_user("meeting-bus-user", {"sms"});
    peers::DoubaoPeer::Script script;
    script.captions = {{"早上好各位", "Good morning everyone"}};
    peers::DoubaoPeer doubao(script);
    peers::NodeRelay node;
    node.route("doubao", doubao.url());
    account.set_service_nodes(node.service_nodes_body());
    auto screen = start_signed_in(account, "bus", "meeting-bus-stages");
    ASSERT_TRUE(screen);
    ASSERT_TRUE(wait_for([&] { return screen->state("meeting_bus_selected") == true; }, 30s))
        << "the Hi-Fi Cable never became the meeting bus";
    ASSERT_TRUE(screen->shown_enabled("session_touch")) << screen->dump();
    // The prices have come: the start sees the funds cover its reserve and prepares the cable.
    ASSERT_TRUE(wait_for([&] { return screen->state("price_model_text") != ""; }, 30s));

    // The stages, as the window's status line takes them, however briefly each stands.
    ASSERT_EQ(agent->ask({{"op", "watch"}, {"name", "session_status_text"}}).value("ok", false), true);
    EXPECT_EQ(screen->click("session_touch"), "");
    ASSERT_TRUE(wait_for([&] { return screen->state("session_status_text") == "会话已开始"; }, 60s))
        << ::testing::PrintToString(watched("session_status_text")) << "\n" << screen->dump();
    EXPECT_TRUE(in_order(watched("session_status_text"), {"Preparing audio…", "正在刷新音频设备", "正在连接", "会话已开始"}))
        << ::testing::PrintToString(watched("session_status_text"));
    screen->shot("started");
    EXPECT_EQ(screen->click("session_touch"), "");
    ASSERT_TRUE(wait_for([&] { return screen->state("session_active") == false && screen->shown_enabled("session_touch"); }, 60s))
        << screen->dump();
    ASSERT_TRUE(wait_for([&] { return screen->state("start_pending") == false; }, 30s));

    // The cable leaves while the start prepares: the start is refused with its reason.
    ASSERT_EQ(agent->ask({{"op", "hold"}}).value("ok", false), true);
    ASSERT_EQ(agent->ask({{"op", "watch"}, {"name", "session_status_text"}}).value("ok", false), true);
    EXPECT_EQ(screen->click("session_touch"), "");
    const bool held = wait_for([&] { return agent->ask({{"op", "held"}}).value("waiting", 0) == 1; }, 30s);
    EXPECT_EQ(screen->state("session_status_text"), "Preparing audio…");
    screen->shot("preparing");
    EXPECT_EQ(unload_hifi_cable(), 0);
    ASSERT_EQ(agent->ask({{"op", "release"}}).value("ok", false), true);
    ASSERT_TRUE(held) << "the start never prepared the cable:\n" << screen->dump();
    const std::string refused =
        "Audio preparation failed. Re-detect Hi-Fi Cable under Audio devices, or check the system sound settings, then retry.";
    EXPECT_TRUE(wait_for([&] { return screen->shows_text_containing(refused); }, 30s)) << screen->dump();
    EXPECT_EQ(screen->state("session_active"), false);
    EXPECT_FALSE(in_order(watched("session_status_text"), {"会话已开始"})) << ::testing::PrintToString(watched("session_status_text"));
    screen->shot("refused");
    // The same stages on standard error, for one who runs the program by hand, in the interface's
    // language as the window shows them.
    std::ifstream err(dir / "bus.err");
    std::vector<std::string> lines;
    for (std::string line; std::getline(err, line);)
        if (line.rfind("VOKARI_STATUS ", 0) == 0) lines.push_back(line);
    EXPECT_TRUE(in_order(lines, {"VOKARI_STATUS text=Preparing audio…", "VOKARI_STATUS text=Refreshing audio devices",
                                 "VOKARI_STATUS text=Session started", "VOKARI_STATUS text=Preparing audio…",
                                 "VOKARI_STATUS error=" + refused}))
        << ::testing::PrintToString(lines);

    // Without the cable the listen source is the whole system; the cable's return brings the
    // meeting bus back. The audio page follows the sound server's devices.
    EXPECT_EQ(screen->click("settings_entry"), "");
    ASSERT_TRUE(screen->wait_shown("SettingsWindow", 10s)) << screen->dump();
    EXPECT_EQ(screen->click_text("Audio devices"), "");
    ASSERT_TRUE(screen->wait_shown("AudioSettingsPage", 10s)) << screen->dump();
    EXPECT_TRUE(wait_for([&] { return screen->state("meeting_bus_selected") == false; }, 30s));
    ASSERT_EQ(load_hifi_cable(), 0);
    EXPECT_TRUE(wait_for([&] { return screen->state("meeting_bus_selected") == true; }, 30s))
        << "the meeting bus stayed away: " << screen->state("listen_source_label");
    EXPECT_EQ(screen->state("hifi_cable_status_text"), "Ready");
    screen->shot("cable-back");
}

// A key store that cannot be read at start: the Chinese window names the file a second save
// keeps it as; saving a key twice sets it aside beside the new one, and that is told as good news
// (a toast), not left on the error line.
TEST_F(KeysAndCables, ADamagedKeyStoreIsSetAsideOnASecondSaveAndToldAsGoodNews) {
    peers::AccountPeer account;
    account.set_user("damaged-keys-user", {"sms"});
    fs::create_directories(data());
    const std::string damaged = "not a sealed credentials file";
    std::ofstream(data() / "credentials.dpapi", std::ios::binary) << damaged;
    auto screen = start_signed_in(account, "first", "damaged-key-store", "ui_language = \"zh\"\n");
    ASSERT_TRUE(screen);
    // (The line keeps its last two characters together with a word joiner.)
    EXPECT_TRUE(wait_for([&] { return screen->shows_text_containing("可将其保留为 credentials.dpapi.bad 并"); }, 30s))
        << screen->dump();
    screen->shot("damaged-at-start");

    EXPECT_EQ(screen->click("settings_entry"), "");
    ASSERT_TRUE(screen->wait_shown("SettingsWindow", 10s)) << screen->dump();
    EXPECT_EQ(screen->click("card_touch", "ServiceCard_3"), "") << screen->dump();
    EXPECT_EQ(screen->scroll_to("ServiceKeyButton", "settings_page_viewport"), "") << screen->dump();
    EXPECT_EQ(screen->click("ServiceKeyButton"), "");
    ASSERT_TRUE(screen->wait_shown("ApiKeyDialog", 10s)) << screen->dump();
    EXPECT_EQ(screen->click("key_field", "ApiKeyDialog"), "");
    EXPECT_EQ(screen->type("sk-damaged-store-journey-0123456789abcdef"), "");
    EXPECT_EQ(screen->click("save_button", "ApiKeyDialog"), "");
    EXPECT_TRUE(screen->wait_text("凭据文件无法读取，未保存。再次保存：保留损坏的文件为 credentials.dpapi.bad 并新建", 10s))
        << screen->dump();
    EXPECT_EQ(screen->click("save_button", "ApiKeyDialog"), "");
    EXPECT_TRUE(screen->wait_gone("ApiKeyDialog", 10s)) << screen->dump();
    EXPECT_TRUE(screen->wait_text("无法读取的凭据文件已保留为 credentials.dpapi.bad，已新建凭据文件", 10s)) << screen->dump();
    EXPECT_EQ(screen->state("session_error_text"), "") << "the set-aside left on the error line";
    screen->shot("set-aside");

    std::ifstream kept(data() / "credentials.dpapi.bad", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damaged);
    EXPECT_TRUE(fs::exists(data() / "credentials.dpapi"));
    EXPECT_EQ(screen->close_window(), "");
    EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0));
}

}  // namespace
