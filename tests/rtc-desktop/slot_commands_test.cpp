// The owner's slot commands against the real bridge, the simulated SDK and the media hub: two
// slots of one owner meet in one channel, so what one sends the other receives.
#include <gtest/gtest.h>

#include <atomic>
#include <numeric>

#include "rtc_fixture.hpp"
#include "vokari/core/log.hpp"
#include "vokari/rtc_desktop/sdk_audio.hpp"
#include "vokari/rtc_desktop/slot_commands.hpp"

namespace {

using namespace vokari::rtc_desktop;
using vokari::ErrorCode;
using vokari::rtc_test::eventually;
using vokari::rtc_test::run;
using vokari::rtc_test::SimWorld;

// A permit is a callable that the command asks whether it may still act. This one always agrees;
// the refusal cases pass a lambda that returns false.
LeasePermit valid_permit() {
    return [] { return true; };
}

// A failed status command counts as not connected, so a false result doesn't tell a reconnecting
// slot from a failed one. Tests that need the difference call status() themselves.
bool connected(const RtcOwner& owner, std::uint32_t slot) {
    auto r = run(status(owner, slot));
    return r && *r;
}

// Values rise by one from `start`, so a block that is shifted or reordered no longer compares
// equal.
std::vector<std::int16_t> ramp(std::size_t n, std::int16_t start) {
    std::vector<std::int16_t> v(n);
    std::iota(v.begin(), v.end(), start);
    return v;
}

// Sends `samples` from `from` until `to` has received a block (the remote is subscribed on the
// first beat after the connection is up).
std::optional<VokariRtcBlock> exchange(const RtcOwner& owner, std::uint32_t from, std::uint32_t to,
                                       const std::vector<std::int16_t>& samples, std::uint32_t rate) {
    // Stays empty if a send fails or no block arrives in time, which callers check with
    // has_value().
    std::optional<VokariRtcBlock> got;
    eventually([&] {
        // The same samples are sent again on every try, because blocks sent before the remote is
        // subscribed are not received. The receiver may therefore get several copies.
        auto sent = run(send(owner, from, samples, rate, 1000, valid_permit()));
        // Returning true ends the polling early: after a send error there is no point in waiting,
        // and `got` is still empty.
        if (!sent) return true;
        auto received = run(receive(owner, to));
        // A reply can be an error, an empty result when nothing has arrived yet, or a block. Only
        // the last one ends the wait.
        if (received && *received) got = **received;
        return got.has_value();
    });
    return got;
}

// Each test gets its own hub, settings and owner, so join serials start again from 1.
class SlotCommands : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = world_.start_owner();
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use
        // `owner_` without checking it.
        ASSERT_TRUE(started.has_value()) << reply_text(started.error());
        owner_.emplace(std::move(*started));
    }
    // Slot `a` as uid 11 and slot `b` as uid 22 in one channel, both connected.
    std::pair<SharedSlot, SharedSlot> pair_up(std::uint32_t a, std::uint32_t b, const std::string& channel = "room") {
        // The uids are mirrored: each slot names the other's uid as its remote, and that is how
        // the two find each other.
        auto first = run(join_slot(*owner_, a, channel, "token-a", 11, 22));
        auto second = run(join_slot(*owner_, b, channel, "token-b", 22, 11));
        EXPECT_TRUE(first.has_value()) << (first ? "" : reply_text(first.error()));
        EXPECT_TRUE(second.has_value()) << (second ? "" : reply_text(second.error()));
        EXPECT_TRUE(eventually([&] { return connected(*owner_, a) && connected(*owner_, b); }));
        // A failed join becomes a null handle. Callers keep both handles even if they never use
        // them, because dropping the last reference to a join leaves the channel.
        return {first ? *first : nullptr, second ? *second : nullptr};
    }

    // Declared before the owner, so it is destroyed after it and the hub is still there while the
    // owner shuts down.
    SimWorld world_;
    std::optional<RtcOwner> owner_;
};

TEST_F(SlotCommands, BlocksCrossTheHubUnchangedAndSixteenKilohertzArrivesAsFortyEight) {
    auto [a, b] = pair_up(0, 1);
    // Runs from -240 to 239: 480 different values on both sides of zero.
    const auto samples = ramp(480, -240);
    auto block = exchange(*owner_, 0, 1, samples, 48000);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->sample_rate, 48000u);
    EXPECT_EQ(block->channels, 1u);
    EXPECT_EQ(block->frames, 480u);
    // The block carries the sender's uid, here that of slot 0.
    EXPECT_EQ(block->uid, 11u);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), block->pcm));
    EXPECT_TRUE(std::all_of(block->pcm + 480, block->pcm + 960, [](std::int16_t s) { return s == 0; }));

    // The other way, at 16 kHz: 160 samples become 480 frames at 48 kHz.
    const std::vector<std::int16_t> level(160, 3000);
    // 160 samples at 16 kHz and 480 at 48 kHz are both 10 ms. A constant level is used because
    // resampling keeps it, so the first and last samples can be compared exactly.
    auto up = exchange(*owner_, 1, 0, level, 16000);
    ASSERT_TRUE(up.has_value());
    EXPECT_EQ(up->frames, 480u);
    EXPECT_EQ(up->uid, 22u);
    EXPECT_EQ(up->pcm[0], 3000);
    EXPECT_EQ(up->pcm[479], 3000);
}

