// The fake RTC service's gateway and node against the real bridge, the simulated SDK and the media
// hub: a slot joined on the client's side hears the gateway's translation, and a meeting the node
// creates has its channels taken by the gateway until the run stops.
#include <gtest/gtest.h>

#ifdef VOKARI_RTC_MEDIA_TESTS

#include <future>
#include <mutex>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/use_future.hpp>

#include "../rtc-desktop/rtc_fixture.hpp"
#include "rtc_meeting/control_opening.hpp"
#include "rtc_meeting/create_meeting.hpp"
#include "rtc_meeting/meeting_socket_opening.hpp"
#include "meeting_fixture.hpp"
#include "vokari/providers/runtime.hpp"
#include "vokari/api/server_message.hpp"
#include "vokari/peers/rtc_node_peer.hpp"
#include "vokari/peers/tone_meter.hpp"

namespace vokari::account::rtc::testing {
namespace {

using namespace std::chrono_literals;
using rtc_test::eventually;

constexpr std::uint32_t kClientUid = 1001;
constexpr std::uint32_t kGatewayUid = 2001;
constexpr std::size_t kTurnBlocks = 5;
constexpr int kVoiceMs = 300;  // 30 blocks: fewer than a slot's queue holds

// Two turns of captions. A turn takes five heard blocks, 50 ms of the user's audio, and is
// answered with 300 / 10 = 30 blocks of voice.
peers::GatewayScript short_script() {
    peers::GatewayScript script;
    script.captions = {{"你好", "Hello"}, {"再见", "Goodbye"}};
    script.blocks_before_turn = kTurnBlocks;
    script.voice_ms = kVoiceMs;
    return script;
}

// The captions a sink received, read back as the client reads them.
struct Captions {
    std::mutex mutex;
    std::vector<api::Server::Control> seen;
    peers::RtcGateway::MessageSink sink() {
        // The sink keeps a pointer to this object, which must stay alive as long as a gateway may
        // still call it. A failed assertion leaves only the callback: the text is not recorded,
        // and the test goes on until a later check stops it.
        return [this](std::string text) {
            auto message = api::Server::deserialize(text);
            ASSERT_TRUE(message.has_value()) << text;
            auto* control = std::get_if<api::Server::Control>(&message->value);
            ASSERT_NE(control, nullptr) << text;
            std::lock_guard lock(mutex);
            seen.push_back(*control);
        };
    }
    std::vector<std::string> texts() {
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        // Takes every recorded event to be a caption: std::get throws on any other kind.
        for (const auto& c : seen) out.push_back(std::get<api::OutputControl::Caption>(c.event.value).caption.text);
        return out;
    }
};

class GatewayTest : public ::testing::Test {
protected:
    // Done here and not in a constructor because ASSERT macros need a function returning void, and
    // a fatal failure in SetUp keeps the test body from running.
    void SetUp() override {
        auto started = world_.start_owner();
        ASSERT_TRUE(started.has_value()) << started.error().to_string();
        owner_.emplace(std::move(*started));
    }

    void send_silence(std::size_t blocks) {
        for (std::size_t i = 0; i < blocks; ++i) {
            // 160 samples at 16 kHz are 10 ms, the step of the timestamps. `stamp_` lives on
            // between calls, so the stream never jumps back: ten blocks take 1000 to 1090, and the
            // next call starts at 1100.
            auto sent = rtc_test::run(rtc_desktop::send_block(*owner_, 0, std::vector<std::int16_t>(160, 0), 16000,
                                                              std::int64_t(1000 + 10 * stamp_++)));
            ASSERT_TRUE(sent && *sent);
        }
    }

    // Every block the client's slot received until `count` arrived.
    std::vector<VokariRtcBlock> receive(std::size_t count) {
        // Takes at most one block per poll and stops at `count`, leaving later blocks for the next
        // call. The result of the wait is ignored, so the list can be short and callers must check
        // its size.
        std::vector<VokariRtcBlock> blocks;
        eventually([&] {
            auto block = rtc_test::run(rtc_desktop::receive(*owner_, 0));
            if (block && *block) blocks.push_back(**block);
            return blocks.size() >= count;
        });
        return blocks;
    }

