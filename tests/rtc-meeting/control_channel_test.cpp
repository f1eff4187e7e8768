// The run's control channel against a scripted control service over TLS: binding, challenges
// and renewals, the served stop, the rate limit and the recovery after an epoch mismatch.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "rtc_meeting/control_channel.hpp"
#include "vokari/api/replies.hpp"
#include "vokari/api/server_frame.hpp"
#include "vokari/core/log.hpp"
#include "vokari/peers/ws_server.hpp"
#include "vokari/providers/runtime.hpp"

namespace vokari::account::rtc::testing {
namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;

// Runs the control channel on a fixture-owned I/O thread while the test thread scripts the service
// and watches the outcome. Each test sets the frames that answer a sync request, calls start(),
// then follows the channel through the shared atomic state, the future for its end and the
// captured error output. Stops travel the other way, through a one-place queue into the running
// channel. The lease behind the link is shared by both threads and is reached under its lock. The
// script has to be set before start(), because the sync request can arrive as soon as the I/O
// thread runs.
const api::Identity kIdentity{{"run-1", 1}, "rt-1", "client-1"};

std::string frame_text(api::ServerFrame frame) { return *api::to_text(frame.to_json()); }

api::Scope scope(std::uint64_t epoch) { return api::Scope{kIdentity, epoch}; }

std::string bound(std::uint64_t epoch) {
    return frame_text({api::ServerFrame::Bound{1, scope(epoch), api::ControlPhase::Active, 5000}});
}
std::string challenge(std::uint64_t epoch, std::uint64_t seq) {
    return frame_text({api::ServerFrame::Challenge{scope(epoch), seq}});
}
std::string renewed(std::uint64_t epoch, std::uint64_t seq) {
    return frame_text({api::ServerFrame::Renewed{scope(epoch), seq, 5000}});
}

// A control service: what it sends after the client's sync request is the test's choice; a stop
// operation is always answered with "stopped" for it.
class ControlService {
public:
    // The test CA becomes the process's built-in root first, so that a client connecting later can
    // verify the server's certificate.
    ControlService() {
        providers::runtime::set_builtin_roots(*providers::TlsConfig::from_pem_roots(peers::TestCa::shared().cert_pem()));
        server.accept_upgrades({{"x-vokari-continuous-control", "1"}});
        server.on_message([this](peers::WsConnection& c, const peers::ReceivedFrame& f) {
            auto request = api::parse_frame_text(f.data);
            if (!request) return;
            // A sync request is told apart by this field alone. Returning here keeps it away from
            // the operation lookup below.
            if (request->contains("expected_control_epoch")) {
                const auto epoch = (*request)["expected_control_epoch"].get<std::uint64_t>();
                // The count is also read on the test's thread, hence the lock. For the first
                // connection the script is called with (1, 0): first sync, expected epoch 0.
                std::lock_guard lock(mutex);
                ++syncs;
                for (auto& text : after_sync(syncs, epoch)) c.send_text(text);
                return;
            }
            // Operations other than a stop get no answer. A renewal sent by the client is
            // therefore not what triggers "renewed"; the script has to send that frame itself.
            const auto& operation = (*request)["operation"];
            if (operation.value("type", "") == "stop") {
                api::StopStatus status{kIdentity.run, operation["stop_id"].get<std::string>(), true, true, false};
                c.send_text(frame_text({api::ServerFrame::Stopped{status}}));
            }
        });
    }
    std::string control_url() const { return server.url("/v1/rtc/runs/run-1/control"); }

    peers::WsServer server;
    std::mutex mutex;
    // Guarded by mutex.
    int syncs = 0;
    // The frames sent after the n-th sync request (1-based) that expected this epoch.
    std::function<std::vector<std::string>(int, std::uint64_t)> after_sync;
};

class ControlChannelTest : public ::testing::Test {
public:
    // The thread has to be joined before the members it uses are destroyed, and destroying a
    // joinable std::thread would terminate the process. Stopping the context makes run() return
    // even if the channel is still waiting, for instance after a failed assertion. A test that did
    // not reach start() has nothing to join.
    ~ControlChannelTest() override {
        work.reset();
        io.stop();
        if (thread.joinable()) thread.join();
    }

    // Opens the first connection, issues the first ticket and runs the channel to its end.
    std::future<void> start(bool recovery_allowed = false) {
        // The sending end stays in the fixture for stop(); the receiving end moves into the
        // channel. Call start() once per test, since assigning over a thread that is still
        // joinable terminates the process.
        auto [tx, rx] = async::make_bounded<StopHandover>(1);
        commands = std::move(tx);
        auto done = asio::co_spawn(io, channel_task(std::move(rx), recovery_allowed), asio::use_future);
        thread = std::thread([this] { io.run(); });
        return done;
    }

