// A session on one's own Qwen key, over TLS to a real Qwen session, whose service answers the
// first sentence and then keeps its connection open without a word while the user goes on
// speaking: the session ends with its "no answer" failure and hangs up, instead of showing
// "Translating" for ever.
#include "vokari/engine/drive.hpp"

#include <gtest/gtest.h>

#include "support.hpp"
#include "vokari/engine/direction_task.hpp"
#include "vokari/peers/qwen_peer.hpp"
#include "vokari/peers/test_ca.hpp"
#include "vokari/providers/runtime.hpp"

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
    providers::runtime::ensure_tls_provider();
    peers::QwenPeer::Script script;
    script.captions = {{"早上好", "Good morning"}};  // answered once per connection
    peers::QwenPeer peer(script);

    test::Runtime rt;
    StopSender stop(false);
    auto capture = make_channel<CaptureInput>(8);
    auto usage = make_channel<UsageRecord>(0);
    auto captions = make_channel<CaptionEvent>(64);
    auto placeholder = providers::make_event_channel(1);
    providers::ProviderKeys keys;
    keys.dashscope_api_key = "own-key";
    providers::ProviderSessionConfig config;
    config.endpoint_override = peer.url();
    config.connect.extra_roots_pem.push_back(peers::TestCa::shared().cert_pem());
    auto provider = providers::runtime::build_provider(ProviderKind::Qwen, keys, config);
    ASSERT_TRUE(provider);

    DriveInputs in;
    in.converter = InputConverter::for_provider(ProviderKind::Qwen, kSpeak);
    in.capture = std::move(capture.second);
    in.placeholder_events = std::move(placeholder.second);
    in.stop = stop.subscribe();
    in.request.target_language = "en";
    in.request.source_language = "zh";
    in.provider = std::move(provider).value();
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