    // Declared before `owner_`, so the owner, which was started from this world, is destroyed
    // first.
    rtc_test::SimWorld world_;
    std::optional<rtc_desktop::RtcOwner> owner_;
    std::int64_t stamp_ = 0;
};

// The gateway's count of sent blocks is cumulative and carries the test: 30 after the first turn,
// 31 with the injected block, 58 after a second turn that loses three.
TEST_F(GatewayTest, AnswersEachTurnWithItsCaptionsAndAVoiceTheClientsSlotHears) {
    peers::RtcGateway gateway(world_.hub().address(), short_script());
    Captions captions;
    ASSERT_TRUE(gateway.join("run-1", 0, "run-1-speak", kGatewayUid, "gateway-token", captions.sink()));
    auto slot = rtc_test::run(rtc_desktop::join_slot(*owner_, 0, "run-1-speak", "client-token", kClientUid, kGatewayUid));
    ASSERT_TRUE(slot.has_value());
    // A join that succeeded does not yet show that the slot is up, so its status is polled before
    // any audio is sent.
    ASSERT_TRUE(eventually([&] {
        auto up = rtc_test::run(rtc_desktop::status(*owner_, 0));
        return up && *up;
    }));

    // Before the meeting is active the gateway hears but does not answer.
    send_silence(kTurnBlocks * 2);
    // Waiting until all ten blocks are heard gives the zero below its meaning; without it, zero
    // turns could just mean that the audio had not arrived.
    ASSERT_TRUE(gateway.wait_heard("run-1", 0, kTurnBlocks * 2));
    EXPECT_EQ(gateway.turns("run-1", 0), 0u);
    for (const auto& heard : gateway.heard("run-1", 0)) {
        EXPECT_EQ(heard.uid, kClientUid);
        EXPECT_TRUE(heard.silent);
    }

    // The ten blocks heard so far do not count towards a turn: five more give exactly one, which
    // is checked further down.
    gateway.activate("run-1");
    send_silence(kTurnBlocks);
    const std::size_t voice_blocks = kVoiceMs / 10;
    ASSERT_TRUE(gateway.wait_sent("run-1", 0, voice_blocks));
    // Read without a wait of its own, so the captions must have been delivered by the time the
    // turn's thirty voice blocks are sent.
    EXPECT_EQ(captions.texts(), (std::vector<std::string>{"你好", "Hello"}));
    {
        // The sink may be called from another thread, hence the lock. texts() takes the same
        // mutex, which is not recursive, so it must not be called inside this scope.
        std::lock_guard lock(captions.mutex);
        const auto& source = std::get<api::OutputControl::Caption>(captions.seen[0].event.value).caption;
        const auto& translation = std::get<api::OutputControl::Caption>(captions.seen[1].event.value).caption;
        EXPECT_EQ(captions.seen[0].direction, api::Direction::Speak);
        EXPECT_EQ(source.side, api::CaptionSide::Source);
        EXPECT_EQ(translation.side, api::CaptionSide::Translation);
        EXPECT_EQ(translation.phase, api::CaptionPhase::Final);
        EXPECT_EQ(source.turn, 1u);
    }

    // The translated voice: 48 kHz mono blocks of the tone, from the gateway, 10 ms apart.
    auto blocks = receive(voice_blocks);
    ASSERT_EQ(blocks.size(), voice_blocks);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].uid, kGatewayUid);
        EXPECT_EQ(blocks[i].sample_rate, 48000u);
        EXPECT_EQ(blocks[i].channels, 1u);
        EXPECT_EQ(blocks[i].frames, 480u);
        // A block holds 10 ms, only 4.4 cycles of 440 Hz, so the check asks for more than half of
        // the signal and not for a pure tone.
        EXPECT_GT(peers::read_tone(blocks[i].pcm, 480, 440, 48000).share, 0.5) << i;
        if (i > 0) {
            EXPECT_EQ(blocks[i].timestamp_ms, blocks[i - 1].timestamp_ms + 10);
        }
    }
    EXPECT_EQ(gateway.turns("run-1", 0), 1u) << "the next turn waits for more of the user's blocks";

    // Scripted loss and an injected block: the second turn arrives three blocks short, the
    // injected block first.
    gateway.drop_blocks("run-1", 0, 3);
    std::vector<std::int16_t> marker(480, 1234);
    gateway.inject_block("run-1", 0, marker);
    ASSERT_TRUE(gateway.wait_sent("run-1", 0, voice_blocks + 1));
    // Taken out before the next turn is triggered, so that the marker is the only block waiting
    // and the voice can be counted from zero afterwards.
    auto injected = receive(1);
    ASSERT_EQ(injected.size(), 1u);
    EXPECT_EQ(injected[0].pcm[0], 1234);
    send_silence(kTurnBlocks);
    // 2 * 30 + 1 - 3 = 58: a dropped block is not counted as sent.
    ASSERT_TRUE(gateway.wait_sent("run-1", 0, 2 * voice_blocks + 1 - 3));
    // receive() stops at 27 even if more blocks were queued, so this proves only that 27 arrive.
    // The check of blocks_sent below rules out a larger number.
    EXPECT_EQ(receive(voice_blocks - 3).size(), voice_blocks - 3);
    EXPECT_EQ(captions.texts().back(), "Goodbye");
    EXPECT_EQ(gateway.blocks_sent("run-1", 0), 2 * voice_blocks + 1 - 3);

    gateway.leave("run-1");
    // The one member left is the client's own slot, which is still joined.
    EXPECT_TRUE(eventually([&] { return world_.hub().members("run-1-speak") == 1; }));
    EXPECT_EQ(gateway.turns("run-1", 0), 2u) << "a run's counts outlast it";
}