    // Does what has to precede run_control: opens the websocket, then takes a ticket from the
    // lease and passes its numbers on with the same link and state. If opening or the ticket
    // fails, it returns without touching the state, so the future becomes ready and the test fails
    // on its state check.
    Task<void> channel_task(async::Receiver<StopHandover> rx, bool recovery_allowed) {
        {
            providers::HeaderList headers{{"authorization", "Bearer tok-1"}};
            const std::string url = service.control_url();
            auto opened = co_await providers::runtime::open_control_websocket(url, headers, false);
            if (!opened) co_return;
            ControlChannelInputs in;
            in.link = link;
            in.state = state;
            {
                // The inner scope releases the lease before run_control is awaited. Holding the
                // guard across that await would block everyone else who locks the link, including
                // the channel itself.
                auto guard = link->lock();
                auto ticket = guard->issue_ticket(std::chrono::steady_clock::now(), 0);
                if (!ticket) co_return;
                in.lease_id = ticket->lease_id;
                in.ticket_number = ticket->ticket_number;
            }
            in.connection = std::move(opened->websocket);
            in.sync.identity = kIdentity;
            in.headers = headers;
            in.control_url = url;
            in.identity = kIdentity;
            in.token = std::make_shared<PoisonMutex<std::string>>("tok-1");
            in.commands = std::move(rx);
            in.recovery_allowed = recovery_allowed;
            // The recovery query goes to the same TLS server, and its client is given the test CA
            // explicitly.
            in.query_client.extra_roots_pem = {peers::TestCa::shared().cert_pem()};
            co_await run_control(std::move(in));
        }
    }

    // Hands a stop to the running channel and blocks the calling thread until the reply arrives or
    // the reply queue closes. The request is scoped to epoch 1, which is what the scripts bind
    // after a first sync at epoch 0.
    StopReply stop(std::string stop_id) {
        api::ControlOperationRequest request;
        request.scope = scope(1);
        request.operation.value = api::ControlOperation::Stop{std::move(stop_id)};
        auto [tx, rx] = async::make_bounded<StopReply>(1);
        EXPECT_EQ(commands.try_send(StopHandover{request, std::chrono::steady_clock::now() + 10s, std::move(tx)}),
                  async::TrySend::Sent);
        // A private context drives only the wait for the reply, so the test thread does not depend
        // on the channel's context. run() returns once the receive has finished, and get() then
        // has its value ready.
        boost::asio::io_context waiter;
        auto reply = asio::co_spawn(waiter, rx.receive(), asio::use_future);
        waiter.run();
        auto value = reply.get();
        return value ? std::move(*value) : StopReply{Err(ErrorCode::None)};  // no reply at all
    }

