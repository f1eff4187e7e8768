/*
 * Feeds provider events and captions into the engine's accounting and forwarding code and checks
 * what comes out. The billing tests apply events to one BillRecord, read its interim state through
 * bill(), and let finish() put the record on a channel that sent() drains. The caption tests first
 * drive a forwarder directly against a full channel, then a relay running on a strand, where
 * order, backpressure and shutdown matter.
 */
#include "vokari/engine/outcome.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "support.hpp"
#include "vokari/core/log.hpp"

namespace vokari::engine {
namespace {

using E = providers::ProviderEvent;

// With the defaults this is a delta report without an id, so repeating it counts again. An id
// makes a repeat recognisable, and snapshot marks the total as cumulative.
E usage(std::optional<double> total, std::string id = {}, bool snapshot = false) {
    providers::TokenUsage u;
    u.total_tokens = total;
    return E{E::Usage{u, std::move(id), snapshot}};
}

struct BillFixture : ::testing::Test {
    // Must stay declared before bill: members are initialised in declaration order, and bill's
    // initialiser reads channel.first. A capacity of 0 still lets finish() leave a record here
    // with no receiver waiting.
    std::pair<UsageSink, Receiver<UsageRecord>> channel = make_channel<UsageRecord>(0);
    BillRecord bill{"bill-1", channel.first, kListen, ProviderKind::OpenAI};