// The local services' gateway answers each direction in its own languages: the direction that
// hears English gets the English text as its source; the others keep the script's order.
TEST_F(GatewayTest, ADirectionAnswersInTheLanguagesItHears) {
    struct Case {
        const char* source_language;
        bool in_direction_languages;
        std::vector<std::string> texts;
    };
    // The first two cases differ only in the language and the last differs from the first only in
    // the flag, which shows that English is put first only when both ask for it.
    for (const auto& c : {Case{"en", true, {"Hello", "你好"}}, Case{"zh", true, {"你好", "Hello"}},
                          Case{"en", false, {"你好", "Hello"}}}) {
        SCOPED_TRACE(std::string(c.source_language) + (c.in_direction_languages ? " by direction" : " as scripted"));
        auto script = short_script();
        script.answer_in_direction_languages = c.in_direction_languages;
        peers::RtcGateway gateway(world_.hub().address(), script);
        Captions captions;
        // The 1 is the gateway's index for the direction, while the client still uses its slot 0.
        // The two sides meet through the channel name, so the numbers need not agree.
        ASSERT_TRUE(gateway.join("run-1", 1, "run-1-listen", kGatewayUid, "gateway-token", captions.sink(),
                                 c.source_language));
        auto slot = rtc_test::run(rtc_desktop::join_slot(*owner_, 0, "run-1-listen", "client-token", kClientUid, kGatewayUid));
        ASSERT_TRUE(slot.has_value());
        ASSERT_TRUE(eventually([&] {
            auto up = rtc_test::run(rtc_desktop::status(*owner_, 0));
            return up && *up;
        }));
        gateway.activate("run-1");
        send_silence(kTurnBlocks);
        ASSERT_TRUE(eventually([&] { return captions.texts().size() >= 2; }));
        EXPECT_EQ(captions.texts(), c.texts);
        // Each case uses the same run, channel and slot again. Both sides have to leave, and the
        // hub has to show an empty channel, before the next case joins, or members of the previous
        // one could still be there.
        gateway.leave("run-1");
        rtc_test::run(rtc_desktop::leave(std::move(*slot)));
        ASSERT_TRUE(eventually([&] { return world_.hub().members("run-1-listen") == 0; }));
    }
}

// Covers two ways for a join to fail: the hub turns the token down, and the gateway is given an
// address other than the hub's. Both must come back as false. No sink is needed, since no captions
// are expected.
TEST_F(GatewayTest, AJoinTheHubRefusesIsReported) {
    world_.hub().set_refused_token("refused");
    peers::RtcGateway gateway(world_.hub().address());
    EXPECT_FALSE(gateway.join("run-1", 0, "run-1-speak", kGatewayUid, "refused", {}));
    peers::RtcGateway nowhere("127.0.0.1:1");
    EXPECT_FALSE(nowhere.join("run-1", 0, "run-1-speak", kGatewayUid, "t", {}));
}

