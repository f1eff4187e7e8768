// A Doubao session against the fake service: set-up bytes, 80 ms framing and pacing, captions,
// audio and usage out, the one FinishSession, and the set-up failures.
#include <gtest/gtest.h>

#include <cstdlib>

#include "session_fixture.hpp"
#include "vokari/core/log.hpp"
#include "vokari/peers/doubao_peer.hpp"
#include "vokari/provider_wire/doubao_wire.hpp"
#include "vokari/providers/doubao/doubao_provider.hpp"

using namespace vokari::providers;
using namespace vokari::providers::test;
using vokari::peers::DoubaoPeer;
namespace wire = vokari::doubao_wire;

namespace {

// Also planted in the failure texts below, so a redaction that missed it would show up in the
// expected strings.
const std::string kKey = "dk-SECRET-1";

// Event codes in the order the peer received the frames. The tests look for 200, which audio
// frames carry, and 102, which is FinishSession.
std::vector<std::uint64_t> codes(const std::vector<vokari::peers::ReceivedFrame>& frames) {
    std::vector<std::uint64_t> out;
    for (const auto& f : frames) out.push_back(DoubaoPeer::event_of(f.data));
    return out;
}

class DoubaoSession : public SessionFixture {
protected:
    // Points a provider at the peer's own URL. Each test declares the peer first, so the provider
    // is destroyed before the server it talks to.
    std::unique_ptr<DoubaoProvider> provider(const DoubaoPeer& peer, std::optional<std::string> key = kKey,
                                             std::chrono::milliseconds setup = kPatientSetup) {
        return std::make_unique<DoubaoProvider>(std::move(key), peer.url(), ProviderTimings{setup, {}, trusting_test_ca()});
    }
};

}  // namespace

