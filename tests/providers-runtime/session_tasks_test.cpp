#include <gtest/gtest.h>

#include "net_fixture.hpp"
#include "vokari/peers/ws_server.hpp"

namespace vokari::providers {
namespace {

using namespace std::chrono_literals;
using peers::WsConnection;
using peers::WsServer;
using Clock = std::chrono::steady_clock;

// "pcm:<bytes>:<first byte>", or `pad` copies of it when set, to fill the socket quickly.
runtime::AudioMessageBuilder builder(std::size_t pad = 0) {
    return [pad](std::span<const std::uint8_t> chunk) {
        std::string m = "pcm:" + std::to_string(chunk.size()) + ":" + std::to_string(chunk.empty() ? 0 : chunk[0]);
        return pad ? m + std::string(pad, 'x') : m;
    };
}

// A tiny service language: "caption:T", "audio:B", "usage", "finish", "error:T", anything else ignored.
ServerMessage parse(std::string_view text) {
    auto rest = [&](std::string_view p) { return std::string(text.substr(p.size())); };
    if (text.rfind("caption:", 0) == 0) return ServerMessage::Transcript{rest("caption:"), true, TranscriptStage::Final};
    if (text.rfind("audio:", 0) == 0) {
        auto b = rest("audio:");
        return ServerMessage::Audio{std::vector<std::uint8_t>(b.begin(), b.end())};
    }
    if (text == "usage") {
        TokenUsage u;
        u.total_tokens = 5.0;
        return ServerMessage::Usage{u, "r1", true};
    }
    if (text == "finish") return ServerMessage::Finished{};
    if (text.rfind("error:", 0) == 0) return ServerMessage::Error{rest("error:")};
    return ServerMessage::Ignore{};
}

WsServer::Options small_buffer() {
    WsServer::Options o;
    o.receive_buffer = 4096;
    return o;
}

// Each test runs on the two-thread runtime and on the serial one.
class SessionTasks : public test::NetTest, public ::testing::WithParamInterface<bool> {
protected:
    struct Live {
        std::shared_ptr<WsConnection> peer;
        ClosedFlag flag;
    };

    // Connects, starts the tasks and attaches the writer, as an adapter does after its set-up.
    Live start(WsServer& server, std::string close_message, runtime::AudioMessageBuilder audio = builder(),
               runtime::ReaderContext ctx = {}) {
        auto up = run(runtime::connect_with_stage_timing(server.url("/"), {}, std::nullopt, std::nullopt, {}, seams));
        if (!up) throw std::runtime_error(up.error().to_string());
        Live live{server.wait_connection(), ProviderSession::new_connection_flag()};
        auto tx = runtime::spawn_session_tasks(std::move(up->websocket), events_tx, live.flag, std::move(close_message),
                                               std::move(audio), parse, std::move(ctx));
        session->attach_writer(std::move(tx));
        return live;
    }
    std::optional<ProviderEvent> next_event() {
        return run(events_rx.receive());
    }
    // After the test's own sender is dropped, the channel ends once both tasks have ended.
    void drop_own_sender() { events_tx.reset(); }

    std::shared_ptr<ProviderSession> session = ProviderSession::create();
    EventSender events_tx;
    EventReceiver events_rx;

    void SetUp() override {
        serial = GetParam();
        test::NetTest::SetUp();
        std::tie(events_tx, events_rx) = make_event_channel();
    }
};

std::vector<std::string> data_frames(const WsConnection& c) { return c.texts(); }

TEST_P(SessionTasks, WriterPacesAudioAndSilence) {
    WsServer server;
    auto live = start(server, R"({"type":"session.finish"})");
    // No input: one silence chunk per 100 ms interval.
    ASSERT_TRUE(live.peer->wait_frames(3));
    auto f = live.peer->frames();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f[static_cast<std::size_t>(i)].data, "pcm:3200:0");
    EXPECT_GE(f[2].at - f[1].at, 70ms);

    std::size_t before = live.peer->frames().size();
    ASSERT_TRUE(session->send_pcm(make_pcm(std::vector<std::uint8_t>(7000, 1))));
    ASSERT_TRUE(live.peer->wait_frames(before + 3));
    f = live.peer->frames();
    // Two audio chunks, then the first quiet interval sends nothing and the second sends silence.
    std::size_t first_audio = 0;
    for (std::size_t i = before; i < f.size(); ++i)
        if (f[i].data == "pcm:3200:1") {
            first_audio = i;
            break;
        }
    ASSERT_NE(first_audio, 0u);
    EXPECT_EQ(f[first_audio + 1].data, "pcm:3200:1");
    EXPECT_EQ(f[first_audio + 2].data, "pcm:3200:0");
    EXPECT_GE(f[first_audio + 2].at - f[first_audio + 1].at, 150ms);