// A lease of 2000 ms with a challenge every 400 ms gets about five renewals within its validity,
// and a test can outlast it in under three seconds: seven challenges take 2800 ms.
peers::RtcNodePeer::Options quick_node() {
    peers::RtcNodePeer::Options options;
    options.lease_ms = 2000;
    options.challenge_every = 400ms;
    options.gateway = short_script();
    return options;
}

// Has an io_context with a thread of its own, so sockets opened through on_io() go on being
// served, renewals included, while the test body blocks or polls.
class RtcNodeTest : public MeetingTest {
protected:
    RtcNodeTest() {
        // Set before the thread starts, so that no coroutine on it can run ahead of the test's
        // root certificate.
        providers::runtime::set_builtin_roots(*providers::TlsConfig::from_pem_roots(peers::TestCa::shared().cert_pem()));
        thread = std::thread([this] { io.run(); });
    }
    ~RtcNodeTest() override {
        // The order matters: the flag tells the meeting socket's side that the run is closed,
        // stop() makes run() return even with handlers still pending, and the join keeps the
        // thread from using members that are about to be destroyed.
        closed->store(true);
        work.reset();
        io.stop();
        thread.join();
    }

    Url node_endpoint(std::string_view path) const {
        const auto base = parse_url(node.origin());
        auto joined = join_path(*base, path);
        return std::move(*joined);
    }
    // Blocks the caller until the coroutine ends and rethrows what it threw. Never call it on the
    // io thread, which would then wait for itself.
    template <class T>
    T on_io(Task<T> task) {
        return boost::asio::co_spawn(io, std::move(task), boost::asio::use_future).get();
    }
    // An empty result means that no event was received. The event itself can also hold a failure,
    // so callers test `event && *event` before they reach the message with `**event`.
    std::optional<MeetingEvent> next_event(async::Receiver<MeetingEvent>& events) {
        return on_io(events.receive_for(15s)).second;
    }
    // Counts over all control connections so far, so a step that wants new renewals has to compare
    // with a count it took earlier.
    std::size_t renewals() const {
        std::size_t n = 0;
        for (const auto& m : node.control_received())
            n += m.contains("operation") && m["operation"].value("type", "") == "renew";
        return n;
    }

    // Comes before `node`, which is built with the hub's address and is therefore destroyed before
    // the world.
    rtc_test::SimWorld world;
    peers::RtcNodePeer node{world.hub().address(),
                            [this](std::string_view authorization) {
                                // Asks for the current token on each call, so the node accepts a
                                // refreshed token and turns down the one it replaced.
                                return authorization == "Bearer " + peer.current_access_token();
                            },
                            quick_node()};
    std::shared_ptr<std::atomic<bool>> closed = std::make_shared<std::atomic<bool>>(false);
    boost::asio::io_context io;
    // Keeps run() from returning while no work is pending; otherwise the thread could end before
    // the first on_io().
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
    std::thread thread;
};