TEST_F(DoubaoSession, FullSession) {
    DoubaoPeer peer;
    auto p = provider(peer);
    p->set_voice("zh_female_vv_uranus_bigtts");
    auto format = rt.run(p->start({"en", std::nullopt, false}, log.sender()));
    ASSERT_TRUE(format) << format.error().to_string();
    // 80 ms at 16,000 samples a second is 1,280 samples, or 2,560 bytes of 16-bit mono, the frame
    // size checked further down.
    EXPECT_EQ(*format, (SessionAudioFormat{80ms, 16000, 16000, true}));

    auto conn = peer.wait_connection();
    ASSERT_TRUE(conn);
    auto request = conn->request();
    EXPECT_EQ(request.target, "/api/v4/ast/v2/translate");
    EXPECT_EQ(request.header("X-Api-Key"), kKey);
    EXPECT_EQ(request.header("X-Api-Resource-Id"), "volc.service_type.10053");
    std::vector<std::string> names;
    // Compares exact spelling, order and number: a header sent twice would put a third name in the
    // list.
    for (const auto& [name, value] : request.headers)
        if (name == "X-Api-Key" || name == "X-Api-Resource-Id") names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"X-Api-Key", "X-Api-Resource-Id"}));

    // The start request: fields as numbered, the voice with its model.
    ASSERT_TRUE(conn->wait_frames(1));
    std::string start = conn->frames()[0].data;
    auto top = wire::split_fields(wire::view_of(start));
    ASSERT_TRUE(top);
    ASSERT_EQ(top->size(), 6u);
    auto header = wire::split_fields(top->at(0).bytes);
    ASSERT_TRUE(header);
    EXPECT_EQ(wire::text_of(header->at(1).bytes).size(), 36u);  // the session id
    // Positions, not field numbers: index 0 is the header and index 5 the request, whose five
    // fields are 1, 2, 3, 4 and 8.
    auto req = wire::split_fields(top->at(5).bytes);
    ASSERT_TRUE(req);
    ASSERT_EQ(req->size(), 5u);
    EXPECT_EQ(wire::text_of(req->at(1).bytes), "zh");
    EXPECT_EQ(wire::text_of(req->at(2).bytes), "en");
    EXPECT_EQ(wire::text_of(req->at(3).bytes), "zh_female_vv_uranus_bigtts");
    EXPECT_EQ(wire::text_of(req->at(4).bytes), "seed-tts-2.0");

    // 100 ms packets: one 2,560-byte frame each, the rest kept for the next.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(p->try_send_audio(packet(3200, 16000, static_cast<std::uint8_t>(i + 1))));
    // Four packets of 3,200 bytes make 12,800, exactly five frames of 2,560 with nothing left
    // over, so the frames after these can be pure silence. The extra 1 is the start request.
    ASSERT_TRUE(conn->wait_frames(1 + 5));
    // Then silence on every quiet tick.
    ASSERT_TRUE(conn->wait_frames(1 + 5 + 4));
    auto frames = conn->frames();
    for (std::size_t i = 1; i < frames.size(); ++i) {
        ASSERT_FALSE(frames[i].text);
        EXPECT_EQ(DoubaoPeer::event_of(frames[i].data), 200u);
        // 21 bytes of message fields come before the 2,560 bytes of sound, which end the frame.
        // The offsets below rest on this.
        EXPECT_EQ(frames[i].data.size(), 2581u);
    }
    // The five audio frames carry the input in order: 1,1,...,2,2,... (2,560 of 1, then 640 of 1 and 1,920 of 2, ...).
    EXPECT_EQ(static_cast<std::uint8_t>(frames[1].data.back()), 1);
    EXPECT_EQ(static_cast<std::uint8_t>(frames[2].data[2581 - 2560]), 1);
    EXPECT_EQ(static_cast<std::uint8_t>(frames[2].data.back()), 2);
    EXPECT_EQ(static_cast<std::uint8_t>(frames[5].data.back()), 4);
    for (std::size_t i = 6; i < frames.size(); ++i) {
        // The search starts at byte 21, past the message fields, which are not zero.
        EXPECT_EQ(frames[i].data.find_first_not_of('\0', 21), std::string::npos) << "silence frame " << i;
    }
    // Silence starts no sooner than one tick after the last audio, then comes about every 80 ms.
    EXPECT_GE(frames[6].at - frames[5].at, 60ms);
    // Two ticks are 160 ms, so the bound leaves 40 ms for scheduling jitter. Only lower bounds are
    // checked, since a slow machine can stretch the gaps.
    EXPECT_GE(frames[8].at - frames[6].at, 120ms);

    // Captions, speech in whole samples, usage.
    ASSERT_TRUE(log.wait_for_kind<ProviderEvent::Usage>());
    auto events = log.events();
    auto transcripts = EventLog::of_kind<ProviderEvent::Transcript>(events);
    // The flag is false for the speaker's words and true for the translation. Each caption carries
    // the whole text so far, not a piece: 你, then 你好.
    ASSERT_EQ(transcripts.size(), 4u);
    EXPECT_EQ(transcripts[0], (ProviderEvent::Transcript{"你", false, TranscriptStage::Partial}));
    EXPECT_EQ(transcripts[1], (ProviderEvent::Transcript{"你好", false, TranscriptStage::Final}));
    EXPECT_EQ(transcripts[2], (ProviderEvent::Transcript{"Hello", true, TranscriptStage::Partial}));
    EXPECT_EQ(transcripts[3], (ProviderEvent::Transcript{"Hello", true, TranscriptStage::Final}));
    std::size_t audio_bytes = 0;
    for (const auto& a : EventLog::of_kind<ProviderEvent::Audio>(events)) {
        EXPECT_EQ(a.sample_rate, 16000u);
        EXPECT_EQ(a.channels, 1u);
        // An odd byte at the end of a chunk must wait for the next one, or each later sample would
        // be put together from the wrong halves.
        EXPECT_EQ(a.pcm->size() % 2, 0u);
        audio_bytes += a.pcm->size();
    }
    // Equal to what the peer sent, 1,067 + 1,067 + 1,066, so no byte was dropped while evening out
    // the chunks.
    EXPECT_EQ(audio_bytes, 3200u);
    auto usage = EventLog::of_kind<ProviderEvent::Usage>(events);
    EXPECT_EQ(usage[0].usage.total_tokens, 10.0);
    EXPECT_EQ(usage[0].response_id, "");
    EXPECT_FALSE(usage[0].snapshot);

    // Closing: exactly one FinishSession, the final bill and the end of the session.
    vokari::log::Capture capture;
    ::setenv("VOKARI_AUDIO_DIAGNOSTICS", "1", 1);
    // The variable is set before the close and removed only after Closed, since the line checked
    // below is written in between. The two odd chunks cancel out, so no trailing byte remains.
    p->close();
    // A closed session answers differently from one that never got through its set-up, which says
    // the writer was not started.
    EXPECT_EQ(p->try_send_audio(packet(3200, 16000)).error(), ProviderError::protocol("provider session already closed"));
    ASSERT_TRUE(log.wait_for_kind<ProviderEvent::Closed>());
    ::unsetenv("VOKARI_AUDIO_DIAGNOSTICS");
    // The tone came in chunks of 1,067, 1,067 and 1,066 bytes.
    EXPECT_EQ(capture.texts(vokari::log::Stream::Err),
              (std::vector<std::string>{"VOKARI_DOUBAO_TTS odd_chunks=2 trailing_byte=false"}));
    log.release_sender();
    ASSERT_TRUE(log.wait_ended());
    ASSERT_TRUE(conn->wait_ended());
    // Read only after the connection has ended, so the list is complete. FinishSession being last
    // also shows that no silence tick slipped in behind it.
    auto sent = codes(conn->frames());
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 102u), 1);
    EXPECT_EQ(sent.back(), 102u);
    // One usage came while the session ran, the other after FinishSession.
    EXPECT_EQ(EventLog::of_kind<ProviderEvent::Usage>(log.events()).size(), 2u);
}