    auto closed_at = Clock::now();
    session->close();
    ASSERT_TRUE(live.peer->wait_ended());
    auto texts = data_frames(*live.peer);
    EXPECT_EQ(texts.back(), R"({"type":"session.finish"})");
    EXPECT_LT(live.peer->frames().back().at - closed_at, 1s);  // one flush tick, with room for a loaded machine
}

TEST_P(SessionTasks, OpenAiPacingAndEmptyCloseMessage) {
    WsServer server;
    auto live = start(server, R"({"type":"session.close"})");
    ASSERT_TRUE(live.peer->wait_frames(2));
    auto f = live.peer->frames();
    EXPECT_EQ(f[0].data, "pcm:9600:0");
    EXPECT_GE(f[1].at - f[0].at, 170ms);
    session->close();
    ASSERT_TRUE(live.peer->wait_ended());
    EXPECT_EQ(data_frames(*live.peer).back(), R"({"type":"session.close"})");

    WsServer gemini;
    auto g = start(gemini, "");
    ASSERT_TRUE(g.peer->wait_frames(1));
    session->close();
    ASSERT_TRUE(g.peer->wait_ended());
    for (const auto& t : data_frames(*g.peer)) EXPECT_EQ(t.rfind("pcm:3200:", 0), 0u) << t;
}

TEST_P(SessionTasks, StalledWriterTimesOutOnce) {
    WsServer server(small_buffer());
    auto live = start(server, R"({"type":"session.finish"})", builder(16384));
    live.peer->stop_reading();
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(session->send_pcm(make_pcm(std::vector<std::uint8_t>(32000, 2))));
    drop_own_sender();

    auto ev = next_event();
    ASSERT_TRUE(ev);
    ASSERT_TRUE(ev->is<ProviderEvent::Error>());
    EXPECT_EQ(ev->get_if<ProviderEvent::Error>()->text, "provider write timed out");
    auto r = session->send_pcm(make_pcm({0, 0}));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), "provider session already closed");
    // Nothing more: the reader drains and ends without a word.
    EXPECT_FALSE(next_event());

    live.peer->resume_reading();
    ASSERT_TRUE(live.peer->wait_ended());
    for (const auto& t : data_frames(*live.peer)) EXPECT_EQ(t.find("session.finish"), std::string::npos);
}

TEST_P(SessionTasks, ClosingDuringAStalledWriteIsQuiet) {
    WsServer server(small_buffer());
    auto live = start(server, R"({"type":"session.finish"})", builder(16384));
    live.peer->stop_reading();
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(session->send_pcm(make_pcm(std::vector<std::uint8_t>(32000, 2))));
    drop_own_sender();
    // Wait until the writer is stuck: the channel stops draining.
    auto deadline = Clock::now() + 10s;
    while (session->send_pcm(make_pcm(std::vector<std::uint8_t>(32000, 2)))) {
        ASSERT_LT(Clock::now(), deadline);
        std::this_thread::yield();
    }
    session->close();
    EXPECT_FALSE(next_event());
}

TEST_P(SessionTasks, ReaderTurnsMessagesIntoEvents) {
    WsServer server;
    auto live = start(server, "");
    drop_own_sender();
    live.peer->send_text("caption:hello");
    live.peer->send_binary("audio:ab\xFF");
    live.peer->send_text("noise");
    live.peer->send_text("usage");
    live.peer->send_text("finish");
    live.peer->send_text("caption:after the end");

    auto e = next_event();
    ASSERT_TRUE(e && e->is<ProviderEvent::Transcript>());
    EXPECT_EQ(*e->get_if<ProviderEvent::Transcript>(), (ProviderEvent::Transcript{"hello", true, TranscriptStage::Final}));
    e = next_event();
    ASSERT_TRUE(e && e->is<ProviderEvent::Audio>());
    auto audio = *e->get_if<ProviderEvent::Audio>();
    EXPECT_EQ(audio.sample_rate, 24000u);
    EXPECT_EQ(audio.channels, 1u);
    EXPECT_EQ(std::string(audio.pcm->begin(), audio.pcm->end()), "ab\xEF\xBF\xBD");
    e = next_event();
    ASSERT_TRUE(e && e->is<ProviderEvent::Usage>());
    EXPECT_EQ(e->get_if<ProviderEvent::Usage>()->response_id, "r1");
    e = next_event();
    ASSERT_TRUE(e && e->is<ProviderEvent::Closed>());
    // The writer goes on until the session is closed; then the channel ends.
    session->close();
    EXPECT_FALSE(next_event());
}