TEST_F(RtcNodeTest, ServesARunFromItsLeaseToTheTranslatedVoiceAndCaptions) {
    auto owner = world.start_owner();
    ASSERT_TRUE(owner.has_value()) << owner.error().to_string();
    const auto request = speak_request();
    const auto endpoint = node_endpoint("/v1/rtc/meetings");
    auto outcome = run(create_meeting(endpoint, client.http(), token, request, std::chrono::steady_clock::now() + 30s));
    ASSERT_TRUE(std::holds_alternative<Created>(outcome));
    const Created created = std::get<Created>(outcome);
    const auto node_url = *parse_url(node.origin());

    // The control lease: bound, renewed, and kept renewed past its validity.
    HttpClientOptions query_client;
    query_client.extra_roots_pem = {peers::TestCa::shared().cert_pem()};
    auto control = on_io(open_control(ControlOpening{node_url, created.identity, token, std::chrono::steady_clock::now(),
                                                     query_client}));
    ASSERT_TRUE(control.has_value()) << meeting_text(control.error());
    auto renewed = on_io(wait_lease_renewed(*control, std::chrono::steady_clock::now() + 15s));
    ASSERT_TRUE(renewed.has_value()) << meeting_text(renewed.error());
    ASSERT_TRUE(eventually([&] { return renewals() >= 7; })) << "seven challenges outlast a lease of 2 s";
    EXPECT_EQ(control->state->load(), kControlRenewed);
    EXPECT_EQ(node.control_connections(), 1u);

    // An epoch mismatch on a current lease: the client binds anew on a second connection, at the
    // epoch it was bound at, and the renewals go on there.
    {
        // The guard ends with this block, before the mismatch is injected. Held any longer, it
        // would keep out everyone else who locks the link, and the recovery waited for below could
        // stall.
        auto guard = control->link->lock();
        const auto now = std::chrono::steady_clock::now();
        auto current = guard->observe_watermark(now);
        ASSERT_TRUE(current.has_value());
        ASSERT_TRUE(guard->activate(now, *current));
    }
    const std::string control_run = created.identity.run.run_id;
    const auto mismatch = api::to_text(api::ServerFrame{api::ServerFrame::Error{"CONTROL_EPOCH_MISMATCH"}}.to_json());
    ASSERT_TRUE(node.inject_control(control_run, *mismatch));
    ASSERT_TRUE(eventually([&] { return node.control_connections() == 2; })) << "no second control connection";
    std::vector<std::uint64_t> synced;
    EXPECT_TRUE(eventually([&] {
        // Each poll reads the whole list again, so what the previous poll collected must go first,
        // or the same epochs would be added twice.
        synced.clear();
        for (const auto& m : node.control_received())
            if (m.contains("expected_control_epoch")) synced.push_back(m["expected_control_epoch"].get<std::uint64_t>());
        return synced.size() >= 2;
    }));
    // The first connection expects 0 and is bound at 1; the second then expects that 1 and does
    // not start again from 0.
    EXPECT_EQ(synced, (std::vector<std::uint64_t>{0, 1}));
    // Taken after the second bind, so that renewals answered on the first connection cannot
    // satisfy the wait.
    const std::size_t renewed_before = renewals();
    ASSERT_TRUE(eventually([&] { return renewals() >= renewed_before + 2; })) << "no renewals after the recovery";
    EXPECT_EQ(control->state->load(), kControlRenewed);

    // The meeting socket: "preparing" for the first resume, "active" for "ready".
    auto socket = on_io(open_meeting_socket(MeetingSocketOpening{node_url, created.identity, token,
                                                                 std::chrono::steady_clock::now() + 60s, closed,
                                                                 control->link, std::nullopt}));
    ASSERT_TRUE(socket.has_value()) << meeting_text(socket.error());
    EXPECT_TRUE(socket->recovery_enabled);
    auto preparing = next_event(socket->meeting_events);
    ASSERT_TRUE(preparing && *preparing);
    EXPECT_TRUE(std::holds_alternative<api::Server::Preparing>((**preparing).value));

    const auto& channel = created.channels.at(0);
    auto slot = rtc_test::run(rtc_desktop::join_slot(*owner, 0, channel.name, channel.token, channel.uid, channel.gateway_uid));
    ASSERT_TRUE(slot.has_value());
    ASSERT_TRUE(eventually([&] {
        auto up = rtc_test::run(rtc_desktop::status(*owner, 0));
        return up && *up;
    }));
    auto ready = on_io(send_ready(socket->client_messages, {api::Direction::Speak}));
    ASSERT_TRUE(ready.has_value()) << meeting_text(ready.error());
    auto active = next_event(socket->meeting_events);
    ASSERT_TRUE(active && *active);
    EXPECT_TRUE(std::holds_alternative<api::Server::Active>((**active).value));

    // What the user says reaches the gateway; its captions come on the socket, its voice on the slot.
    for (std::int64_t i = 0; i < std::int64_t(kTurnBlocks); ++i) {
        auto sent = rtc_test::run(rtc_desktop::send_block(*owner, 0, std::vector<std::int16_t>(160, 0), 16000, 1100 + 10 * i));
        ASSERT_TRUE(sent && *sent);
    }
    std::vector<std::string> texts;
    // Any event other than a Control message fails here, so the captions must be the very next two
    // events after Active.
    while (texts.size() < 2) {
        auto event = next_event(socket->meeting_events);
        ASSERT_TRUE(event && *event) << "the captions never came";
        auto* caption = std::get_if<api::Server::Control>(&(**event).value);
        ASSERT_NE(caption, nullptr);
        texts.push_back(std::get<api::OutputControl::Caption>(caption->event.value).caption.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"你好", "Hello"}));
    std::size_t tone_blocks = 0, blocks = 0;
    // Counts blocks that carry the tone instead of checking the first thirty, as the slot may also
    // deliver others. `blocks` is kept for the failure message alone.
    EXPECT_TRUE(eventually([&] {
        auto block = rtc_test::run(rtc_desktop::receive(*owner, 0));
        if (block && *block) ++blocks;
        if (block && *block && peers::read_tone((**block).pcm, 480, 440, 48000).share > 0.5) ++tone_blocks;
        return tone_blocks >= std::size_t(kVoiceMs / 10);
    })) << tone_blocks << " of " << blocks << " blocks were the tone; the gateway sent "
        << node.gateway().blocks_sent(created.identity.run.run_id, 0) << "; the slot is up: "
        << rtc_test::run(rtc_desktop::status(*owner, 0)).value_or(false);
    EXPECT_EQ(node.gateway().heard(created.identity.run.run_id, 0).size(), kTurnBlocks);
    EXPECT_EQ(node.meeting_connections(), 1u);

    // A dropped meeting socket is resumed on a new one; what the node injects there reaches the run.
    const std::string run_id = created.identity.run.run_id;
    ASSERT_TRUE(node.drop_meeting(run_id));
    // Two, because opening the socket already sent the first resume.
    ASSERT_TRUE(node.wait_meeting_received("resume", 2)) << "no resume after the drop";
    EXPECT_EQ(node.meeting_connections(), 2u);
    EXPECT_TRUE(node.meeting_received().back().contains("resume_after"));
    // Tried until it succeeds: the node may have read the resume a moment before it can write on
    // the new socket.
    ASSERT_TRUE(eventually([&] {
        return node.inject_meeting(run_id, api::to_text(api::Server{api::Server::OutputBuffer{api::Direction::Speak, 120}}
                                                            .to_json())
                                               .value_or(""));
    }));
    // Passes over other messages that come first. The loop ends at the report, or fails once an
    // event does not come or is a failure.
    for (;;) {
        auto event = next_event(socket->meeting_events);
        ASSERT_TRUE(event && *event) << "the injected message never came";
        if (auto* report = std::get_if<api::Server::OutputBuffer>(&(**event).value)) {
            EXPECT_EQ(report->buffered_ms, 120u);
            break;
        }
    }
}