TEST_F(DoubaoSession, MixedSpeechAndNoSourceTable) {
    // The request names the target first and the source second: {"zh", "en"} starts a session from
    // en to zh. With no source given the wire says zh, and the mixed flag turns both into zhen.
    struct Case { ProviderStartRequest request; const char* source; const char* target; };
    const Case cases[] = {{{"en", std::nullopt, false}, "zh", "en"}, {{"zh", "en", false}, "en", "zh"},
                          {{"ja", "ko", true}, "zhen", "zhen"}};
    for (const auto& c : cases) {
        // A new peer and provider for each row, so that the first frame of the connection is this
        // row's start request.
        DoubaoPeer peer;
        auto p = provider(peer);
        ASSERT_TRUE(rt.run(p->start(c.request, log.sender())));
        auto conn = peer.wait_connection();
        ASSERT_TRUE(conn && conn->wait_frames(1));
        std::string start = conn->frames()[0].data;
        auto top = wire::split_fields(wire::view_of(start));
        ASSERT_TRUE(top);
        auto req = wire::split_fields(top->at(5).bytes);
        ASSERT_TRUE(req);
        // Fields 1, 2 and 3 only: without set_voice neither a speaker nor a model is sent.
        ASSERT_EQ(req->size(), 3u);  // no speaker
        EXPECT_EQ(wire::text_of(req->at(1).bytes), c.source);
        EXPECT_EQ(wire::text_of(req->at(2).bytes), c.target);
        p->close();
        ASSERT_TRUE(conn->wait_ended());
    }
}

