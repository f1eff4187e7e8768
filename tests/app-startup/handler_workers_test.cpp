// The handlers driving the program's real workers: a listen-source request reaches the
// source-control thread, readiness comes from the newest request only, and the poll judges each
// route by the chosen rows of the one audio record, leaving the lists and choices alone.
#include "eventually.hpp"
#include "devices/window/handler_workers.hpp"
#include "session/window/audio_controls.hpp"
#include "devices/microphone_follower.hpp"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using namespace vokari;
using namespace std::chrono_literals;
using devices::DeviceChoice;
using devices::ListenSource;

using test::eventually;

TEST(HandlerWorkers, AListenSourceRequestReachesTheWorkerAndOnlyItsOwnAnswerMakesItReady) {
    std::mutex mutex;
    std::vector<std::pair<std::uint64_t, ListenSource::Kind>> applied;
    // The worker answers only once the test lets it, so "not ready yet" is seen whatever the speed.
    std::promise<void> answer;
    std::shared_future<void> may_answer = answer.get_future().share();
    auto control = wiring::ListenSourceControl::start(ListenSource::off(), [&](auto) {
        wiring::SourceCapture c;
        c.apply = [&, may_answer](std::uint64_t generation, const ListenSource& source) -> Result<bool, Error> {
            if (source.kind == ListenSource::Kind::System) may_answer.wait();
            std::lock_guard lock(mutex);
            applied.emplace_back(generation, source.kind);
            return source.kind != ListenSource::Kind::Off;
        };
        return c;
    });
    ASSERT_TRUE(control) << control.error().message;
    // A failed assertion must not leave the worker waiting, or its stop would never return.
    std::shared_ptr<void> release(nullptr, [&](void*) {
        try {
            answer.set_value();
        } catch (const std::future_error&) {
        }
    });
    actions::HandlerContext ctx;
    wiring::HandlerWorkers workers;
    workers.source = *control;
    wiring::attach_handler_workers(ctx, workers);
    ASSERT_TRUE(ctx.source_control);

    auto sent = ctx.source_control->request(ListenSource::system());
    ASSERT_TRUE(sent) << sent.error().message;
    EXPECT_EQ(*sent, 1u) << "the worker's own generation";
    // Published as not ready before the worker has answered.
    ctx.audio->listen_source_ready = true;
    wiring::poll_handler_followers(*ctx.audio, workers, "default");
    EXPECT_FALSE(ctx.audio->listen_source_ready);
    release.reset();
    ASSERT_TRUE(eventually([&] {
        wiring::poll_handler_followers(*ctx.audio, workers, "default");
        return ctx.audio->listen_source_ready;
    }));
    {
        std::lock_guard lock(mutex);
        ASSERT_FALSE(applied.empty());
        EXPECT_EQ(applied.back(), (std::pair{std::uint64_t{1}, ListenSource::Kind::System}));
    }

    // A worker that is gone refuses the request with the handlers' text.
    (*control)->stop();
    control->reset();
    workers.source.reset();
    sent = ctx.source_control->request(ListenSource::off());
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error().code, ErrorCode::AudioWorkerClosed);
    EXPECT_EQ(sent.error().message, actions::kSourceWorkerClosed);
}

