// A session on one's own Qwen key, over TLS to a real Qwen session, whose service answers the
// first sentence and then keeps its connection open without a word while the user goes on
// speaking: the session ends with its "no answer" failure and hangs up, instead of showing
// "Translating" for ever.
#include "vokari/engine/drive.hpp"

#include <gtest/gtest.h>

#include "qwen_drive.hpp"
#include "vokari/engine/direction_task.hpp"

namespace vokari::engine::drive {
namespace {

using namespace std::chrono_literals;

// `packets` 80 ms packets of speech at 16 kHz.
CaptureInput speech(std::size_t packets) {
    CaptureInput block;
    block.audio.samples.assign(1280 * packets, 0.25f);
    block.audio.channels = 1;
    block.audio.rate = 16000;
    return block;
}

TEST(SilentQwen, AnOpenConnectionThatAnswersNoMoreSpeechEndsTheSession) {
    peers::QwenPeer::Script script;
    script.captions = {{"早上好", "Good morning"}};  // answered once per connection
    peers::QwenPeer peer(script);

    test::Runtime rt;
    test_qwen::QwenDrive drive;
    auto captions = make_channel<CaptionEvent>(64);
    DriveInputs in = drive.inputs(peer);
    ASSERT_TRUE(in.provider);
    auto& capture = drive.capture;
    auto& usage = drive.usage;
    in.caption_target = captions.first;
    in.timings.unanswered_limit = 1s;
    in.timings.unanswered_speech = 1s;
    auto task = spawn(rt.strand, drive_session(std::move(in), "bill", usage.first));

    ASSERT_TRUE(rt.run_until([&] { return peer.server().connection_count() > 0; }));
    auto conn = peer.wait_connection();
    ASSERT_TRUE(conn);
    // The first sentence is answered.
    ASSERT_EQ(capture.first.try_send(speech(6)), TrySend::Sent);
    ASSERT_TRUE(rt.run(captions.second.receive()));
    // The user goes on speaking, unanswered, on a connection that the service keeps open.
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (!task.is_finished() && std::chrono::steady_clock::now() < until) {
        (void)capture.first.try_send(speech(5));
        (void)rt.run_until([&] { return task.is_finished(); }, 400ms);
    }
    auto joined = rt.run(task.join());
    ASSERT_TRUE(joined.value);
    ASSERT_FALSE(*joined.value);
    EXPECT_EQ(joined.value->error().to_string(), kNoResponse);
    EXPECT_TRUE(is_connection_failure(joined.value->error())) << "the other direction may go on";
    EXPECT_TRUE(rt.run_until([&] { return conn->ended(); })) << "the silent connection was left open";

    auto bill = usage.second.try_receive();
    ASSERT_TRUE(bill);
    EXPECT_EQ(bill->error, std::string(kNoResponse));
}

}  // namespace
}  // namespace vokari::engine::drive
