// Two things a user meets in the program users run: a saved postpaid Doubao voice chosen from
// the console's voice list asks its confirmation with the keyboard on it, and the audio page's
// Hi-Fi Cable card follows the cable as the sound server loses and regains it, with no "Detect
// again".
#include <fstream>
#include <sstream>

#include "journey_fixture.hpp"
#include "journey_steps.hpp"
#include "vokari/peers/account_peer.hpp"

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

}  // namespace