TEST(HandlerWorkers, ThePollJudgesTheChosenRowsAndLeavesTheListsAndChoicesAlone) {
    // At rest no worker captures: the chosen source alone decides, the meeting bus only while its
    // cable is there; without a microphone follower the start-up value holds.
    wiring::HandlerWorkers workers;
    workers.microphone_open = true;
    const struct {
        const char* name;
        ListenSource chosen;
        bool meeting_bus_available;
        bool ready;
    } cases[] = {
        {"the whole system", ListenSource::system(), false, true},
        {"the meeting bus with its cable", ListenSource::meeting_bus(), true, true},
        {"the meeting bus without its cable", ListenSource::meeting_bus(), false, false},
        {"off", ListenSource::off(), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto started = wiring::ListenSourceControl::start(ListenSource::off(), [](auto) {
            wiring::SourceCapture capture;
            capture.apply = [](std::uint64_t, const ListenSource& s) -> Result<bool, Error> {
                return s.kind != ListenSource::Kind::Off;
            };
            return capture;
        });
        ASSERT_TRUE(started) << started.error().message;
        workers.source = *started;
        actions::AudioSelection audio;
        audio.microphones = {DeviceChoice::off(), DeviceChoice::device("m1", "Mic 1")};
        audio.speak_input_index = 1;
        audio.listen_sources = {ListenSource::off(), c.chosen};
        audio.listen_source_index = 1;
        audio.meeting_bus_available = c.meeting_bus_available;
        const auto before = audio;

        wiring::poll_handler_followers(audio, workers, "default");
        EXPECT_EQ(audio.listen_source_ready, c.ready);
        EXPECT_TRUE(audio.speak_input_ready);
        EXPECT_EQ(audio.microphones, before.microphones);
        EXPECT_EQ(audio.listen_sources, before.listen_sources);
        EXPECT_EQ(audio.speak_input_index, 1);
        EXPECT_EQ(audio.listen_source_index, 1);
        (*started)->stop();
    }
}

TEST(HandlerWorkers, TheMicrophoneChoiceGoesToTheFollowerAndCountsOnlyOnceItHoldsIt) {
    // An opener that succeeds only for the desk microphone, so readiness follows the device.
    auto [tx, rx] = async::make_channel<audio::CaptureBlock>(4);
    auto follower = devices::MicrophoneFollower::spawn(
        tx, [](const std::string& key, devices::MicrophoneCaptureConsumer) -> Result<audio::AudioStream, Error> {
            if (key == "uid:desk") {
                return audio::AudioStream(audio::AudioDevice{"desk", "Desk mic"}, nullptr, 1, std::nullopt, nullptr,
                                          48'000, 1, nullptr);
            }
            return Err(Error(ErrorCode::Devices, "speak input unavailable: " + key.substr(4)));
        });
    ASSERT_TRUE(follower) << follower.error().message;
    bool active = false;
    actions::HandlerContext ctx;
    ctx.audio->microphones = {DeviceChoice::off(), DeviceChoice::device("desk", "Desk mic"),
                             DeviceChoice::device("usb", "USB mic"), DeviceChoice::missing_by_id("old")};
    wiring::HandlerWorkers workers;
    workers.microphone = *follower;
    workers.session_active = [&active] { return active; };
    wiring::attach_handler_workers(ctx, workers);
    ASSERT_TRUE(ctx.audio_workers->microphone_attached());

    const struct {
        const char* name;
        bool active;
        int chosen;
        std::optional<std::string> sent;
        bool ready;
    } cases[] = {
        {"idle, a device: ready, nothing opened", false, 1, std::nullopt, true},
        {"idle, unplugged: not ready", false, 3, std::nullopt, false},
        {"idle, off", false, 0, std::nullopt, false},
        {"running, the follower holds it", true, 1, "uid:desk", true},
        {"running, the follower fails to open it", true, 2, "uid:usb", false},
        {"running, the follower holds another", true, 2, "uid:desk", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        active = c.active;
        ctx.audio->speak_input_index = c.chosen;
        EXPECT_TRUE(ctx.audio_workers->follow_microphone(c.sent));
        ASSERT_TRUE(eventually([&] {
            const auto status = (*follower)->status();
            return status.selection == c.sent && (!c.sent || status.ready || status.error);
        }));
        wiring::poll_handler_followers(*ctx.audio, workers, "default");
        EXPECT_EQ(ctx.audio->speak_input_ready, c.ready);
    }
}

TEST(HandlerWorkers, WorkersThatCouldNotStartAnswerForThemselves) {
    actions::HandlerContext ctx;
    wiring::attach_handler_workers(ctx, wiring::HandlerWorkers{});
    auto& workers = *ctx.audio_workers;
    const auto no_output = workers.follow_listen_output("default");
    ASSERT_FALSE(no_output);
    EXPECT_EQ(no_output.error().message, actions::kNoListenOutputWorker);
    // Without a follower a microphone request has nothing to change.
    EXPECT_TRUE(workers.microphone_attached());
    EXPECT_TRUE(workers.follow_microphone("uid:m1"));
    workers.set_listen_volume(40);
    EXPECT_FALSE(ctx.source_control);
    EXPECT_FALSE(ctx.audio_catalog);
}

}  // namespace
