// The run's meeting socket against the fake service's meeting socket over TLS: forwarding,
// heartbeats and silence, bad frames, the recovery over a new socket, and the direction
// statuses it hands the engine.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "account_fixture.hpp"
#include "rtc_meeting/meeting_socket.hpp"
#include "rtc_meeting/meeting_socket_opening.hpp"
#include "rtc_meeting/support.hpp"
#include "vokari/api/version.hpp"
#include "vokari/core/log.hpp"
#include "vokari/peers/meeting_socket_peer.hpp"
#include "vokari/providers/runtime.hpp"

namespace vokari::account::rtc::testing {
namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

// The identity behind the leases and resume requests below; its "run-1" is also the run named in
// the path that the socket opening requests.
const api::Identity kMeetingRun{{"run-1", 1}, "rt-1", "client-1"};

// Dereferences the result of to_text unchecked, so a message passed here must be one that can be
// written as JSON text.
std::string server_text(api::Server message) { return *api::to_text(message.to_json()); }

// One meeting socket task against its own fake, driven from the test's thread.
struct Socket {
    // Referenced, not owned: a thread of the fixture runs this context, and the methods below
    // block the test's thread on futures that it completes. Calling them from a handler on that
    // context would wait for itself.
    asio::io_context& io;
    peers::MeetingSocketPeer peer;
    // Becomes ready when the task returns for whatever reason, which is how ended() and the
    // destructor learn that the socket is finished.
    std::future<void> done;
    // This flag, the lease, the token and the cursor are shared pointers because the test changes
    // them from its own thread while the task holds the same objects.
    std::shared_ptr<std::atomic<bool>> closed = std::make_shared<std::atomic<bool>>(false);
    ControlLink link = std::make_shared<PoisonMutex<engine::rtc::ClientLease>>(kMeetingRun, Clock::now());
    // Starts with the same token as the headers of the first open. A test that replaces it can
    // then tell whether a reconnection reads this cell or repeats the old header.
    TokenCell token = std::make_shared<PoisonMutex<std::string>>("tok-1");
    std::shared_ptr<std::atomic<std::uint64_t>> cursor = std::make_shared<std::atomic<std::uint64_t>>(0);
    async::Sender<api::ClientMessage> client_messages;
    async::Receiver<MeetingEvent> events;
    // The connection the task opened first. It stays the old one after a recovery, so a message
    // for the new socket must name its connection in send().
    std::shared_ptr<peers::WsConnection> first;
    std::function<Instant()> now;  // the heartbeats' clock; the real one when empty

    explicit Socket(asio::io_context& context) : io(context) {}
    // The task is a coroutine of this object and reads its members, so it has to end before they
    // are destroyed. Setting `closed` asks it to stop, and the wait gives it up to 10 s, which
    // needs the context's thread to be still running.
    ~Socket() {
        closed->store(true);
        if (done.valid()) done.wait_for(10s);
    }

    // Opens the first socket as the preparation does, writes its resume request and starts the task.
    void start(bool recovery_offered, std::optional<DirectionStatusSink> sink, std::size_t event_capacity) {
        // Has to come before the task is spawned, because the task reads the offer from the answer
        // to its opening handshake.
        peer.offer_recovery(recovery_offered);
        // Room for one client message: a second try_send succeeds only after the task has taken
        // the first.
        auto [client_tx, client_rx] = async::make_bounded<api::ClientMessage>(1);
        client_messages = std::move(client_tx);
        // The capacity is a parameter so that a test can choose how many unread events fit before
        // the queue counts as full.
        auto [event_tx, event_rx] = async::make_bounded<MeetingEvent>(event_capacity);
        events = std::move(event_rx);
        done = asio::co_spawn(io, task(std::move(client_rx), std::move(event_tx), std::move(sink)), asio::use_future);
        // Once the connection and its resume request are seen, the first socket is up and what a
        // test sends next reaches it. The ASSERTs leave only this function; open() still returns
        // the socket, with the failure recorded.
        first = peer.server().wait_connection();
        ASSERT_TRUE(first);
        ASSERT_TRUE(peer.wait_received("resume", 1));
    }

    // Takes the queue ends by value, so they live in the coroutine's own frame after start() has
    // returned.
    Task<void> task(async::Receiver<api::ClientMessage> client_rx, async::Sender<MeetingEvent> event_tx,
                    std::optional<DirectionStatusSink> sink) {
        providers::HeaderList headers{{"Authorization", "Bearer tok-1"}, {"x-vokari-output-buffer", "1"}};
        const std::string url = peer.url();
        auto opened = co_await providers::runtime::connect_websocket(url, headers, kMeetingSocketLimit);
        // Returning here drops the event sender, so a reader of the queue finds it ended instead
        // of waiting for events that cannot come.
        if (!opened) co_return;
        // The first resume carries the identity alone. The cursor is left out, and the recovery
        // cases check that "resume_after" appears only from the second resume on.
        api::ResumeRequest resume;
        resume.identity = kMeetingRun;
        auto text = resume.serialize();
        (void)co_await opened->websocket.write(std::move(*text));
        MeetingSocketInputs in;
        in.socket = std::move(opened->websocket);
        in.url = peer.url();
        in.headers = headers;
        in.identity = kMeetingRun;
        // Taken from the handshake's answer, not from the test's flag, so the offer has to travel
        // over the wire to count.
        in.recovery_enabled = opened->meeting_recovery;
        in.closed = closed;
        in.link = link;
        in.bearer_token = token;
        in.output_cursor = cursor;
        in.status_sink = std::move(sink);
        in.client_messages = std::move(client_rx);
        in.meeting_events = std::move(event_tx);
        // Assigned only when a test supplied a clock; otherwise the default of the inputs stays,
        // rather than being overwritten by an empty function that would throw when called.
        if (now) in.now = now;
        co_await recover_meeting_control(std::move(in));
    }