TEST_P(SessionTasks, CloseFramesAndErrors) {
    WsServer server;
    runtime::ReaderContext ctx;
    ctx.credential = "sk-SECRET";
    auto live = start(server, "", builder(), ctx);
    live.peer->send_text("error:bad key sk-SECRET, again sk-SECRET");
    auto e = next_event();
    ASSERT_TRUE(e && e->is<ProviderEvent::Error>());
    EXPECT_EQ(e->get_if<ProviderEvent::Error>()->text, "bad key <redacted>, again <redacted>");
    session->close();

    auto second = start(server, "");
    second.peer->close(4001, "NODE_LEASE_EXPIRED");
    e = next_event();
    ASSERT_TRUE(e && e->is<ProviderEvent::Error>());
    EXPECT_EQ(e->get_if<ProviderEvent::Error>()->text, "翻译节点已停止服务，请重新开始翻译");
    session->close();

    // A close frame after the session was closed is no news.
    auto third = start(server, "");
    drop_own_sender();
    session->close();
    third.peer->close(1000);
    EXPECT_FALSE(next_event());
}

// A text frame that is not UTF-8 breaks the WebSocket protocol: the reader says the service sent
// what could not be read, in the client's words, and the link is gone, not a poor network.
TEST_P(SessionTasks, AFrameThatBreaksTheProtocolIsUnreadableData) {
    for (const bool tls : {false, true}) {
        WsServer::Options options;
        options.tls = tls;
        WsServer server(options);
        auto live = start(server, "");
        live.peer->send_text("caption:\xff\xfe\xfd");
        auto e = next_event();
        ASSERT_TRUE(e && e->is<ProviderEvent::Error>()) << (tls ? "wss" : "ws");
        const auto& failure = *e->get_if<ProviderEvent::Error>();
        EXPECT_EQ(failure.code, ErrorCode::ServiceDataUnreadable) << (tls ? "wss" : "ws") << ": " << failure.text;
        EXPECT_TRUE(failure.link_broken);
        // Plain, the client's own words for the violation; over TLS, where the teardown that
        // follows takes its place, the violation's kind.
        EXPECT_EQ(failure.text, tls ? "A WebSocket protocol violation occurred" : "The WebSocket frame payload was not valid utf8");
        EXPECT_EQ(event_failure(failure).coded_text(), "SERVICE_DATA_UNREADABLE: " + failure.text);
        session->close();
    }
}

// A relay that sends its close frame and drops the connection at once, without waiting for the
// reply: the reason is what the reader reports, every time, over ws and wss.
TEST_P(SessionTasks, CloseFrameFollowedByAnAbruptEndKeepsItsReason) {
    for (bool tls : {false, true}) {
        WsServer::Options options;
        options.tls = tls;
        WsServer server(options);
        for (int round = 0; round < 25; ++round) {
            auto live = start(server, "");
            live.peer->close_and_drop(1011, "INSUFFICIENT_BALANCE");
            std::optional<ProviderEvent> e;
            // The writer may notice the lost socket too; the reader's event is the one looked at.
            do {
                e = next_event();
            } while (e && e->is<ProviderEvent::Error>() &&
                     e->get_if<ProviderEvent::Error>()->code == ErrorCode::ProviderWriteFailed);
            ASSERT_TRUE(e && e->is<ProviderEvent::Error>()) << (tls ? "wss" : "ws") << " round " << round;
            EXPECT_EQ(e->get_if<ProviderEvent::Error>()->text, "余额不足，翻译已停止，请充值后重试")
                << (tls ? "wss" : "ws") << " round " << round;
            session->close();
        }
    }
}

TEST_P(SessionTasks, ReaderDrainsAfterClose) {
    WsServer server;
    auto live = start(server, "");
    drop_own_sender();
    session->close();
    live.peer->send_text("caption:late");
    auto e = next_event();
    ASSERT_TRUE(e && e->is<ProviderEvent::Transcript>());
    // The reader keeps delivering long enough for a final usage report, then ends on its own
    // although the peer never closes.
    auto closed_at = Clock::now();
    EXPECT_FALSE(next_event());
    EXPECT_LT(Clock::now() - closed_at, 10s);
}

TEST_P(SessionTasks, ReconnectNeverRevivesTheOldConnection) {
    WsServer server;
    auto first = start(server, R"({"type":"session.finish"})");
    ASSERT_TRUE(first.peer->wait_frames(1));
    session->close();
    auto second = start(server, R"({"type":"session.finish"})");
    // The old tasks end although the new attach opened the handle again.
    ASSERT_TRUE(first.peer->wait_ended());
    EXPECT_EQ(data_frames(*first.peer).back(), R"({"type":"session.finish"})");
    EXPECT_FALSE(second.peer->ended());
    ASSERT_TRUE(session->send_pcm(make_pcm(std::vector<std::uint8_t>(3200, 7))));
    auto deadline = Clock::now() + 10s;
    bool seen = false;
    while (!seen && Clock::now() < deadline) {
        second.peer->wait_frames(second.peer->frames().size() + 1, 1s);
        for (const auto& t : data_frames(*second.peer)) seen = seen || t == "pcm:3200:7";
    }
    EXPECT_TRUE(seen);
    session->close();
}

INSTANTIATE_TEST_SUITE_P(Runtimes, SessionTasks, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Serial" : "TwoThreads"; });

}  // namespace
}  // namespace vokari::providers