    // Takes records without waiting and removes them, so a second call returns only what was sent
    // in between.
    std::vector<UsageRecord> sent() {
        std::vector<UsageRecord> out;
        while (auto r = channel.second.try_receive()) out.push_back(std::move(*r));
        return out;
    }
};

TEST_F(BillFixture, ASilentProviderLeavesAnInterruptedBillWithoutTokens) {
    bill.finish();
    // The repeated call must add nothing to the channel, which the size check below relies on.
    bill.finish();
    const auto bills = sent();
    ASSERT_EQ(bills.size(), 1u) << "sent once";
    EXPECT_EQ(bills[0].id, "bill-1");
    EXPECT_EQ(bills[0].direction, "listen");
    EXPECT_EQ(bills[0].model, "gpt-realtime-translate");
    EXPECT_FALSE(bills[0].tokens);
    EXPECT_EQ(bills[0].error, "session_interrupted");
    EXPECT_EQ(bills[0].usage_note, archive::UsageNote::SessionInterrupted);
    EXPECT_EQ(bills[0].connected_ms, 0u) << "never connected";
    EXPECT_GE(bills[0].ended_at_ms, bills[0].started_at_ms);
}

TEST_F(BillFixture, AFinishedProviderLeavesAFinalBill) {
    bill.mark_connected();
    bill.apply_event(usage(120, "r1", true));
    // The close event is what makes the bill final. Without it finish() records
    // session_interrupted, as in the test above.
    bill.apply_event(E{E::Closed{}});
    bill.finish();
    const auto bills = sent();
    ASSERT_EQ(bills.size(), 1u);
    EXPECT_TRUE(bills[0].finalized);
    EXPECT_FALSE(bills[0].error);
    EXPECT_EQ(bills[0].tokens->total_tokens, 120.0);
}

TEST_F(BillFixture, UsageReportsAreCheckedDeduplicatedAndNeverRegress) {
    bill.apply_event(usage(10, "a"));
    bill.apply_event(usage(10, "a"));
    bill.apply_event(usage(5));
    bill.apply_event(usage(5));
    // Traced: 10 for id "a", nothing for its repeat, then 5 and 5 without an id, which gives 20.
    EXPECT_EQ(bill.bill().tokens->total_tokens, 20.0) << "deltas add up; an id is applied once, no id every time";
    // A snapshot replaces the running sum, so the total becomes 120 and not 140. The later 100 is
    // lower, so the total stays at 120 and the drop is recorded as an error.
    bill.apply_event(usage(120, "s1", true));
    bill.apply_event(usage(100, "s2", true));
    EXPECT_EQ(bill.bill().tokens->total_tokens, 120.0);
    EXPECT_EQ(bill.bill().error, "usage_snapshot_regressed");
    EXPECT_EQ(bill.bill().usage_note, archive::UsageNote::SnapshotRegressed);

    struct Case {
        const char* name;
        providers::TokenUsage report;
    };
    providers::TokenUsage negative;
    negative.input_tokens = -1;
    negative.output_tokens = 4;
    providers::TokenUsage infinite;
    infinite.total_tokens = std::numeric_limits<double>::infinity();
    providers::TokenUsage no_total;
    no_total.input_tokens = 3;
    // The total is valid here and only a detail is NaN, yet the whole report has to be refused.
    // Its total of 3 is also below the 7 already billed, so the expected usage_unavailable shows
    // that validity is judged before regression.
    providers::TokenUsage nan_detail;
    nan_detail.total_tokens = 3;
    nan_detail.output_audio_tokens = std::nan("");
    for (const auto& c : {Case{"negative", negative}, Case{"infinite", infinite}, Case{"no total", no_total},
                          Case{"nan detail", nan_detail}}) {
        // Each case gets its own record, because an error left by one case would otherwise satisfy
        // the checks of the next.
        BillRecord fresh("b", channel.first, kSpeak, ProviderKind::Qwen);
        fresh.apply_event(usage(7));
        fresh.apply_event(E{E::Usage{c.report, {}, true}});
        EXPECT_EQ(fresh.bill().error, "usage_unavailable") << c.name;
        EXPECT_EQ(fresh.bill().usage_note, archive::UsageNote::Unavailable) << c.name;
        EXPECT_EQ(fresh.bill().tokens->total_tokens, 7.0) << c.name;
    }
    providers::TokenUsage zero;
    // Negative zero compares equal to zero but has its sign bit set, so a validity check based on
    // the sign bit would wrongly refuse it.
    zero.total_tokens = -0.0;
    BillRecord fresh("b", channel.first, kSpeak, ProviderKind::Qwen);
    fresh.apply_event(E{E::Usage{zero, {}, true}});
    EXPECT_FALSE(fresh.bill().error) << "negative zero counts as zero";
}

TEST_F(BillFixture, EndReasonsAreRedactedAndTheLatestWins) {
    // This notice is information only and must not leave an error on the bill.
    bill.apply_event(E{E::Status{E::Status::Notice::GoingAway}});
    EXPECT_FALSE(bill.bill().error);
    bill.apply_event(E{E::Status{E::Status::Notice::UsageUnavailable}});
    EXPECT_EQ(bill.bill().error, "usage_unavailable");
    bill.apply_event(E{E::Error{"refused: Authorization: Bearer sk-123 now"}});
    // Only the credential after the scheme word is replaced; the words on both sides survive, so
    // the reason stays readable.
    EXPECT_EQ(bill.bill().error, "refused: Authorization: Bearer <redacted> now");
    EXPECT_EQ(bill.bill().error_code, ErrorCode::None);
    // The failure is no note any more, though it carries no code.
    EXPECT_EQ(bill.bill().usage_note, archive::UsageNote::None);
    EXPECT_TRUE(bill.bill().failed());
    // A reported failure keeps its code and words beside its text; a note after it clears them.
    bill.apply_event(E{E::Error{"翻译节点已停止服务 key=abc", false, {}, ErrorCode::NodeStopped}});
    // The error text is the code's name, a colon and the redacted message, while error_detail
    // holds the same message without that prefix.
    EXPECT_EQ(bill.bill().error, "NODE_STOPPED: 翻译节点已停止服务 key=<redacted>");
    EXPECT_EQ(bill.bill().error_code, ErrorCode::NodeStopped);
    EXPECT_EQ(bill.bill().error_detail, "翻译节点已停止服务 key=<redacted>");
    bill.apply_event(E{E::Status{E::Status::Notice::UsageUnavailable}});
    EXPECT_EQ(bill.bill().error_code, ErrorCode::None);
    EXPECT_EQ(bill.bill().error_detail, "");
    bill.apply_event(E{E::Error{"refused: Authorization: Bearer sk-123 now"}});
    // Finishing without a close event must keep the failure already reported and not overwrite it
    // with session_interrupted.
    bill.finish();
    EXPECT_EQ(sent().at(0).error, "refused: Authorization: Bearer <redacted> now");
}

TEST(CaptionForwarder, DropsWhatItCannotHandOnAndLogsAtPowersOfTwo) {
    // Has to exist before the first forward(), since the log lines compared at the end start with
    // the very first drop.
    log::Capture captured;
    auto [tx, rx] = make_channel<CaptionEvent>(kCaptionChannelCapacity);
    CaptionForwarder forwarder(tx, {});
    forwarder.forward(kSpeak, CaptionEvent{kSpeak, std::string(20000, 'x'), false, {}});
    EXPECT_EQ(forwarder.dropped, 1u) << "an oversized caption is dropped with room to spare";
    EXPECT_EQ(rx.size(), 0u);
    forwarder.forward(kSpeak, CaptionEvent{kSpeak, std::string(kMaxCaptionBytes, 'x'), false, {}});
    EXPECT_EQ(rx.size(), 1u) << "16,384 bytes still pass";
    // One of the 64 slots is already taken, so 63 of these 70 fit and 7 are dropped. With the
    // oversized caption that makes 8, and the log shows the counts 1, 2, 4 and 8 but not 3, 5, 6
    // or 7.
    for (int i = 0; i < 70; ++i) forwarder.forward(kListen, CaptionEvent{kSpeak, "t", true, {}});
    EXPECT_EQ(rx.size(), 64u);
    EXPECT_EQ(forwarder.dropped, 8u);
    EXPECT_EQ(captured.texts(log::Stream::Err),
              (std::vector<std::string>{"VOKARI_CAPTION_QUALITY dropped_events=1", "VOKARI_CAPTION_QUALITY dropped_events=2",
                                        "VOKARI_CAPTION_QUALITY dropped_events=4", "VOKARI_CAPTION_QUALITY dropped_events=8"}));
    EXPECT_EQ(rx.try_receive()->direction, kSpeak);
    // The event was built with kSpeak but forwarded as kListen, and the forwarded direction wins.
    EXPECT_EQ(rx.try_receive()->direction, kListen) << "the forwarder stamps its direction";
}

TEST(CaptionRelay, HandsOnInOrderUntilTheInputEndsOrTheStopChanges) {
    test::Runtime rt;
    auto [stop_tx, stop] = make_watch(false);
    // Two slots for three captions, so the relay has to wait for room before it can hand on the
    // third.
    auto [relay_tx, relay_rx] = make_channel<CaptionEvent>(2);
    auto forwarder = drive::spawn_caption_forwarder(rt.strand, relay_tx, stop);
    for (const char* t : {"a", "b", "c"}) forwarder.forward(kSpeak, CaptionEvent{kSpeak, t, false, {}});
    // Dropping the sender ends the relay's input. Captions already queued must still arrive before
    // the task finishes.
    forwarder.sender.reset();
    std::vector<std::string> texts;
    // The channel and the output are parameters, not captures, because parameters are kept in the
    // coroutine's frame while captures would live in the temporary lambda object.
    rt.run([](Receiver<CaptionEvent>& rx, std::vector<std::string>& out) -> Task<void> {
        for (int i = 0; i < 3; ++i) {
            if (auto c = co_await rx.receive()) out.push_back(c->text);
        }
    }(relay_rx, texts));
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(rt.run_until([&] { return forwarder.task.is_finished(); })) << "its input ended";

    // A stop ends a relay that waits for room, and it drops what it holds.
    auto [relay2_tx, relay2_rx] = make_channel<CaptionEvent>(1);
    auto second = drive::spawn_caption_forwarder(rt.strand, relay2_tx, stop);
    second.forward(kSpeak, CaptionEvent{kSpeak, "1", false, {}});
    second.forward(kSpeak, CaptionEvent{kSpeak, "2", false, {}});
    ASSERT_TRUE(rt.run_until([&] { return relay2_rx.size() == 1; }));
    // Caption "1" fills the only slot. Polling gives the relay the chance to pick up "2" and block
    // on the full channel, so the next check sees a waiting relay and not one that has yet to run.
    rt.poll();
    EXPECT_FALSE(second.task.is_finished());
    stop_tx.send(true);
    ASSERT_TRUE(rt.run_until([&] { return second.task.is_finished(); }));
    // Only "1" is left: "2" was not squeezed in after the stop.
    EXPECT_EQ(relay2_rx.size(), 1u);
}

}  // namespace
}  // namespace vokari::engine