// The commands run while the array is being built, in the order of the rows, and the comparisons
// come afterwards. A code with a number behind it, such as RTC_SEND:-1, carries the native result;
// a bare one, such as RTC_DIRECTION, has none.
TEST_F(SlotCommands, RefusalsAsATable) {
    auto [a, b] = pair_up(0, 1);
    const std::vector<std::int16_t> silent(480, 0);
    std::vector<std::int16_t> not_silent(480, 0);
    // One sample that isn't zero is enough to make the priming block a refused one.
    not_silent[7] = 1;
    const std::string long_token(4097, 't');
    struct Case {
        const char* name;
        std::string got;
        std::string expected;
    };
    // Turns replies of different types into one comparable string, with "ok" for success.
    auto text = [](const auto& reply) { return reply ? std::string("ok") : reply_text(reply.error()); };
    const Case cases[] = {
        {"receive on slot 34", text(run(receive(*owner_, 34))), "RTC_DIRECTION"},
        {"status on slot 34 reaches the bridge", text(run(status(*owner_, 34))), "RTC_STATUS:-1"},
        {"join on slot 34", text(run(join_slot(*owner_, 34, "room", "t", 1, 2))), "RTC_DIRECTION"},
        {"send of 481 samples", text(run(send(*owner_, 0, std::vector<std::int16_t>(481), 48000, 0, valid_permit()))),
         "RTC_SEND_LENGTH:-1"},
        {"send under a revoked permit", text(run(send(*owner_, 0, silent, 48000, 0, [] { return false; }))),
         "RTC_INPUT_REVOKED"},
        {"send on a slot never joined", text(run(send(*owner_, 5, silent, 48000, 0, valid_permit()))), "RTC_SEND:-2"},
        {"send at 44.1 kHz", text(run(send(*owner_, 0, std::vector<std::int16_t>(441), 44100, 0, valid_permit()))),
         "RTC_SEND:-1"},
        {"priming block that is not silent", text(run(send_block(*owner_, 0, not_silent, 48000, 0))),
         "RTC_PREPARATION_NOT_SILENT"},
        {"silent priming block", text(run(send_block(*owner_, 0, silent, 48000, 0))), "ok"},
        {"renew on a slot never joined", text(run(renew(*owner_, 7, "fresh", valid_permit()))), "RTC_RENEW_REVOKED"},
        {"renew of 4097 bytes", text(run(renew(*owner_, 0, long_token, valid_permit()))), "RTC_TOKEN:-1"},
        {"renew with a NUL byte", text(run(renew(*owner_, 0, std::string("a\0b", 3), valid_permit()))),
         "RTC_STRING:-1"},
        {"renew under a revoked permit", text(run(renew(*owner_, 0, "fresh", [] { return false; }))),
         "RTC_RENEW_REVOKED"},
        {"join on a joined slot", text(run(join_slot(*owner_, 0, "room", "t", 11, 22))), "RTC_JOIN:-2"},
        {"join with a 65-byte channel", text(run(join_slot(*owner_, 3, std::string(65, 'c'), "t", 1, 2))),
         "RTC_JOIN:-1"},
        {"join with the remote uid equal to the local", text(run(join_slot(*owner_, 3, "room", "t", 5, 5))),
         "RTC_JOIN:-1"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
    // The refused second join on slot 0 left the first in force.
    EXPECT_TRUE(connected(*owner_, 0));
}

// Serials count attempts, not successes: the first join gets 1, the refused one uses up 2, and the
// next gets 3. Slot numbers behave differently, since the failed join on slot 0 doesn't disturb
// the 2, 3 order.
TEST_F(SlotCommands, FailedJoinsConsumeSerialsAndFreeSlotsAreHandedOutFromTwo) {
    auto first = run(join_free_slot(*owner_, "venue", "t", 1, 2));
    ASSERT_TRUE(first.has_value()) << reply_text(first.error());
    EXPECT_EQ((*first)->slot(), 2u);
    EXPECT_EQ((*first)->serial(), 1u);
    // Refused because the local and remote uids are both 9.
    EXPECT_EQ(reply_text(run(join_slot(*owner_, 0, "room", "t", 9, 9)).error()), "RTC_JOIN:-1");
    auto third = run(join_free_slot(*owner_, "venue", "t", 3, 4));
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ((*third)->slot(), 3u);
    EXPECT_EQ((*third)->serial(), 3u);
}

TEST_F(SlotCommands, AllVenueSlotsTakenIsRefusedWithoutASerial) {
    // Keeps the handles alive, since a dropped one would leave its channel and free the slot.
    std::vector<SharedSlot> held;
    // The free slots are 2 to 33, 32 in all, which fits slot 34 being the first one refused as out
    // of range.
    for (std::uint32_t i = 0; i < 32; ++i) {
        auto slot = run(join_free_slot(*owner_, "venue-" + std::to_string(i), "t", 1, 2));
        ASSERT_TRUE(slot.has_value()) << reply_text(slot.error());
        held.push_back(*slot);
    }
    EXPECT_EQ(run(join_free_slot(*owner_, "venue", "t", 1, 2)).error().code, ErrorCode::RtcVenueCapacity);
    auto meeting = run(join_slot(*owner_, 0, "room", "t", 1, 2));
    ASSERT_TRUE(meeting.has_value());
    // The 32 joins used serials 1 to 32. Had the refused one taken a serial too, this would be 34.
    EXPECT_EQ((*meeting)->serial(), 33u);
}

TEST_F(SlotCommands, AForcedFaultStopsOnlyItsSlotUntilItIsJoinedAgain) {
    vokari::log::Capture lines;
    auto [a, b] = pair_up(0, 1);
    // Uid 11 is the one slot 0 joined with, so the fault is aimed at that slot.
    ASSERT_TRUE(world_.hub().fault("room", 11));
    // The beat drains slot 0, meets the fault and stores it.
    ASSERT_TRUE(eventually([&] {
        for (const auto& l : lines.texts(vokari::log::Stream::Err)) {
            if (l == "VOKARI_RTC_PEER_FAILURE direction=0 code=RTC_POLL native=-3") return true;
        }
        return false;
    }));
    // Asked twice on purpose: the stored error isn't used up by the first receive and stays until
    // the slot is left.
    EXPECT_EQ(reply_text(run(receive(*owner_, 0)).error()), "RTC_POLL:-3");
    EXPECT_EQ(reply_text(run(receive(*owner_, 0)).error()), "RTC_POLL:-3");
    EXPECT_TRUE(connected(*owner_, 1));
    EXPECT_TRUE(run(receive(*owner_, 1)).has_value());

    // Leaving has to come first, because a join on a slot that is still joined is refused.
    run(leave(a));
    auto again = run(join_slot(*owner_, 0, "room", "token-a", 11, 22));
    ASSERT_TRUE(again.has_value()) << reply_text(again.error());
    EXPECT_TRUE(eventually([&] { return connected(*owner_, 0); }));
    EXPECT_TRUE(run(receive(*owner_, 0)).has_value());
}

TEST_F(SlotCommands, RenewalsAreAcceptedUntilTheServiceRefusesOne) {
    auto [a, b] = pair_up(0, 1);
    ASSERT_TRUE(run(renew(*owner_, 0, "renewed-token", valid_permit())).has_value());
    EXPECT_EQ(world_.hub().accepted_renewals(), 1u);
    world_.hub().set_renewals_refused(true);
    EXPECT_EQ(reply_text(run(renew(*owner_, 0, "refused-token", valid_permit())).error()), "RTC_RENEW:-3");
    // The refused slot counts as failed; its neighbour goes on.
    EXPECT_EQ(reply_text(run(status(*owner_, 0)).error()), "RTC_STATUS:-2");
    EXPECT_TRUE(connected(*owner_, 1));
}

TEST_F(SlotCommands, ARefusedJoinTokenFailsTheSlotAndStatusSaysSo) {
    // Set before the join, so that the first token check already meets it.
    world_.hub().set_refused_token("expired");
    auto slot = run(join_slot(*owner_, 0, "room", "expired", 1, 2));
    // The join command itself succeeds, because the service checks the token later. A caller that
    // looks only at this reply would miss the refusal.
    ASSERT_TRUE(slot.has_value());
    EXPECT_TRUE(eventually([&] {
        auto r = run(status(*owner_, 0));
        return !r && reply_text(r.error()) == "RTC_STATUS:-2";
    }));
}

TEST_F(SlotCommands, AReconnectingConnectionTakesNothingAndStatusIsFalse) {
    auto [a, b] = pair_up(0, 1);
    const std::vector<std::int16_t> silent(480, 0);
    ASSERT_TRUE(world_.hub().set_reconnecting("room", 11, true));
    ASSERT_TRUE(eventually([&] { return !connected(*owner_, 0); }));
    auto sent = run(send(*owner_, 0, silent, 48000, 0, valid_permit()));
    ASSERT_TRUE(sent.has_value()) << reply_text(sent.error());
    // Not being connected isn't an error for a send: the reply succeeds with false, meaning that
    // the block was not taken.
    EXPECT_FALSE(*sent);
    ASSERT_TRUE(world_.hub().set_reconnecting("room", 11, false));
    ASSERT_TRUE(eventually([&] { return connected(*owner_, 0); }));
    // The same slot takes blocks again without a new join.
    EXPECT_TRUE(*run(send(*owner_, 0, silent, 48000, 0, valid_permit())));
}

TEST_F(SlotCommands, EachJoinIsLeftOnceAndAnOldHandleLeavesNothing) {
    auto first = run(join_slot(*owner_, 0, "room", "t", 11, 22));
    ASSERT_TRUE(first.has_value());
    // The hub learns of joins and leaves with some delay, so the member count is polled.
    ASSERT_TRUE(eventually([&] { return world_.hub().members("room") == 1; }));
    run(leave(*first));
    ASSERT_TRUE(eventually([&] { return world_.hub().members("room") == 0; }));
    // The slot is joined again (on a re-created instance); the old handle's leave and drop do
    // nothing to the newer join.
    auto second = run(join_slot(*owner_, 0, "room", "t", 11, 22));
    ASSERT_TRUE(second.has_value()) << reply_text(second.error());
    // The serial is what tells the two joins of slot 0 apart. The first handle still carries 1, so
    // its leave no longer matches.
    EXPECT_EQ((*second)->serial(), 2u);
    ASSERT_TRUE(eventually([&] { return connected(*owner_, 0); }));
    run(leave(*first));
    // Resets the shared handle inside the reply, which drops the old join's reference on top of
    // the repeated leave.
    first->reset();
    EXPECT_TRUE(connected(*owner_, 0));
    // Dropping the last reference of the live join leaves it.
    second->reset();
    EXPECT_TRUE(eventually([&] { return world_.hub().members("room") == 0; }));
}

TEST_F(SlotCommands, AJoinAfterTheLastLeaveRecreatesTheInstanceAndReselectsDevicesByName) {
    auto queue = vokari::audio::PlaybackQueue::create(48000, 0, 0);
    const SdkDeviceKey speakers{SdkDeviceKey::By::Name, "Simulated Speakers"};
    ASSERT_TRUE(owner_->call(sdk_command::open_playout(speakers, queue, false)).has_value());
    // The stream is closed again, but the chosen device name stays stored, and that is what the
    // re-created instance has to find.
    ASSERT_TRUE(owner_->call(sdk_command::release_stream(false, kPlayout)).has_value());
    auto first = run(join_slot(*owner_, 0, "room", "t", 11, 22));
    ASSERT_TRUE(first.has_value());
    // This was the only join, so the leave empties the instance and the next join creates a new
    // one.
    run(leave(*first));

    // The SDK created next lists other devices: the stored name is not among them.
    const auto settings = world_.dir() / "sim-settings.json";
    // The whole settings file is replaced, so the hub address has to be written again.
    nlohmann::json other{{"hub", world_.hub().address()}, {"playout_devices", {{{"name", "Other"}, {"id", "o"}}}}};
    vokari::testing::spit(settings, other.dump());
    // The join fails for the sake of the device, although it asked for no audio stream itself.
    EXPECT_EQ(run(join_slot(*owner_, 0, "room", "t", 11, 22)).error().code, ErrorCode::RtcDeviceMissingOrAmbiguous);

    // The restart stays pending and is tried again with the next join.
    other["playout_devices"].push_back({{"name", "Simulated Speakers"}, {"id", "s"}});
    // The name is back but now with the id "s", so finding it depends on the name and not on a
    // remembered id.
    vokari::testing::spit(settings, other.dump());
    auto again = run(join_slot(*owner_, 0, "room", "t", 11, 22));
    ASSERT_TRUE(again.has_value()) << reply_text(again.error());
    EXPECT_TRUE(eventually([&] { return connected(*owner_, 0); }));
}

// The owner does its work elsewhere, and its reply has to bring the coroutine back to the context
// it was started on.
TEST_F(SlotCommands, RepliesResumeTheCallerOnItsOwnExecutor) {
    boost::asio::io_context io;
    std::thread::id resumed_on;
    std::thread::id io_thread;
    auto body = [&]() -> boost::asio::awaitable<void> {
        auto r = co_await status(*owner_, 0);
        EXPECT_TRUE(r.has_value());
        resumed_on = std::this_thread::get_id();
    };
    boost::asio::co_spawn(io, body, boost::asio::detached);
    // A single thread runs this io_context, so resuming anywhere else would give a different id.
    std::thread runner([&] {
        io_thread = std::this_thread::get_id();
        io.run();
    });
    // Both ids are written on the runner thread, so they are compared only after it has been
    // joined.
    runner.join();
    EXPECT_EQ(resumed_on, io_thread);
}

}  // namespace