TEST_F(RtcNodeTest, ACreatedRunsChannelsAreTakenByTheGatewayUntilItsStop) {
    auto request = speak_request();
    api::DirectionRequest listen;
    listen.direction = api::Direction::Listen;
    listen.source_language = "en";
    listen.target_language = "zh";
    request.directions.push_back(listen);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // Named first: a temporary handed to a coroutine may be freed twice (GCC 12).
    const auto endpoint = node_endpoint("/v1/rtc/meetings");
    // A scripted answer comes first, then the service's own.
    node.script("/v1/rtc/meetings", peers::ScriptedAnswer{503, {}, R"({"code":"BUSY","message":"try again"})"});
    auto busy = run(create_meeting(endpoint, client.http(), token, request, deadline));
    ASSERT_TRUE(std::holds_alternative<CreateFailure>(busy));
    EXPECT_TRUE(std::get<CreateFailure>(busy).retryable);
    EXPECT_TRUE(node.runs().empty());
    auto outcome = run(create_meeting(endpoint, client.http(), token, request, deadline));
    ASSERT_TRUE(std::holds_alternative<Created>(outcome));
    const auto& created = std::get<Created>(outcome);
    EXPECT_EQ(created.app_id, "0123456789abcdef0123456789abcdef");
    ASSERT_EQ(created.channels.size(), 2u);
    const std::string run_id = node.wait_run();
    EXPECT_EQ(run_id, created.identity.run.run_id);
    // Not polled: the gateway must already be in both channels when the creation is answered. It
    // is the only member, as no client slot has joined.
    for (const auto& channel : created.channels) EXPECT_EQ(world.hub().members(channel.name), 1u) << channel.name;

    // The same create id again is the same run, and the gateway does not join twice.
    auto again = run(create_meeting(endpoint, client.http(), token, request, deadline));
    ASSERT_TRUE(std::holds_alternative<Created>(again));
    EXPECT_EQ(std::get<Created>(again).identity, created.identity);
    EXPECT_EQ(world.hub().members(created.channels[0].name), 1u);
    // The scripted refusal, the creation and its repeat: scripted answers are counted too.
    EXPECT_EQ(node.requests_to("/v1/rtc/meetings").size(), 3u);

    // A stranger's token is refused; the stop lets the channels go.
    const std::string stranger = "not-the-token";
    // Everything but the token equals the request that just succeeded, so the refusal can only
    // come from the token.
    auto refused = run(create_meeting(endpoint, client.http(), stranger, request, deadline));
    ASSERT_TRUE(std::holds_alternative<CreateFailure>(refused));
    HttpRequest stop_request;
    stop_request.method = "POST";
    stop_request.url = node_endpoint("/v1/rtc/runs/" + run_id + "/stop");
    stop_request.set_header("authorization", "Bearer " + token);
    stop_request.set_json_body(R"({"protocol_version":1,"stop_id":"stop-1"})");
    auto stopped = run(client.http().send(std::move(stop_request)));
    ASSERT_TRUE(stopped.has_value());
    EXPECT_EQ(stopped->status, 200u);
    EXPECT_TRUE(eventually([&] { return world.hub().members(created.channels[0].name) == 0; }));
    // One record after the repeat and the refused attempt, and it outlives the stop, with
    // `stopped` set.
    ASSERT_EQ(node.runs().size(), 1u);
    EXPECT_TRUE(node.runs()[0].stopped);
}