    // Samples the state every 5 ms for up to 30 s and wants an exact match. A value that is
    // replaced between two samples is missed, so wait for states the channel stays in until the
    // test acts.
    bool wait_state(std::uint8_t value) {
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (state->load() != value) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // Returns the whole matching lines, so a test can compare the failure code as well as the
    // number of failures.
    std::vector<std::string> failure_lines() const {
        std::vector<std::string> out;
        for (auto& t : capture.texts(log::Stream::Err))
            if (t.starts_with("VOKARI_RTC_CONTROL_FAILURE")) out.push_back(t);
        return out;
    }

    // Members are built in this order and destroyed in reverse. The capture comes first so that it
    // covers the service's whole life, and io precedes the work guard that is made from it.
    log::Capture capture;
    ControlService service;
    ControlLink link = std::make_shared<PoisonMutex<engine::rtc::ClientLease>>(kIdentity, std::chrono::steady_clock::now());
    ControlState state = std::make_shared<std::atomic<std::uint8_t>>(0);
    async::Sender<StopHandover> commands;
    asio::io_context io;
    // Keeps run() from returning when the context is momentarily idle. It is optional so that the
    // destructor can release it.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work{io.get_executor()};
    std::thread thread;
};

TEST_F(ControlChannelTest, BindsRenewsAndServesTheStop) {
    // All three frames go out at once: a sync expecting epoch 0 is bound at 1, challenged with
    // number 1 and told that challenge 1 is renewed, without waiting for the client's own renewal.
    service.after_sync = [](int, std::uint64_t epoch) {
        return std::vector<std::string>{bound(epoch + 1), challenge(epoch + 1, 1), renewed(epoch + 1, 1)};
    };
    auto done = start();
    ASSERT_TRUE(wait_state(kControlRenewed));
    auto reply = stop("stop-1");
    ASSERT_TRUE(reply.has_value()) << error_code_name(reply.error().code);
    EXPECT_EQ(reply->stop_id, "stop-1");
    // The test closes nothing itself; serving the stop has to be enough to finish the channel.
    ASSERT_EQ(done.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(state->load(), kControlEnded);
    EXPECT_TRUE(failure_lines().empty());

    // The service saw the sync request, the renewal of challenge 1 and the stop, in this order.
    auto connection = service.server.wait_connection(1s);
    ASSERT_TRUE(connection);
    auto texts = connection->texts();
    ASSERT_EQ(texts.size(), 3u);
    auto sync = api::ControlSyncRequest::from_json(*api::parse_frame_text(texts[0]));
    ASSERT_TRUE(sync.has_value());
    // Nothing has been bound yet, so the first sync expects epoch 0. The renewal below must then
    // carry the bound epoch, 0 + 1 = 1.
    EXPECT_EQ(sync->expected_control_epoch, 0u);
    auto renew = api::ControlOperationRequest::from_json(*api::parse_frame_text(texts[1]));
    ASSERT_TRUE(renew.has_value());
    ASSERT_TRUE(std::holds_alternative<api::ControlOperation::Renew>(renew->operation.value));
    EXPECT_EQ(std::get<api::ControlOperation::Renew>(renew->operation.value).challenge_seq, 1u);
    EXPECT_EQ(renew->scope, scope(1));
    EXPECT_NE(texts[2].find("\"stop\""), std::string::npos);
}

TEST_F(ControlChannelTest, MoreThanSixteenMessagesInASecondEndTheChannel) {
    // One burst: "bound", eight challenges and their renewals make 17 accepted-looking frames.
    service.after_sync = [](int, std::uint64_t epoch) {
        std::vector<std::string> burst{bound(epoch + 1)};
        for (std::uint64_t seq = 1; seq <= 8; ++seq) burst.push_back(challenge(epoch + 1, seq));
        for (std::uint64_t seq = 1; seq <= 8; ++seq) burst.push_back(renewed(epoch + 1, seq));
        return burst;
    };
    // Recovery is allowed on purpose: the single connection counted below then shows that this
    // failure is not retried, rather than that retrying was switched off.
    auto done = start(true);
    ASSERT_EQ(done.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(failure_lines(), std::vector<std::string>{"VOKARI_RTC_CONTROL_FAILURE code=CONTROL_RATE_LIMIT"});
    EXPECT_EQ(state->load(), kControlEnded);
    // Not recoverable: one connection only.
    EXPECT_EQ(service.server.connection_count(), 1u);
}

TEST_F(ControlChannelTest, AnEpochMismatchIsRecoveredOverANewConnection) {
    service.server.on_http([](const peers::HttpExchange& request) {
        if (request.target != "/v1/rtc/runs/run-1/query") return peers::HttpReply{404, {}, "{}"};
        api::QueryStatus status;
        status.identity = kIdentity;
        // The query reports epoch 3 while the lease is bound at 1. The two differ so that the
        // second sync shows its source: it expects 1, and would expect 3 had it followed this
        // answer.
        status.local_control = api::LeaseView{3, api::ControlPhase::Active, false, 5000};
        return peers::HttpReply{200, {{"content-type", "application/json"}}, *api::to_text(status.to_json())};
    });
    service.after_sync = [](int, std::uint64_t epoch) {
        return std::vector<std::string>{bound(epoch + 1), challenge(epoch + 1, 1), renewed(epoch + 1, 1)};
    };
    auto done = start(true);
    ASSERT_TRUE(wait_state(kControlRenewed));
    {
        // The meeting publishes the lease as current once it was renewed.
        auto guard = link->lock();
        // One time serves both calls: the watermark observed at this moment yields the token that
        // activate() takes. The guard's scope ends before the error is sent, leaving the lease
        // free for the recovery.
        const auto now = std::chrono::steady_clock::now();
        auto token = guard->observe_watermark(now);
        ASSERT_TRUE(token.has_value());
        ASSERT_TRUE(guard->activate(now, *token));
    }
    auto first = service.server.wait_connection(1s);
    ASSERT_TRUE(first);
    // Cleared before the error goes out, so the next wait can only be met by a new renewal.
    // Clearing it afterwards could wipe out the renewal of the second connection.
    state->store(0);
    first->send_text(frame_text({api::ServerFrame::Error{"CONTROL_EPOCH_MISMATCH"}}));
    ASSERT_TRUE(wait_state(kControlRenewed)) << ::testing::PrintToString(failure_lines());
    EXPECT_TRUE(failure_lines().empty());
    EXPECT_EQ(service.server.connection_count(), 2u);
    {
        std::lock_guard lock(service.mutex);
        EXPECT_EQ(service.syncs, 2);
    }
    // The lease was bound when the channel broke, so the new connection syncs at the bound
    // epoch without asking the service, with a current token.
    auto second = service.server.wait_connection(1s);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->request().header("authorization"), "Bearer tok-1");
    auto sync = api::ControlSyncRequest::from_json(*api::parse_frame_text(second->texts().at(0)));
    ASSERT_TRUE(sync.has_value());
    EXPECT_EQ(sync->expected_control_epoch, 1u);
    EXPECT_FALSE(sync->input_after_sequence.has_value());

    // The stop is no longer handed to the channel after a failure (its queue was closed): the
    // channel ends when the lease does, and says why.
    { auto guard = link->lock(); guard->revoke("stop-2"); }
    ASSERT_EQ(done.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(state->load(), kControlEnded);
}

}  // namespace
}  // namespace vokari::account::rtc::testing