    // Without `on` the message goes to the first connection, which is the wrong one once the task
    // has moved to a new socket.
    void send(api::Server message, const std::shared_ptr<peers::WsConnection>& on = nullptr) {
        (on ? on : first)->send_text(server_text(std::move(message)));
    }
    // The next item of the meeting event queue; none when it ended or nothing came in time.
    std::optional<MeetingEvent> next_event(std::chrono::milliseconds limit = 15s) {
        // The receive runs on the context's thread while this thread blocks for its result. The
        // first half of the pair says why nothing came; it is dropped here, so an ended queue and
        // a timeout look alike.
        auto got = asio::co_spawn(io, events.receive_for(limit), asio::use_future).get();
        return std::move(got.second);
    }
    // The next forwarded message of this type, skipping others; false when an error or the end came first.
    template <class T>
    bool next_message(std::chrono::milliseconds limit = 15s) {
        // The limit applies to each wait, not to the whole search, so a stream of other messages
        // can make this take longer than `limit`. What it skips is consumed and cannot be read
        // again.
        for (;;) {
            auto event = next_event(limit);
            if (!event || !*event) return false;
            if (std::holds_alternative<T>((*event)->value)) return true;
        }
    }
    // Skips forwarded messages up to the first failure, as it travels; "none" when the queue ended first.
    std::string failure(std::chrono::milliseconds limit = 15s) {
        // Messages passed over on the way are lost to the test, so anything that must be checked
        // before the failure has to be read first.
        for (;;) {
            auto event = next_event(limit);
            if (!event) return "none";
            if (!*event) return meeting_text(event->error());
        }
    }
    // True when the task returned within the limit. With a short limit and an expected false it
    // shows that the socket is still alive.
    bool ended(std::chrono::milliseconds limit = 15s) { return done.wait_for(limit) == std::future_status::ready; }
};

// Runs one context on its own thread for all sockets of a test. Teardown depends on order: the
// sockets go first, while that thread can still finish their tasks, and the context is stopped and
// joined after them.
class MeetingSocketTest : public ::testing::Test {
public:
    MeetingSocketTest() {
        // The fakes present certificates signed by the test authority. Its root has to be
        // installed before a socket is opened, or the TLS handshake would fail its verification.
        providers::runtime::set_builtin_roots(*providers::TlsConfig::from_pem_roots(peers::TestCa::shared().cert_pem()));
        thread = std::thread([this] { io.run(); });
    }
    ~MeetingSocketTest() override {
        // Each Socket waits for its task here, which needs the thread to be still running the
        // context. With io.stop() first, those waits would run to their 10 s limit and the
        // coroutines would outlive the objects they use.
        sockets.clear();
        work.reset();
        io.stop();
        thread.join();
    }

    // The reference stays valid when further sockets are opened, since the vector holds pointers.
    // Sockets opened in a loop stay alive together until the fixture is torn down.
    Socket& open(bool recovery_offered = true, std::optional<DirectionStatusSink> sink = std::nullopt,
                 std::size_t event_capacity = kMeetingEventCapacity, std::function<Instant()> now = {}) {
        sockets.push_back(std::make_unique<Socket>(io));
        // Set before start(), because the task reads the clock when it builds its inputs.
        sockets.back()->now = std::move(now);
        sockets.back()->start(recovery_offered, std::move(sink), event_capacity);
        return *sockets.back();
    }