// Each way the set-up can fail must come back as the result of start, with its own text. A refusal
// from the service is a text error, while silence, a close frame and a dropped connection are all
// of the timeout kind.
TEST_F(DoubaoSession, SetupFailuresTable) {
    struct Case {
        const char* name;
        DoubaoPeer::Script script;
        ProviderError want;
        std::chrono::milliseconds setup;
    };
    DoubaoPeer::Script failed;
    failed.fail_start = DoubaoPeer::Failure{7, "bad " + kKey};
    DoubaoPeer::Script silent;
    silent.silent = true;
    DoubaoPeer::Script closed;
    closed.close_on_start = 1008;
    DoubaoPeer::Script dropped;
    dropped.drop_on_start = true;
    // Only the silent row has to sit out its limit, so it gets the short one. The others get the
    // patient limit, so that the cause itself is reported and not a timeout that came first.
    const Case cases[] = {
        {"failed", failed, ProviderError::text_error("doubao session failed (7): bad <redacted>"), kPatientSetup},
        {"silent", silent, ProviderError::timeout("doubao session setup timed out"), kShortSetup},
        {"closed", closed, ProviderError::timeout(runtime::managed_close_message(CloseFrame{1008, "start refused"})),
         kPatientSetup},
        {"dropped", dropped, ProviderError::timeout("closed before SessionStarted"), kPatientSetup},
    };
    for (const auto& c : cases) {
        DoubaoPeer peer(c.script);
        auto p = provider(peer, kKey, c.setup);
        auto r = rt.run(p->start({"en", std::nullopt, false}, log.sender()));
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error(), c.want) << c.name;
        // A failed start leaves no writer behind, so audio is refused at once.
        EXPECT_EQ(p->try_send_audio(packet(3200, 16000)).error(), ProviderError::protocol("provider audio writer not started"));
    }
}

// Here the start succeeds and the failure comes later, so it arrives as an event and not as the
// result of start. The key appears twice in the text and both must be masked.
TEST_F(DoubaoSession, RunningFailureIsRedactedAndEndsTheReader) {
    DoubaoPeer::Script script;
    script.fail_after_captions = DoubaoPeer::Failure{9, "quota for " + kKey + " key=" + kKey};
    DoubaoPeer peer(script);
    auto p = provider(peer);
    ASSERT_TRUE(rt.run(p->start({"en", std::nullopt, false}, log.sender())));
    // Each packet is exactly one 80 ms frame, so nothing waits for a rest to fill up.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(p->try_send_audio(packet(2560, 16000)));
    ASSERT_TRUE(log.wait_for_kind<ProviderEvent::Error>());
    auto errors = EventLog::of_kind<ProviderEvent::Error>(log.events());
    EXPECT_EQ(errors[0].text, "doubao session failed (9): quota for <redacted> key=<redacted>");
    p->close();
}

TEST_F(DoubaoSession, SecondStartClosesTheFirstSession) {
    DoubaoPeer peer;
    auto p = provider(peer);
    ASSERT_TRUE(rt.run(p->start({"en", std::nullopt, false}, log.sender())));
    auto first = peer.wait_connection();
    ASSERT_TRUE(first);
    // Taken before the reconnect, to have a hold on the first session once the provider has moved
    // on to the second.
    auto old_handle = p->session();
    ASSERT_TRUE(rt.run(p->reconnect({"en", std::nullopt, false}, log.sender())));
    // Checked as soon as reconnect returns: the first session is closed by then, not at some later
    // time.
    EXPECT_TRUE(old_handle->is_closed());
    // The first connection got its FinishSession and ended; the second runs.
    ASSERT_TRUE(first->wait_ended());
    // The test never closes the first session itself, so this FinishSession was sent by the
    // reconnect.
    auto sent = codes(first->frames());
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 102u), 1);
    auto second = peer.wait_connection();
    ASSERT_TRUE(second);
    EXPECT_TRUE(p->try_send_audio(packet(2560, 16000)));
    // The start request and one audio frame: the 2,560 bytes fill a frame by themselves.
    ASSERT_TRUE(second->wait_frames(2));
    EXPECT_EQ(DoubaoPeer::event_of(second->frames()[1].data), 200u);
    p->close();
    ASSERT_TRUE(second->wait_ended());
}
