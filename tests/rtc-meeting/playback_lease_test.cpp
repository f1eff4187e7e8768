// A run's playback buffers follow the run's own control lease: they play while it is current and
// fall silent as soon as the run's lease ends, however it ends.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "current_lease.hpp"
#include "rtc_meeting/media_preparation.hpp"
#include "vokari/audio/playback.hpp"
#include "vokari/rtc_desktop/rtc_output.hpp"

namespace vokari::account::rtc::testing {
namespace {

const api::Identity kRun{{"run-4", 1}, "rt-4", "client-4"};

// What a read of 10 ms gives after 150 ms of audio were written: the frames that carry it.
std::uint32_t audible_frames(const rtc_desktop::RtcPlayback& playback) {
    std::vector<std::int16_t> tone(1600, 8000);
    std::uint32_t taken = 0;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rtc_desktop::rtc_playback::playback_write(playback.buffer(), tone.data(),
                                                            std::uint32_t(tone.size()), playback.generation(), &taken),
                  rtc_desktop::rtc_playback::kDone);
    std::vector<std::int16_t> frames(960, 1);
    std::uint32_t delivered = 0;
    EXPECT_EQ(rtc_desktop::rtc_playback::playback_read(playback.buffer(), frames.data(), 480, &delivered),
              rtc_desktop::rtc_playback::kDone);
    return delivered;
}

TEST(PlaybackLease, TheOutputsPlayOnlyWhileTheRunsLeaseIsCurrent) {
    using Frame = api::ServerFrame;
    struct Case {
        const char* name;
        bool activate;
        std::function<void(engine::rtc::ClientLease&, const LeaseTicket&)> then;
        bool audible;
    };
    const auto nothing = [](engine::rtc::ClientLease&, const LeaseTicket&) {};
    const Case cases[] = {
        {"current", true, nothing, true},
        {"not yet confirmed ready", false, nothing, false},
        {"revoked by the run's stop", true, [](auto& lease, const auto&) { (void)lease.revoke("stop-4"); }, false},
        {"renewed for no time",
         true,
         [](auto& lease, const LeaseTicket& t) {
             const auto now = std::chrono::steady_clock::now();
             const api::Scope scope{kRun, 5};
             ASSERT_TRUE(lease.admit_request_id(now, t.lease_id, t.ticket_number, Frame{Frame::Challenge{scope, 2}}));
             (void)lease.extend_for_request(now, t.lease_id, t.ticket_number, Frame{Frame::Renewed{scope, 2, 0}});
         },
         false},
        {"its ticket released",
         true,
         [](auto& lease, const LeaseTicket& t) {
             (void)lease.release_ticket(std::chrono::steady_clock::now(), t.lease_id, t.ticket_number);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto link = std::make_shared<PoisonMutex<engine::rtc::ClientLease>>(kRun, std::chrono::steady_clock::now());
        auto playback = rtc_desktop::RtcOutput::create_playback(playback_lease_of(link->lock()->validity()));
        ASSERT_TRUE(playback.has_value()) << playback.error().to_string();
        LeaseTicket ticket;
        if (c.activate) ticket = make_lease_current(link, kRun);
        c.then(*link->lock(), ticket);
        EXPECT_EQ(audible_frames(**playback) > 0, c.audible);
    }
}

TEST(PlaybackLease, ABufferReadBeforeTheRunIsReadyPlaysOnceItIs) {
    auto link = std::make_shared<PoisonMutex<engine::rtc::ClientLease>>(kRun, std::chrono::steady_clock::now());
    auto playback = rtc_desktop::RtcOutput::create_playback(playback_lease_of(link->lock()->validity()));
    ASSERT_TRUE(playback.has_value()) << playback.error().to_string();
    EXPECT_EQ(audible_frames(**playback), 0u);
    make_lease_current(link, kRun);
    EXPECT_EQ(audible_frames(**playback), 480u);
}

// An output at 44.1 kHz fails the meeting by the side it serves: the listen output is the user's
// own speakers, whichever direction's start found it; the speak side keeps the output's own code.
TEST(PlaybackLease, AnOutputAtAnotherRateIsNamedByItsSide) {
    auto link = std::make_shared<PoisonMutex<engine::rtc::ClientLease>>(kRun, std::chrono::steady_clock::now());
    auto playback = rtc_desktop::RtcOutput::create_playback(playback_lease_of(link->lock()->validity()));
    ASSERT_TRUE(playback.has_value()) << playback.error().to_string();
    auto at_44 = audio::PlaybackQueue::create(48000, 0, 0);
    at_44->set_output_format(44100, 2);
    auto attached = rtc_desktop::RtcOutput::attach_renderer(*playback, at_44);
    ASSERT_FALSE(attached.has_value());
    EXPECT_EQ(output_attach_error(attached.error(), api::Direction::Listen).error.code,
              ErrorCode::RtcListenOutputRequires48k);
    EXPECT_EQ(output_attach_error(attached.error(), api::Direction::Speak).error.code, ErrorCode::RtcOutputRequires48k);
    // A detached output is no rate's matter: passed on as it came, on either side.
    auto detached = audio::PlaybackQueue::create(48000, 0, 0);
    auto none = rtc_desktop::RtcOutput::attach_renderer(*playback, detached);
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(output_attach_error(none.error(), api::Direction::Listen).error.code, ErrorCode::RtcOutputUnavailable);
}

}  // namespace
}  // namespace vokari::account::rtc::testing