// A node that drains (or is full) refuses every creation with its code: the client reads a final
// refusal, never one to retry, and the node keeps no run. A venue's creations keep their venue.
TEST_F(RtcNodeTest, ANodeThatRefusesCreationsRefusesEachWithItsCodeAndRunsKeepTheirVenue) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    for (const char* code : {"NODE_DRAINING", "NODE_CAPACITY"}) {
        auto options = quick_node();
        options.refuse_creations_status = 503;
        options.refuse_creations_code = code;
        peers::RtcNodePeer refusing(world.hub().address(), {}, options);
        const auto base = parse_url(refusing.origin());
        const auto endpoint = *join_path(*base, "/v1/rtc/meetings");
        const auto request = speak_request();
        // The second attempt shows that the refusal lasts, unlike a scripted answer, which is used
        // up by one request.
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto outcome = run(create_meeting(endpoint, client.http(), token, request, deadline));
            ASSERT_TRUE(std::holds_alternative<CreateFailure>(outcome)) << code;
            // The status is the same 503 as for BUSY in the test above, which may be retried. Here
            // the code makes the failure final, hence the false.
            EXPECT_EQ(std::get<CreateFailure>(outcome), (CreateFailure{Error(*find_error_code(code)).about("HTTP 503"), false}));
        }
        EXPECT_TRUE(refusing.runs().empty()) << code;
    }

    auto request = speak_request("create-venue");
    request.venue_session_id = "venue-1";
    const auto endpoint = node_endpoint("/v1/rtc/meetings");
    auto created = run(create_meeting(endpoint, client.http(), token, request, deadline));
    ASSERT_TRUE(std::holds_alternative<Created>(created));
    // This creation goes to the fixture's own node, not to the refusing ones, so its run is the
    // first and only one there.
    ASSERT_EQ(node.runs().size(), 1u);
    EXPECT_EQ(node.runs()[0].venue_session_id, "venue-1");
    EXPECT_EQ(node.runs()[0].target_languages, (std::vector<std::string>{request.directions.at(0).target_language}));
}

}  // namespace
}  // namespace vokari::account::rtc::testing

#endif