    // Polls the captured lines until `count` recovery lines were written; false after 15 s.
    bool wait_recovered_lines(std::size_t count) const {
        // Polling is needed because the line is written on the context's thread, with no event in
        // the queue to announce it.
        const auto deadline = Clock::now() + 15s;
        while (recovered_lines().size() < count) {
            if (Clock::now() >= deadline) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // The capture lasts for the whole test, so lines of earlier sockets are included and a test
    // with several must compare against the count it began with.
    std::vector<std::string> recovered_lines() const {
        std::vector<std::string> out;
        for (auto& text : capture.texts(log::Stream::Err))
            if (text.starts_with("VOKARI_RTC_MEETING_CONTROL")) out.push_back(text);
        return out;
    }

    log::Capture capture;
    asio::io_context io;
    // Keeps io.run() from returning while no coroutine is pending, such as before the first socket
    // is opened.
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    std::thread thread;
    std::vector<std::unique_ptr<Socket>> sockets;
};

TEST_F(MeetingSocketTest, ForwardsMessagesAndWritesClientMessagesInOrder) {
    auto& s = open();
    // The fake answers the first resume with "preparing".
    EXPECT_TRUE(s.next_message<api::Server::Preparing>());
    s.send({api::Server::TurnReady{api::Direction::Listen, 2, "stream-1", 40}});
    // Read with next_event rather than next_message, so the turn has to be the very next item
    // after "preparing", with nothing in between.
    auto turn = s.next_event();
    ASSERT_TRUE(turn && *turn);
    EXPECT_EQ(std::get<api::Server::TurnReady>((*turn)->value).stream_id, "stream-1");

    ASSERT_EQ(s.client_messages.try_send(api::ClientMessage{api::ClientMessage::Ready{{api::Direction::Speak}}}),
              async::TrySend::Sent);
    ASSERT_TRUE(s.peer.wait_received("ready", 1));
    EXPECT_EQ(s.peer.received_of_type("ready")[0]["directions"], nlohmann::json::array({"speak"}));
    // The service's "active" in reply is forwarded; the end of the client queue ends nothing.
    s.client_messages.reset();
    EXPECT_TRUE(s.next_message<api::Server::Active>());
    // A task that took the end of the client queue for the end of the meeting would be finished by
    // now.
    EXPECT_FALSE(s.ended(100ms));
}

TEST_F(MeetingSocketTest, TheFirstActiveStartsHeartbeatsAndOverdueTicksComeAtOnce) {
    account::testing::TestClock clock;
    auto& s = open(true, std::nullopt, kMeetingEventCapacity, clock.fn());
    // "preparing" shows that the task is already running on the test clock. Moving the clock
    // before that could shift the start of the tick schedule along with it, and no tick would be
    // overdue.
    ASSERT_TRUE(s.next_message<api::Server::Preparing>());
    // Past the second tick, so two ticks are overdue when heartbeats start.
    clock.advance(1100ms);
    s.send({api::Server::Active{}});
    // Both overdue ticks come while the clock stands still; the next one waits for its period.
    ASSERT_TRUE(s.peer.wait_received("heartbeat", 2));
    // 200 ms of real time pass while the test clock stands still, so a third heartbeat here would
    // mean that the ticks follow the real clock.
    EXPECT_FALSE(s.peer.wait_received("heartbeat", 3, 200ms));
    clock.advance(1000ms);
    ASSERT_TRUE(s.peer.wait_received("heartbeat", 3));
    auto beats = s.peer.received_of_type("heartbeat");
    // Nonces count up from 1 without gaps, also across the overdue ticks written at once: the
    // three beats carry 1, 2 and 3.
    for (std::size_t i = 0; i < beats.size(); ++i) EXPECT_EQ(beats[i]["nonce"], i + 1);
    // A second "active" changes nothing but is forwarded again.
    EXPECT_TRUE(s.next_message<api::Server::Active>());
    s.send({api::Server::Active{}});
    EXPECT_TRUE(s.next_message<api::Server::Active>());
    EXPECT_FALSE(s.ended(100ms));
}

TEST_F(MeetingSocketTest, WithoutRecoveryNoHeartbeatIsWrittenAndOneReceivedIsOutOfScope) {
    auto& s = open(false);
    s.send({api::Server::Active{}});
    // "active" is forwarded as usual, but with recovery not offered it starts no heartbeats, which
    // the empty list at the end confirms.
    ASSERT_TRUE(s.next_message<api::Server::Active>());
    s.send({api::Server::Heartbeat{1}});
    EXPECT_EQ(s.failure(), "RTC_HEARTBEAT_SCOPE");
    EXPECT_TRUE(s.ended());
    EXPECT_TRUE(s.peer.received_of_type("heartbeat").empty());
}

// Acknowledgements: an older nonce is taken, nonce 0 or one above the last written is not.
TEST_F(MeetingSocketTest, HeartbeatAcknowledgementsOutsideWhatWasWrittenEndTheSocket) {
    for (std::uint64_t bad : {std::uint64_t{0}, std::uint64_t{1000}}) {
        SCOPED_TRACE(bad);
        auto& s = open();
        // Turned off before "active" starts the heartbeats, so that the acknowledgements the task
        // sees are the two written by hand below.
        s.peer.acknowledge_heartbeats(false);
        s.send({api::Server::Active{}});
        // With nonces 1 and 2 written, 1 is an older nonce that is still in range, while 1000 is
        // far above what can have been written by then.
        ASSERT_TRUE(s.peer.wait_received("heartbeat", 2));
        s.send({api::Server::Heartbeat{1}});
        s.send({api::Server::Heartbeat{bad}});
        EXPECT_EQ(s.failure(), "RTC_HEARTBEAT_SCOPE");
        EXPECT_TRUE(s.ended());
        // Still one connection: a bad acknowledgement ends the task although recovery was offered.
        EXPECT_EQ(s.peer.server().connection_count(), 1u);
    }
}

// Frames that are no service message end the socket without a recovery, even when offered.
TEST_F(MeetingSocketTest, BadFramesAreNotRecovered) {
    // The opening part has 17 characters and the closing brace is one more, so limit - 18 spaces
    // make the text exactly kMeetingFrameLimit long. Spaces before the brace keep it valid JSON.
    const std::string at_limit = "{\"type\":\"stopped\"" + std::string(kMeetingFrameLimit - 18, ' ') + "}";
    ASSERT_EQ(at_limit.size(), kMeetingFrameLimit);
    struct Case {
        const char* name;
        std::function<void(peers::WsConnection&)> send;
    };
    const std::vector<Case> cases{
        {"binary", [](peers::WsConnection& c) { c.send_binary("\x01\x02"); }},
        {"control-channel type", [](peers::WsConnection& c) { c.send_text(R"({"type":"bound","protocol_version":1})"); }},
        {"not json", [](peers::WsConnection& c) { c.send_text("hello"); }},
        {"one byte over the limit", [&](peers::WsConnection& c) { c.send_text(at_limit + " "); }},
    };
    // Each frame gets a fresh socket, because the one before it has ended. All four give the same
    // code, so the consumer cannot tell them apart.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto& s = open();
        test.send(*s.first);
        EXPECT_EQ(s.failure(), "RTC_CONTROL_FRAME");
        EXPECT_TRUE(s.ended());
        EXPECT_EQ(s.peer.server().connection_count(), 1u);
    }
    // A text of exactly the limit is read.
    auto& s = open();
    // The counterpart of the one-byte-over case: the same text without the extra space is parsed
    // and forwarded, which fixes the limit as inclusive.
    s.first->send_text(at_limit);
    EXPECT_TRUE(s.next_message<api::Server::Stopped>());
}


// How the socket recovers, or why not; the consumer sees nothing of a recovery but the line.
TEST_F(MeetingSocketTest, RecoveryTable) {
    // Close sends a close frame and Drop ends the connection without one. Silence leaves it open
    // but stops the acknowledgements. Refused and Unavailable also close it, then answer the new
    // upgrade with 403 or 503.
    enum class Break { Close, Drop, Silence, Refused, Unavailable };
    struct Case {
        const char* name;
        Break how;
        bool offered = true;
        int refusals = 0;
        std::string refusal_code = "RTC_MEDIA_ALREADY_ATTACHED";
        bool revoke = false;
        // Counts attempts, whether or not they succeed. Two refused resumes followed by an
        // accepted one make 3, and with the first connection the fake has seen 4.
        std::size_t reconnections;  // connections after the first
        bool recovered;
        std::string failure = "none";
    };
    const std::vector<Case> cases{
        {"close frame, resumed", Break::Close, true, 0, "", false, 1, true},
        {"dropped, resumed after two already attached", Break::Drop, true, 2, "RTC_MEDIA_ALREADY_ATTACHED", false, 3, true},
        {"silent, resumed", Break::Silence, true, 0, "", false, 1, true},
        {"already attached three times", Break::Close, true, 3, "RTC_MEDIA_ALREADY_ATTACHED", false, 3, false,
         "RTC_CONTROL_CLOSED"},
        {"other refusal ends at once", Break::Close, true, 1, "RTC_RUN_ENDED", false, 1, false, "RTC_CONTROL_CLOSED"},
        {"silent, other refusal", Break::Silence, true, 1, "RTC_RUN_ENDED", false, 1, false, "RTC_CONTROL_TIMEOUT"},
        {"reconnection refused with 403 is not tried again", Break::Refused, true, 0, "", false, 1, false,
         "RTC_CONTROL_CLOSED"},
        {"reconnection answered 503 is tried again", Break::Unavailable, true, 0, "", false, 3, false,
         "RTC_CONTROL_CLOSED"},
        {"recovery not offered", Break::Close, false, 0, "", false, 0, false, "RTC_CONTROL_CLOSED"},
        {"lease revoked", Break::Close, true, 0, "", true, 0, false, "RTC_CONTROL_CLOSED"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The capture spans all the cases, so a recovery is recognised by one line more than
        // before and a failure by an unchanged count.
        const auto lines_before = recovered_lines().size();
        auto& s = open(test.offered);
        // Takes "preparing" out of the queue, so that the first event after a recovery can be
        // checked exactly.
        ASSERT_TRUE(s.next_message<api::Server::Preparing>());
        // The first resume was already answered when "preparing" came, so these refusals fall on
        // the reconnections alone.
        if (test.refusals > 0) s.peer.refuse_resumes(test.refusals, test.refusal_code);
        // A revoked lease forbids the recovery outright: this case expects no further connection
        // although recovery was offered.
        if (test.revoke) s.link->lock()->revoke("stop-1");
        *s.token->lock() = "tok-2";
        s.cursor->store(7);
        switch (test.how) {
            case Break::Close: s.first->close(1000, "bye"); break;
            case Break::Drop: s.first->drop(); break;
            case Break::Refused:
            case Break::Unavailable:
                // The refusal is set up before the close, since the task may reconnect as soon as
                // it sees the close frame.
                s.peer.server().refuse_upgrades(test.how == Break::Refused ? 403 : 503, "{}");
                s.first->close(1000, "bye");
                break;
            case Break::Silence:
                // Acknowledgements stop before "active" starts the heartbeats, so none of them is
                // answered and the silence is complete.
                s.peer.acknowledge_heartbeats(false);
                s.send({api::Server::Active{}});
                ASSERT_TRUE(s.next_message<api::Server::Active>());
                break;
        }
        std::vector<std::shared_ptr<peers::WsConnection>> later;
        for (std::size_t i = 0; i < test.reconnections; ++i) {
            // Collects the attempts in order, including those whose upgrade was refused, so
            // later[i] is reconnection i + 1.
            later.push_back(s.peer.server().wait_connection());
            ASSERT_TRUE(later.back());
            // Heartbeats have to be acknowledged again on the new socket, or it would fall silent
            // in its turn and be given up as well.
            if (test.how == Break::Silence) s.peer.acknowledge_heartbeats(true);
        }
        if (test.recovered) {
            ASSERT_TRUE(wait_recovered_lines(lines_before + 1));
            // Sent on the newest connection, since the first one is dead. It should be the next
            // thing the consumer sees, so a forwarded "active" from the resume would fail the
            // check below.
            s.send({api::Server::TurnFinished{api::Direction::Speak, 1, 80}}, later.back());
            // The "active" that answered the resume is not forwarded.
            auto next = s.next_event();
            ASSERT_TRUE(next);
            ASSERT_TRUE(*next) << meeting_text(next->error());
            EXPECT_TRUE(std::holds_alternative<api::Server::TurnFinished>((*next)->value));
            EXPECT_EQ(recovered_lines().size(), lines_before + 1);
            EXPECT_EQ(recovered_lines().back(), "VOKARI_RTC_MEETING_CONTROL state=recovered");
        } else {
            // The failure names what broke the first socket, not what stopped the recovery: a
            // silent socket whose resume is refused with RTC_RUN_ENDED still reports
            // RTC_CONTROL_TIMEOUT.
            EXPECT_EQ(s.failure(), test.failure);
            EXPECT_TRUE(s.ended());
            EXPECT_EQ(recovered_lines().size(), lines_before);
        }
        // Checked at the end, so an attempt beyond the expected number is caught too, such as a
        // second try after the 403.
        EXPECT_EQ(s.peer.server().connection_count(), 1 + test.reconnections);
        // Neither the token nor the headers reach a log line.
        for (const auto& line : capture.lines()) {
            EXPECT_EQ(line.text.find("tok-"), std::string::npos) << line.text;
            EXPECT_EQ(line.text.find("authorization"), std::string::npos) << line.text;
        }
        // An upgrade answered with 403 or 503 never becomes a WebSocket, so those attempts carry
        // no resume request and have no frames to examine further down.
        const bool upgraded = test.how != Break::Refused && test.how != Break::Unavailable;
        auto resumes = s.peer.received_of_type("resume");
        ASSERT_EQ(resumes.size(), 1 + (upgraded ? test.reconnections : 0));
        if (!upgraded) continue;
        EXPECT_FALSE(resumes[0].contains("resume_after"));
        // resumes[0] belongs to the first connection, so reconnection i is matched with resumes[i
        // + 1].
        for (std::size_t i = 0; i < later.size(); ++i) {
            EXPECT_EQ(resumes[i + 1]["resume_after"], 7);
            EXPECT_EQ(later[i]->request().header("authorization"), "Bearer tok-2");
            EXPECT_EQ(later[i]->request().header("x-vokari-output-buffer"), "1");
            // A refused attempt is followed by a pause before the next one.
            if (i > 0) EXPECT_GE(later[i]->frames()[0].at - later[i - 1]->frames()[0].at, 600ms);
        }
    }
}

TEST_F(MeetingSocketTest, AClosedMeetingEndsTheTaskWithoutForwardingAnything) {
    auto& s = open();
    ASSERT_TRUE(s.next_message<api::Server::Preparing>());
    // Set from the test's thread without any message; the task has to notice the flag by itself
    // while the socket is idle.
    s.closed->store(true);
    EXPECT_TRUE(s.ended());
    // The queue yields no failure either: closing the meeting is an ordinary end, unlike a lost
    // connection.
    EXPECT_FALSE(s.next_event(1s).has_value());
    // The task held the receiving end of the client queue, so once it has returned a sender is
    // told Closed rather than finding room.
    EXPECT_EQ(s.client_messages.try_send(api::ClientMessage{api::ClientMessage::Heartbeat{1}}), async::TrySend::Closed);
}

// With the queue full an output_buffer report is dropped; any other message ends the task after 1 s.
TEST_F(MeetingSocketTest, AFullEventQueueDropsBufferReportsAndEndsOnOtherMessages) {
    auto& s = open();
    // The fake's "preparing" is queued first, so the turns fill the rest.
    while (s.events.size() == 0) std::this_thread::sleep_for(1ms);
    // Starts at 1 and stops below the capacity, which gives capacity - 1 turns. With the
    // "preparing" already queued they fill the queue exactly.
    for (std::uint64_t turn = 1; turn < kMeetingEventCapacity; ++turn)
        s.send({api::Server::TurnReady{api::Direction::Speak, turn, "stream", 0}});
    // Comes before the turn message on purpose: the task must drop the report and read on, or it
    // would never reach the message that ends it.
    s.send({api::Server::OutputBuffer{api::Direction::Speak, 120}});
    s.send({api::Server::TurnFinished{api::Direction::Speak, 1, 10}});
    EXPECT_TRUE(s.ended());
    std::size_t taken = 0;
    // The queue is read only after the task has ended, because taking an item earlier would make
    // room and let the last message through.
    while (auto event = s.next_event(1s)) {
        ASSERT_TRUE(*event) << meeting_text(event->error());
        EXPECT_FALSE(std::holds_alternative<api::Server::OutputBuffer>((*event)->value));
        ++taken;
    }
    // Exactly the capacity means that neither the report, nor the last turn message, nor a failure
    // found its way in.
    EXPECT_EQ(taken, kMeetingEventCapacity);
}

// The revision orders the statuses of a direction; it is independent of the attempt number inside
// a retrying status.
api::Server::DirectionStatus status_message(api::Direction direction, std::uint64_t revision, api::DirectionStatus status) {
    return {direction, revision, std::move(status)};
}
// Three is the total that the accepted statuses below carry; another total is passed just to see
// it refused.
api::DirectionStatus retrying(std::uint8_t attempt, std::uint8_t total = 3) {
    return {api::DirectionStatus::Retrying{attempt, total}};
}
const api::DirectionStatus kRecovered{api::DirectionStatus::Recovered{}};
const api::DirectionStatus kUnavailable{api::DirectionStatus::Unavailable{}};

// A sink for the speak direction and what reached its engine channel.
struct StatusSinkProbe {
    DirectionStatusSink sink;
    async::Receiver<providers::ProviderEvent> engine;
    // Kept between calls, since apply_direction_status compares each message with the revisions
    // applied before it. From zero, revision 1 is the lowest accepted.
    StatusRevisions revisions{0, 0};

    // Registers a sender for speak alone, which makes a status for listen out of scope. The
    // channel's eight places are enough, as the tests deliver fewer states than that.
    explicit StatusSinkProbe(std::optional<ClientEvents> attempt) {
        auto [tx, rx] = async::make_bounded<providers::ProviderEvent>(8);
        sink.senders.emplace_back(api::Direction::Speak, std::move(tx));
        sink.unavailable = std::make_shared<std::atomic<std::uint8_t>>(0);
        sink.start_attempt = std::move(attempt);
        engine = std::move(rx);
    }
    // Empties the channel without waiting, so it returns what arrived since the last call. It
    // dereferences the state unchecked and therefore expects nothing but DirectionState events.
    std::vector<providers::ProviderEvent::DirectionState> delivered() {
        std::vector<providers::ProviderEvent::DirectionState> out;
        while (auto event = engine.try_receive()) out.push_back(*event->get_if<providers::ProviderEvent::DirectionState>());
        return out;
    }
};

using State = providers::ProviderEvent::DirectionState;

// In the expected states the first number is 0 for retrying, 1 for recovered and 2 for
// unavailable; the other two are attempt and total. Retrying attempt 1 of 3 thus arrives as {0, 1,
// 3}.
TEST(DirectionStatusTest, RevisionsOrderTheStatusesAndUnavailableStays) {
    auto client = account::testing::make_client("https://127.0.0.1:9");
    auto attempt = ClientEvents::begin(client, {"user-1", 1}, api::SessionMode::Meeting, Clock::now());
    StatusSinkProbe probe(attempt);
    const auto speak = api::Direction::Speak;
    struct Step {
        api::Server::DirectionStatus message;
        std::vector<State> delivered;
    };
    // The steps share one probe and build on each other. Revision 2 blocks a second 2 and a late
    // 1, while 3 and 4 pass. After the unavailable at 4, the newer revisions 5 and 6 are held back
    // as well, though 7 repeats the loss.
    const std::vector<Step> steps{
        {status_message(speak, 2, retrying(1)), {{0, 1, 3}}},
        {status_message(speak, 2, retrying(2)), {}},  // the same revision again
        {status_message(speak, 1, kRecovered), {}},   // an older one
        {status_message(speak, 3, kRecovered), {{1, 0, 0}}},
        {status_message(speak, 4, kUnavailable), {{2, 0, 0}}},
        {status_message(speak, 5, kRecovered), {}},     // gone for good
        {status_message(speak, 6, retrying(1)), {}},
        {status_message(speak, 7, kUnavailable), {{2, 0, 0}}},  // applied again
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        // A status that is skipped as outdated is no error: the call still returns nothing, and
        // only the empty delivery shows that it was passed over.
        EXPECT_EQ(apply_direction_status(probe.sink, steps[i].message, probe.revisions), std::nullopt);
        EXPECT_EQ(probe.delivered(), steps[i].delivered);
    }
    // The loss is also kept in the shared flag, where the later "recovered" and "retrying" did not
    // clear it.
    EXPECT_EQ(probe.sink.unavailable->load(), 1);
    EXPECT_TRUE(attempt.has_recorded(ClientEventKind::ConnectionInterrupted, api::Direction::Speak));
    EXPECT_TRUE(attempt.has_recorded(ClientEventKind::ConnectionRecovered, api::Direction::Speak));
}

TEST(DirectionStatusTest, StatusesOutOfScopeAreRefused) {
    StatusSinkProbe probe(std::nullopt);
    // In order: attempt 0, a total of 5, an attempt above its total, revision 0, and a direction
    // the sink has no sender for.
    const std::vector<api::Server::DirectionStatus> refused{
        status_message(api::Direction::Speak, 1, retrying(0)),
        status_message(api::Direction::Speak, 1, retrying(1, 5)),
        status_message(api::Direction::Speak, 1, retrying(4, 3)),
        status_message(api::Direction::Speak, 0, kRecovered),
        status_message(api::Direction::Listen, 1, kRecovered),
    };
    for (const auto& message : refused)
        EXPECT_EQ(apply_direction_status(probe.sink, message, probe.revisions), Error(ErrorCode::RtcStatusScope));
    // A refusal delivers nothing and leaves the revisions untouched. The accepted status that
    // follows relies on this, as it reuses revision 1, which three refused messages carried.
    EXPECT_TRUE(probe.delivered().empty());
    // Without a start attempt a status still reaches the engine.
    EXPECT_EQ(apply_direction_status(probe.sink, status_message(api::Direction::Speak, 1, retrying(3)), probe.revisions),
              std::nullopt);
    // Attempt 3 of 3 is accepted, so the last permitted attempt is within range while 4 of 3 is
    // not.
    EXPECT_EQ(probe.delivered(), (std::vector<State>{{0, 3, 3}}));
}

TEST_F(MeetingSocketTest, DirectionStatusesOnTheSocketAreAppliedNotForwarded) {
    StatusSinkProbe probe(std::nullopt);
    // The task gets a copy of the sink, whose sender leads to the same channel, so the probe sees
    // what the task applies.
    auto& s = open(true, probe.sink);
    s.send({status_message(api::Direction::Speak, 1, retrying(1))});
    // Serves as a marker: messages are handled in order, so once "stopped" has been forwarded the
    // status before it has been applied and can be read without waiting.
    s.send({api::Server::Stopped{}});
    EXPECT_TRUE(s.next_message<api::Server::Stopped>());
    EXPECT_EQ(probe.delivered(), (std::vector<State>{{0, 1, 3}}));
    // The revision is new, so it is attempt 0 that gets this status refused. On the socket such a
    // refusal ends the task instead of merely returning an error.
    s.send({status_message(api::Direction::Speak, 2, retrying(0))});
    EXPECT_EQ(s.failure(), "RTC_STATUS_SCOPE");
    EXPECT_TRUE(s.ended());

    // Opened without a sink: even a well-formed status is then an error, with a code of its own.
    auto& unnegotiated = open();
    unnegotiated.send({status_message(api::Direction::Speak, 1, kRecovered)});
    EXPECT_EQ(unnegotiated.failure(), "RTC_STATUS_UNNEGOTIATED");
}

TEST_F(MeetingSocketTest, AnUnavailableDirectionIsAnnouncedToItsEngineChannel) {
    for (auto [direction, text] : {std::pair{api::Direction::Speak, "RTC_SPEAK_UNAVAILABLE"},
                                   std::pair{api::Direction::Listen, "RTC_LISTEN_UNAVAILABLE"}}) {
        auto [tx, rx] = async::make_bounded<providers::ProviderEvent>(1);
        // The sender is moved in, leaving no copy here, and get() waits until the notice is done.
        // The event can therefore be read at once, and the end of the channel checked after it.
        asio::co_spawn(io, notify_direction_unavailable(std::move(tx), direction), asio::use_future).get();
        auto event = rx.try_receive();
        ASSERT_TRUE(event);
        EXPECT_EQ(event->get_if<providers::ProviderEvent::Error>()->text, text);
        // The notice's sender was the last one: the channel has ended.
        std::optional<providers::ProviderEvent> none;
        EXPECT_EQ(rx.poll(none), async::Poll::Closed);
    }
}


// The preparation's open of the socket: address, headers, the first resume and the task.
TEST_F(MeetingSocketTest, ThePreparationOpensTheSocketResumesAndSendsReady) {
    // The request is the same in both rounds, including the header that asks for recovery; only
    // the fake's answer differs, and recovery_enabled has to follow it.
    for (bool offered : {true, false}) {
        SCOPED_TRACE(offered);
        peers::MeetingSocketPeer peer;
        peer.offer_recovery(offered);
        auto closed = std::make_shared<std::atomic<bool>>(false);
        ControlLink link = std::make_shared<PoisonMutex<engine::rtc::ClientLease>>(kMeetingRun, Clock::now());
        // Only the base address is given. The path checked below, with the run's id in it, is
        // built by the opening itself.
        const auto node = *parse_url("https://127.0.0.1:" + std::to_string(peer.server().port()));
        MeetingSocketOpening opening{node, kMeetingRun, "tok-3", Clock::now() + 15s, closed, link, std::nullopt};
        auto opened = asio::co_spawn(io, open_meeting_socket(std::move(opening)), asio::use_future).get();
        ASSERT_TRUE(opened) << meeting_text(opened.error());
        EXPECT_EQ(opened->recovery_enabled, offered);
        auto connection = peer.server().wait_connection();
        ASSERT_TRUE(connection);
        const auto request = connection->request();
        EXPECT_EQ(request.target, "/v1/rtc/runs/run-1/meeting");
        std::vector<std::pair<std::string, std::string>> expected{{"authorization", "Bearer tok-3"},
                                                                  {"x-vokari-meeting-recovery", "1"},
                                                                  {"x-vokari-direction-status", "1"},
                                                                  {"x-vokari-output-buffer", "1"}};
        // The version headers come last here, and the comparison below is ordered, so they have to
        // follow the meeting headers in the request too.
        for (auto& header : api::client_version_headers()) expected.push_back(header);
        std::vector<std::pair<std::string, std::string>> sent;
        // Keeps the wanted headers in the order they were sent and leaves out others, such as
        // those of the WebSocket handshake. A wanted header sent twice would appear twice and fail
        // the comparison.
        for (const auto& [name, value] : request.headers)
            for (const auto& wanted : expected)
                if (name == wanted.first) sent.emplace_back(name, value);
        EXPECT_EQ(sent, expected);
        ASSERT_TRUE(peer.wait_received("resume", 1));
        EXPECT_FALSE(peer.received_of_type("resume")[0].contains("resume_after"));

        // The directions reach the service in the order given, listen before speak.
        auto ready = asio::co_spawn(io, send_ready(opened->client_messages, {api::Direction::Listen, api::Direction::Speak}), asio::use_future);
        EXPECT_TRUE(ready.get());
        ASSERT_TRUE(peer.wait_received("ready", 1));
        EXPECT_EQ(peer.received_of_type("ready")[0]["directions"], nlohmann::json::array({"listen", "speak"}));
        bool active = false;
        // Other messages, such as the "preparing" that answers the resume, may come before
        // "active". They are skipped, but a failure or the end of the queue stops the test.
        while (!active) {
            auto event = asio::co_spawn(io, opened->meeting_events.receive_for(15s), asio::use_future).get();
            ASSERT_EQ(event.first, async::Poll::Item);
            ASSERT_TRUE(*event.second);
            active = std::holds_alternative<api::Server::Active>((*event.second)->value);
        }
        // Once the task has ended, "ready" cannot be queued.
        closed->store(true);
        // Reads the queue until it ends, which tells that the task has let go of it. Without this
        // wait, the send below could still find the client queue open.
        while (asio::co_spawn(io, opened->meeting_events.receive_for(15s), asio::use_future).get().first == async::Poll::Item) {
        }
        auto late = asio::co_spawn(io, send_ready(opened->client_messages, {api::Direction::Speak}), asio::use_future).get();
        // The refused send carries the same code as a lost connection, so a caller of send_ready
        // needs no separate case for a task that has already ended.
        ASSERT_FALSE(late);
        EXPECT_EQ(late.error().code, ErrorCode::RtcControlClosed);
        EXPECT_EQ(meeting_text(late.error()), "RTC_CONTROL_CLOSED");
    }
}

// A refusal for good is told by the status the service answered the upgrade with, never by the
// words of the failure: a text that reads like a refusal without one is tried again.
TEST(MeetingSocketRefusal, TheStatusTellsARefusalForGood) {
    using providers::ProviderError;
    struct Case {
        ProviderError error;
        bool definite;
    };
    // The texts mislead on purpose: "connection reset" with status 400 is final, while "404 Not
    // Found" with status 503 is not. 408 and 429 are the 4xx statuses here that still allow
    // another try.
    const Case cases[] = {
        {ProviderError::network("HTTP error: 403 Forbidden").refused_with(403), true},
        {ProviderError::network("connection reset").refused_with(400), true},
        {ProviderError::network("HTTP error: 403 Forbidden"), false},
        {ProviderError::network("HTTP error: 408 Request Timeout").refused_with(408), false},
        {ProviderError::network("HTTP error: 429 Too Many Requests").refused_with(429), false},
        {ProviderError::network("HTTP error: 404 Not Found").refused_with(503), false},
        {ProviderError::network("HTTP error: 500").refused_with(500), false},
    };
    for (const auto& c : cases) EXPECT_EQ(definite_refusal(c.error), c.definite) << c.error.message << " " << c.error.refused_status;
}

}  // namespace
}  // namespace vokari::account::rtc::testing
