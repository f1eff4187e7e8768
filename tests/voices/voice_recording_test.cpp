// A voice made from a take recorded on the test sound server: the creation page's record button
// opens the test microphone while a tone plays into it, and the take trains a Doubao slot
// through the training page, whose status query then finds the voice ready.
#include "voice_pages_fixture.hpp"

#include <cstdlib>

#include <QProcess>

namespace vokari::wiring::page_cases {

// Drives the whole path through real interface items: each press is an "activate" call on an item
// found by name, and each result is read back from window state by polling until it holds. A
// player process supplies sound for as long as the recording needs it, so capture, upload and
// status query run in one sequence where each step depends on the one before. The scripted Doubao
// slot stands at one status for the training request and is changed before the query.
struct RecordedVoice : VoicePagesFixture {
    void SetUp() override {
        // A skip here keeps the test body from running, but TearDown still runs; killing a player
        // that was never started does nothing.
        if (!std::getenv("VOKARI_TEST_AUDIO")) GTEST_SKIP() << "needs the test sound server (scripts/start-test-audio.sh)";
    }
    // Keeps the tone playing into the test microphone while `done` does not hold.
    bool feed_until(const std::function<bool()>& done) {
        // The condition is tested before the player, so no new playback starts once it holds. When
        // the tone file ends the player exits, and the next poll starts it again; while it is
        // starting or running, polls leave it alone.
        return wait_for([&] {
            if (done()) return true;
            if (feeder.state() == QProcess::NotRunning)
                feeder.start(QStringLiteral("paplay"), {QStringLiteral("--device=test_mic_feed"), QString::fromStdString(tone.string())});
            return false;
        }, 60);
    }
    void TearDown() override {
        feeder.kill();
        feeder.waitForFinished();
    }

    std::filesystem::path tone = tone_file("microphone", 48000, 8);
    QProcess feeder;
};

TEST_F(RecordedVoice, RecordedToneTrainsADoubaoSlot) {
    // The chosen microphone is the one that hears what the player sends to test_mic_feed.
    make(Settings{}, [] { return std::optional<MicChoice>(MicChoice::id("test_mic")); });
    set_keys("dk-doubao", nullptr);
    doubao.set_slot("S_take01", {0, "S_take01", 10, true});
    emit window->devices_controller().voice_library_requested(false);
    ASSERT_TRUE(wait_for([&] { return find(*window, "reference_button") != nullptr; }));
    QMetaObject::invokeMethod(find(*window, "reference_button"), "activate");
    ASSERT_TRUE(wait_for([&] { return find(*window, "record_button") != nullptr && !text_of(*window, "reading_script").isEmpty(); }));
    // Recording needs a microphone the console has found usable.
    EXPECT_FALSE(find(*window, "record_button")->isEnabled());
    window->set_speak_input_ready(true);
    ASSERT_TRUE(wait_for([&] { return find(*window, "record_button")->isEnabled(); }));

    QMetaObject::invokeMethod(find(*window, "record_button"), "activate");
    ASSERT_TRUE(feed_until([&] { return state(*window, "reference_capture_open").toBool(); }))
        << "the microphone opens; state " << state(*window, "reference_state").toInt();
    // The clock text is zero-padded, so comparing strings orders it by time: "00:03" is below
    // "00:04" and "00:10" above it. The changed label shows that the next press of the same button
    // stops the take.
    ASSERT_TRUE(feed_until([&] { return text_of(*window, "record_button") == QStringLiteral("停止录制") &&
                                        state(*window, "reference_duration_text").toString() >= QStringLiteral("00:04"); }));
    EXPECT_GT(state(*window, "reference_level").toDouble(), 0.0) << "the tone shows on the level";
    QMetaObject::invokeMethod(find(*window, "record_button"), "activate");
    ASSERT_TRUE(wait_for([&] { return state(*window, "reference_clip_held").toBool(); }))
        << "state " << state(*window, "reference_state").toInt();
    EXPECT_EQ(state(*window, "reference_state").toInt(), 0);
    feeder.kill();

    QMetaObject::invokeMethod(find(*window, "continue_button"), "activate");
    // The button may not exist yet while the page loads, so the pointer is checked before
    // visibility.
    ASSERT_TRUE(wait_for([&] { QQuickItem* b = find(*window, "retrain_button"); return b && b->isVisible(); }));
    // Opening the page prepares its form (create_voice); the user's entries come after it.
    window->settle_reactions();
    window->set_voice_form_display_name(QStringLiteral("Recorded host"));
    window->set_voice_query_postpaid(false);
    // This must match the slot name given to the Doubao server above.
    window->set_voice_form_voice_name(QStringLiteral("S_take01"));
    ASSERT_TRUE(wait_for([&] { return find(*window, "train_button")->isEnabled(); }));
    QMetaObject::invokeMethod(find(*window, "train_button"), "activate");
    // Both conditions are needed: the request must have finished, and its result must be training,
    // not another outcome.
    ASSERT_TRUE(wait_for([&] {
        return !state(*window, "voice_creation_busy").toBool() &&
               state(*window, "voice_creation_result").toInt() == static_cast<int>(ui::VoiceCreationResult::VoiceTraining);
    }, 60)) << "code " << state(*window, "voice_creation_code").toInt() << " result "
            << state(*window, "voice_creation_result").toInt() << " busy " << state(*window, "voice_creation_busy").toBool()
            << " asked " << doubao.requests().size() << " " << state(*window, "voice_creation_status").toString().toStdString();
    const auto requests = doubao.requests();
    // Stops the test before back() is called on an empty list. The upload has to be the latest
    // request.
    ASSERT_FALSE(requests.empty());
    EXPECT_NE(requests.back().target.find("voice_clone"), std::string::npos) << "the take was uploaded";
    shots(QStringLiteral("training-doubao-training"));

    // The slot changes from 0 to 2 before the query is pressed, so the reply already carries the
    // new status.
    doubao.set_slot("S_take01", {2, "S_take01", 9, true});
    QMetaObject::invokeMethod(find(*window, "training_query_button"), "activate");
    ASSERT_TRUE(wait_for([&] {
        return state(*window, "voice_creation_result").toInt() == static_cast<int>(ui::VoiceCreationResult::VoiceReady);
    }));
    // The lock is taken after the last wait, so no window events are processed while it is held.
    // The size check guards the index below, and the name expected is the display name typed into
    // the form.
    const auto s = settings->lock();
    ASSERT_EQ(s->doubao_clones.size(), 1u);
    EXPECT_EQ(s->doubao_clones[0].name, "Recorded host");
}

}  // namespace vokari::wiring::page_cases
