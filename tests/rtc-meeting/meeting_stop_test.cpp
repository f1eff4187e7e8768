// Stopping a meeting: the run is taken once, the lease revoked at once, and the detached task
// that follows stops the run the service knows, or the one a lost creation left.
#include <chrono>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>

#include "rtc_meeting/create_meeting.hpp"
#include "rtc_meeting/meeting_stop.hpp"
#include "rtc_meeting/stop_jobs.hpp"
#include "meeting_fixture.hpp"

namespace vokari::account::rtc::testing {
namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;

// Drives stop_meeting against a service peer in the same process, with an io_context running on
// its own thread for the detached task that does the network part. Each test fills run_hold with
// what the meeting knows of its run, calls stop_meeting, and checks what must hold on return
// before it looks at what the peer received. The context points at closed and run_hold in the
// fixture, so the destructor joins the runtime before those members go.
class MeetingStopTest : public MeetingTest {
public:
    MeetingStopTest() : runner([this] { io.run(); }) {}
    ~MeetingStopTest() override { finish_runtime(); }
    // Returns once every task on the runtime, the stops' detached ones too, has ended.
    void finish_runtime() {
        work.reset();
        if (runner.joinable()) runner.join();
    }

    MeetingStopContext context(bool with_runtime = true) {
        MeetingStopContext c{&closed, &run_hold, "stop-meeting-1", client.http(), client.base(), nullptr, std::nullopt};
        if (with_runtime) c.executor = io.get_executor();
        return c;
    }
    api::Identity create_on_service(const std::string& create_id) {
        auto url = endpoint("/v1/rtc/meetings");
        auto request = speak_request(create_id);
        auto outcome = run(create_meeting(url, client.http(), token, request, std::chrono::steady_clock::now() + 30s));
        EXPECT_TRUE(std::holds_alternative<Created>(outcome));
        return std::holds_alternative<Created>(outcome) ? std::get<Created>(outcome).identity : api::Identity{};
    }
    bool wait_stopped(std::size_t run_index) {
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < until) {
            // Each pass takes a fresh list, and the size is checked first because the run may not
            // be listed yet.
            auto runs = peer.rtc_runs();
            if (runs.size() > run_index && runs[run_index].stopped) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    std::atomic<bool> closed{false};
    PoisonMutex<MeetingRunHold> run_hold;
    asio::io_context io;
    // Keeps io.run() from returning while no task is queued; finish_runtime drops it so that run()
    // ends once the last task has.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work{io.get_executor()};
    // Declared last: the thread starts in the constructor's initialiser list and uses io at once,
    // so io and work must already exist.
    std::thread runner;
};

TEST_F(MeetingStopTest, AKnownRunIsStoppedAndItsLeaseRevokedAtOnce) {
    const auto identity = create_on_service("create-known");
    // The test keeps its own reference, so the lease can still be read after the stop has taken
    // the run out of the hold.
    auto link = std::make_shared<PoisonMutex<engine::rtc::ClientLease>>(identity, std::chrono::steady_clock::now());
    {
        auto guard = run_hold.lock();
        guard->run_identity = identity;
        guard->access_token = token;
        guard->control = link;  // its control channel has ended: no command sender
    }
    stop_meeting(context());
    // Checked with no wait: both the flag and the revocation must be in place when stop_meeting
    // returns, not when the detached task gets to run.
    EXPECT_TRUE(closed.load());
    EXPECT_TRUE(link->lock()->revoked());
    ASSERT_TRUE(wait_stopped(0));
    EXPECT_EQ(peer.rtc_runs()[0].stop_id, "stop-meeting-1");

    // A second stop finds the run already taken.
    const auto requests = peer.requests().size();
    stop_meeting(context());
    // Joining first lets a wrongly started second task finish, so its request would show in the
    // count below.
    finish_runtime();
    EXPECT_EQ(peer.requests().size(), requests);
}

TEST_F(MeetingStopTest, APendingCreationIsCleanedUp) {
    create_on_service("create-pending");  // the answer that never reached the meeting
    {
        auto guard = run_hold.lock();
        guard->access_token = token;
        api::CreationQuery query;
        query.create_id = "create-pending";
        query.client_instance_id = "client-1";
        // No run identity is set, so the stop has only this query, with the create_id used above,
        // to find the run by.
        guard->pending_creation = CreationInFlight{client.base(), query, std::chrono::steady_clock::now()};
    }
    stop_meeting(context());
    ASSERT_TRUE(wait_stopped(0));
    EXPECT_EQ(peer.rtc_runs()[0].stop_id, "stop-meeting-1");
}

TEST_F(MeetingStopTest, WithoutARuntimeTheJobIsGivenUpAtOnce) {
    const auto identity = create_on_service("create-no-runtime");
    auto link = std::make_shared<PoisonMutex<engine::rtc::ClientLease>>(identity, std::chrono::steady_clock::now());
    {
        auto guard = run_hold.lock();
        guard->run_identity = identity;
        guard->control = link;
    }
    stop_meeting(context(false));
    EXPECT_TRUE(link->lock()->revoked());
    // Read straight after the call: without an executor no job may stay counted as in flight.
    EXPECT_EQ(stops_in_flight(), 0);
    EXPECT_TRUE(peer.requests_to("/v1/rtc/runs/run-1/stop").empty());
}

}  // namespace
}  // namespace vokari::account::rtc::testing
