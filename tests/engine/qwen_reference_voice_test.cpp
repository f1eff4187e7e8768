// A speak session of the engine on one's own Qwen key against the stand-in written from the
// service's public reference: a new profile's real-time clone, a pre-created voice and a system
// voice each start, and the service's translated speech and caption reach the session's sinks.
#include "vokari/engine/drive.hpp"

#include <gtest/gtest.h>

#include "qwen_drive.hpp"
#include "vokari/engine/direction_task.hpp"
#include "vokari/peers/qwen_reference_peer.hpp"

namespace vokari::engine::drive {
namespace {

using namespace std::chrono_literals;

// Runs one complete session per voice mode, each with its own peer, runtime and channels, so
// nothing carries over between cases. The session advances only while rt.run or rt.run_until is
// executing, which is why each expectation is preceded by one of them.
TEST(QwenReferenceVoice, EachVoiceModeStartsAndSpeaks) {
    struct Case { const char* name; providers::ProviderSessionConfig config; };
    std::vector<Case> cases(3);
    cases[0].name = "real-time clone";
    cases[0].config.qwen_realtime_clone = true;
    cases[1].name = "pre-created voice";
    // The voice id has to match one listed in script.created_voices below, and the region inside
    // the voice matches the qwen_region set on the next line.
    cases[1].config.qwen_saved_voice =
        providers::QwenClonedVoice{"vc-ref-7", "qwen3.8-livetranslate-flash-realtime", {providers::QwenRegion::Beijing, ""}, {}};
    cases[1].config.qwen_region = providers::QwenRegion::Beijing;
    cases[2].name = "system voice";
    cases[2].config.qwen_voice = "Serena";
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        peers::QwenReferencePeer::Script script;
        script.created_voices = {"vc-ref-7"};
        script.audio_before_answer = 2;
        peers::QwenReferencePeer peer(script);

        test::Runtime rt;
        test_qwen::QwenDrive drive;
        auto captions = make_channel<CaptionEvent>(64);
        auto playback = make_channel<audio::TranslatedAudio>(64);
        // inputs() moves the capture receiver and the placeholder events out of drive, so a drive
        // serves a single session.
        DriveInputs in = drive.inputs(peer.url(), c.config);
        ASSERT_TRUE(in.provider);
        in.caption_target = captions.first;
        in.playback = playback.first;
        auto task = spawn(rt.strand, drive_session(std::move(in), "bill", drive.usage.first));

        CaptureInput speech;
        // 6400 mono samples at 16 kHz are 400 ms of constant, non-silent signal.
        speech.audio.samples.assign(1600 * 4, 0.25f);
        speech.audio.channels = 1;
        speech.audio.rate = 16000;
        ASSERT_TRUE(rt.run_until([&] { return drive.capture.first.try_send(speech) == TrySend::Sent; }));
        auto played = rt.run(playback.second.receive());
        ASSERT_TRUE(played) << "no translated speech";
        EXPECT_EQ(played->rate, 24000u);
        EXPECT_FALSE(played->samples.empty());
        std::optional<CaptionEvent> caption;
        // Captions that are not output may come first and are skipped. The assertion inside the
        // loop ends the test if the channel closes before a translated one arrives.
        while (!caption || !caption->is_output) {
            caption = rt.run(captions.second.receive());
            ASSERT_TRUE(caption) << "no caption";
        }
        EXPECT_EQ(caption->text, "Hello");
        // The streamed front() is evaluated only when the check fails, so it is not called on an
        // empty list.
        EXPECT_TRUE(peer.errors().empty()) << peer.errors().front();

        drive.stop.send(true);
        auto joined = rt.run(task.join());
        // Two layers: joined.value tells whether the task returned a result at all, and the result
        // inside it tells whether the session ended without an error.
        ASSERT_TRUE(joined.value);
        EXPECT_TRUE(*joined.value) << joined.value->error().to_string();
    }
}

}  // namespace
}  // namespace vokari::engine::drive
