/*
 * Checks the text side of the Qwen adapter without a socket: inputs go through free functions and
 * the results are compared. The tests follow the course of a session: workspace and region give
 * the address, "session.created" calls for the configuration, the server's echo has to confirm the
 * voice, and the events after that become ServerMessage values. The speech deltas get the closest
 * look, because they have a reading path of their own that must agree with the full JSON parser.
 * The tests share no state.
 */
#include <gtest/gtest.h>

#include "vokari/providers/openai/openai_protocol.hpp"
#include "vokari/providers/qwen/qwen_protocol.hpp"

using namespace vokari::providers;
using namespace vokari::providers::qwen;

// A user may paste either the bare workspace id or a whole Beijing address, and both have to give
// the same id. No value means that the text is neither.
TEST(QwenWorkspace, NormalizeTable) {
    struct Case { std::string in; std::optional<std::string> out; };
    // An address may have https, wss or no scheme, port 443 or none, and no user part. Exactly one
    // label may stand before the Beijing suffix. The id has 1 to 63 characters and no hyphen at
    // its end or start. Capitals are lowered in an address, where they mean nothing, but a bare
    // "WS1" is refused. Outer white space goes first, the wide and the no-break space included.
    const Case cases[] = {
        {"ws-1", "ws-1"},
        {"  ws1 \t\n", "ws1"},
        {"\u3000ws1\u00a0", "ws1"},
        {"https://ws1.cn-beijing.maas.aliyuncs.com", "ws1"},
        {"wss://ws1.cn-beijing.maas.aliyuncs.com/api-ws/v1/realtime?model=x", "ws1"},
        {"ws1.cn-beijing.maas.aliyuncs.com", "ws1"},
        {"LLM-ABC.CN-BEIJING.MAAS.ALIYUNCS.COM", "llm-abc"},
        {"llm-abc.cn-beijing.maas.aliyuncs.com/path", "llm-abc"},
        {"wss://llm-abc.cn-beijing.maas.aliyuncs.com:443/api-ws/v1/realtime?x=1", "llm-abc"},
        {"https://WS1.CN-Beijing.maas.aliyuncs.com", "ws1"},  // the address parser lowers the host
        {"https://ws1.cn-beijing.maas.aliyuncs.com:443/", "ws1"},
        {"https://ws1.cn-beijing.maas.aliyuncs.com:8443", std::nullopt},
        {"http://ws1.cn-beijing.maas.aliyuncs.com", std::nullopt},
        {"ws://ws1.cn-beijing.maas.aliyuncs.com", std::nullopt},
        {"https://" + std::string(63, 'b') + ".cn-beijing.maas.aliyuncs.com", std::string(63, 'b')},
        {"https://" + std::string(64, 'b') + ".cn-beijing.maas.aliyuncs.com", std::nullopt},
        {"https://user@ws1.cn-beijing.maas.aliyuncs.com", std::nullopt},
        {"https://:pw@ws1.cn-beijing.maas.aliyuncs.com", std::nullopt},
        {"https://user:pw@ws1.cn-beijing.maas.aliyuncs.com", std::nullopt},
        {"https://ws1.ap-southeast-1.maas.aliyuncs.com", std::nullopt},  // international addresses are not read
        {"https://.cn-beijing.maas.aliyuncs.com", std::nullopt},
        {"https://cn-beijing.maas.aliyuncs.com", std::nullopt},
        {"https://a.b.cn-beijing.maas.aliyuncs.com", std::nullopt},
        {"WS1", std::nullopt},
        {"ws-", std::nullopt},
        {"-ws", std::nullopt},
        {std::string(63, 'a'), std::string(63, 'a')},
        {std::string(64, 'a'), std::nullopt},
        {"", std::nullopt},
        {"https://", std::nullopt},
        {"has space", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_workspace_id(c.in), c.out) << c.in;
}

// The two language lists differ: "yue" can be spoken to the service but not asked for as a
// translation. Tags have to match exactly, so "EN" is unknown.
TEST(QwenLanguages, ListsAndVoices) {
    EXPECT_TRUE(is_target_language("zh"));
    EXPECT_TRUE(is_target_language("fil"));
    EXPECT_TRUE(is_target_language("fa"));
    EXPECT_FALSE(is_target_language("yue"));
    EXPECT_TRUE(is_input_language("yue"));
    EXPECT_TRUE(is_input_language("uk"));
    EXPECT_FALSE(is_input_language("EN"));
    EXPECT_FALSE(is_input_language("xx"));
    for (const char* v : {"Tina", "Cindy", "Ethan", "Serena", "Harvey", "Raymond"}) EXPECT_TRUE(is_builtin_voice(v));
    // Voice names are compared as they stand, with capitals and without trimming. "default" is not
    // a built-in voice, although the realtime clone sends that word as its voice.
    for (const char* v : {"tina", "default", "", "Tina "}) EXPECT_FALSE(is_builtin_voice(v));
}

TEST(QwenAddress, SessionUrlTable) {
    // Every address that is built ends in the same path and model; only the host depends on
    // workspace and region.
    const std::string q = "/api-ws/v1/realtime?model=qwen3.8-livetranslate-flash-realtime";
    struct Case {
        std::optional<std::string> override_url, workspace;
        std::optional<Region> region;
        std::string want;  // a URL, or "!" followed by the error text
    };
    // Without a workspace, or with an empty one, the region's shared host is used. With one, the
    // id becomes the first label of the region's workspace host. In the last row the workspace is
    // malformed and the region missing, yet the override comes back unchanged: it is taken before
    // either is looked at.
    const Case cases[] = {
        {std::nullopt, std::nullopt, Region::Beijing, "wss://dashscope.aliyuncs.com" + q},
        {std::nullopt, std::string(), Region::Intl, "wss://dashscope-intl.aliyuncs.com" + q},
        {std::nullopt, "ws1", Region::Beijing, "wss://ws1.cn-beijing.maas.aliyuncs.com" + q},
        {std::nullopt, "ws1", Region::Intl, "wss://ws1.ap-southeast-1.maas.aliyuncs.com" + q},
        {std::nullopt, std::string(64, 'a'), Region::Beijing, "!invalid qwen workspace id"},
        {std::nullopt, "ws-", Region::Beijing, "!invalid qwen workspace id"},
        {std::nullopt, "ws1", std::nullopt, "!qwen region is not selected"},
        {"ws://127.0.0.1:1/x", "BAD_", std::nullopt, "ws://127.0.0.1:1/x"},
    };
    for (const auto& c : cases) {
        auto r = session_url(c.override_url, c.workspace, c.region);
        // The mark is cut off and the rest is the expected error text. The ASSERTs keep the error
        // and the value from being read on a result that does not hold them.
        if (c.want.starts_with("!")) {
            ASSERT_FALSE(r) << c.want;
            EXPECT_EQ(r.error(), ProviderError::message_error(c.want.substr(1)));
        } else {
            ASSERT_TRUE(r) << c.want;
            EXPECT_EQ(*r, c.want);
        }
    }
}

TEST(QwenMessages, ExactTexts) {
    // The voice both where the service's public reference reads it and under "audio.output".
    EXPECT_EQ(session_update("en", "Tina"),
              R"({"session":{"audio":{"input":{"turn_detection":{"type":"server_vad"}},"output":{"voice":"Tina"}},)"
              R"("output_modalities":["text","audio"],"translation":{"language":"en"},"voice":"Tina"},)"
              R"("type":"session.update"})");
    // A voice that is not built in makes this a clone session: the clone switch appears, "never"
    // goes with a voice that already exists, and the turn detection sent for "Tina" is absent.
    EXPECT_EQ(session_update("ja", "vc-abc123"),
              R"({"session":{"audio":{"output":{"voice":"vc-abc123"}},"enable_voice_clone":true,)"
              R"("output_modalities":["text","audio"],"translation":{"language":"ja"},"voice":"vc-abc123",)"
              R"("voice_clone_options":{"frequency":"never"}},"type":"session.update"})");
    // The realtime clone has no voice id yet, so it names "default" and asks for cloning with
    // "always".
    EXPECT_EQ(voice_clone_options("fr"),
              R"({"session":{"audio":{"output":{"voice":"default"}},"enable_voice_clone":true,)"
              R"("output_modalities":["text","audio"],"translation":{"language":"fr"},"voice":"default",)"
              R"("voice_clone_options":{"frequency":"always"}},"type":"session.update"})");
    std::vector<std::uint8_t> pcm{1, 2, 3, 4};
    // Bytes 1, 2, 3 become "AQID"; the fourth stands alone and becomes "BA==" with its padding.
    EXPECT_EQ(audio_message_text(pcm), R"({"audio":"AQIDBA==","type":"input_audio_buffer.append"})");
    // The service's answer to this is "session.finished", which the events table reads as
    // Finished.
    EXPECT_EQ(session_finish_message(), R"({"type":"session.finish"})");
}

// An event counts only in the phase that waits for it. "session.updated" before "session.created"
// is ignored, since no configuration has been sent that it could confirm. An error counts in both
// phases, but only as the type of a JSON object: the bare word in other text is ignored, and so is
// a type that is not a string.
TEST(QwenSetup, PhasesTable) {
    struct Case { SetupPhase phase; std::string text; SetupStep step; };
    const Case cases[] = {
        {SetupPhase::AwaitCreated, R"({"type":"session.created"})", SetupStep::SendConfiguration},
        {SetupPhase::AwaitCreated, R"({"type":"session.updated"})", SetupStep::Ignore},
        {SetupPhase::AwaitCreated, R"({"type":"error","error":{}})", SetupStep::Error},
        {SetupPhase::AwaitCreated, "not json error", SetupStep::Ignore},
        {SetupPhase::AwaitUpdated, R"({"type":"session.updated"})", SetupStep::Updated},
        {SetupPhase::AwaitUpdated, R"({"type":"session.created"})", SetupStep::Ignore},
        {SetupPhase::AwaitUpdated, R"({"type":"error"})", SetupStep::Error},
        {SetupPhase::AwaitUpdated, R"({"type":7})", SetupStep::Ignore},
    };
    for (const auto& c : cases) EXPECT_EQ(read_setup_event(c.phase, c.text), c.step) << c.text;
}

TEST(QwenSetup, ConfigLineAndVoiceConfirmation) {
    // The line reports what the server echoed. The duration is printed as Some(500) when it is a
    // whole number from zero up; the -1 and the 1.5 below give None.
    EXPECT_EQ(config_line(3, R"({"type":"session.updated","session":{"audio":{"input":{"turn_detection":{"type":"server_vad","silence_duration_ms":500}}}}})", true),
              "VOKARI_QWEN_CONFIG session=3 turn_detection=server_vad silence_duration_ms=Some(500) builtin_voice=true");
    // A detection type the adapter does not know is printed as "unspecified", so the server's own
    // word does not get into the log.
    EXPECT_EQ(config_line(4, R"({"session":{"audio":{"input":{"turn_detection":{"type":"semantic","silence_duration_ms":-1}}}}})", false),
              "VOKARI_QWEN_CONFIG session=4 turn_detection=unspecified silence_duration_ms=None builtin_voice=false");
    EXPECT_EQ(config_line(5, R"({"session":{"audio":{"input":{"turn_detection":{"type":"speaker_detection","silence_duration_ms":1.5}}}}})", false),
              "VOKARI_QWEN_CONFIG session=5 turn_detection=speaker_detection silence_duration_ms=None builtin_voice=false");
    // Text that is not JSON gives no line at all, where a missing or odd field still gives one.
    EXPECT_FALSE(config_line(6, "nope", true));

    EXPECT_TRUE(confirm_voice(R"({"session":{"audio":{"output":{"voice":"default"}}}})", "default"));
    // An echo that cannot be read and an echo with another voice are both refusals, with different
    // texts.
    EXPECT_EQ(confirm_voice("nope", "default").error().to_string(), "invalid qwen voice confirmation");
    EXPECT_EQ(confirm_voice(R"({"session":{"audio":{"output":{"voice":"Tina"}}}})", "default").error().to_string(),
              "qwen selected voice mode was not confirmed by server");
}

// The echo of either shape confirms the voice: the public reference's ("voice" of the session) or
// the nested one; a voice named differently in either place refuses it.
TEST(QwenSetup, VoiceConfirmationTable) {
    struct Case { const char* echo; const char* sent; bool confirmed; };
    // Each place that names a voice has to name the one sent, so a right name in one place does
    // not make up for "Tina" in the other. A voice that is not a string confirms nothing. If no
    // voice is named, the clone switch alone is enough for "default" but not for "vc-1", because
    // it does not say which saved voice is in use.
    const Case cases[] = {
        {R"({"session":{"voice":"default","enable_voice_clone":true}})", "default", true},
        {R"({"session":{"voice":"vc-1","voice_clone_options":{"frequency":"never"}}})", "vc-1", true},
        {R"({"session":{"voice":"Cherry"}})", "default", false},
        {R"({"session":{"voice":"Cherry"}})", "vc-1", false},
        {R"({"session":{"voice":"default","audio":{"output":{"voice":"default"}}}})", "default", true},
        {R"({"session":{"voice":"default","audio":{"output":{"voice":"Tina"}}}})", "default", false},
        {R"({"session":{"voice":"Tina","audio":{"output":{"voice":"default"}}}})", "default", false},
        {R"({"session":{"voice":7}})", "default", false},
        {R"({"session":{"enable_voice_clone":true}})", "default", true},
        {R"({"session":{"enable_voice_clone":true}})", "vc-1", false},
        {R"({"session":{}})", "default", false},
    };
    for (const auto& c : cases) {
        // Adds the echo to the message of any check that fails inside this round.
        SCOPED_TRACE(c.echo);
        auto r = confirm_voice(c.echo, c.sent);
        EXPECT_EQ(bool(r), c.confirmed);
        // All refusals of this table share one error code, so callers can tell the case without
        // comparing texts.
        if (!r) EXPECT_EQ(r.error().code, vokari::ErrorCode::QwenVoiceNotConfirmed);
    }
}

TEST(QwenReader, EventsTable) {
    using SM = ServerMessage;
    struct Case { std::string text; SM want; };
    // Speech that cannot be decoded gives an Audio without bytes, not Ignore: "AQI" lacks its
    // padding. An empty text delta is ignored because it adds nothing, but a "done" without text
    // is kept as a Final, since it ends the turn. Usage needs both a response id that is not empty
    // and a total; if either is missing, a notice takes its place. An error keeps the whole
    // message as its text.
    const Case cases[] = {
        {R"({"type":"response.audio.delta","delta":"AQI="})", SM::Audio{{1, 2}}},
        {R"({"type":"response.audio.delta","delta":"AQI"})", SM::Audio{}},
        {R"({"type":"response.audio.delta"})", SM::Audio{}},
        {R"({"type":"response.audio.delta","delta":5})", SM::Audio{}},
        {R"({"type":"response.text.delta","delta":"Hel"})", SM::Transcript{"Hel", true, TranscriptStage::Delta}},
        {R"({"type":"response.audio_transcript.delta","delta":"lo"})", SM::Transcript{"lo", true, TranscriptStage::Delta}},
        {R"({"type":"response.audio_transcript.delta","delta":""})", SM::Ignore{}},
        {R"({"type":"response.audio_transcript.done","transcript":"Hello"})", SM::Transcript{"Hello", true, TranscriptStage::Final}},
        {R"({"type":"response.audio_transcript.done"})", SM::Transcript{"", true, TranscriptStage::Final}},
        {R"({"type":"conversation.item.input_audio_transcription.delta","delta":"你"})", SM::Transcript{"你", false, TranscriptStage::Delta}},
        {R"({"type":"conversation.item.input_audio_transcription.delta","delta":""})", SM::Ignore{}},
        {R"({"type":"conversation.item.input_audio_transcription.completed"})", SM::Transcript{"", false, TranscriptStage::Final}},
        {R"({"type":"session.finished"})", SM::Finished{}},
        {R"({"type":"error","error":{"message":"x"}})", SM::Error{R"({"type":"error","error":{"message":"x"}})"}},
        {R"({"type":"input_audio_buffer.speech_started"})", SM::Ignore{}},
        {"not json", SM::Ignore{}},
        {R"({"type":"response.done","response":{"id":"r1","usage":{"total_tokens":5}}})",
         SM::Usage{TokenUsage{5, {}, {}, {}, {}, {}, {}, {}}, "r1", false}},
        {R"({"type":"response.done","response":{"usage":{"total_tokens":5}}})", SM::Status{SM::Status::Notice::UsageUnavailable}},
        {R"({"type":"response.done","response":{"id":"","usage":{"total_tokens":5}}})", SM::Status{SM::Status::Notice::UsageUnavailable}},
        {R"({"type":"response.done","response":{"id":"r2","usage":{"input_tokens":5}}})", SM::Status{SM::Status::Notice::UsageUnavailable}},
        {R"({"type":"response.done","response":{"id":"r3"}})", SM::Status{SM::Status::Notice::UsageUnavailable}},
    };
    for (const auto& c : cases) EXPECT_EQ(read_server_event(c.text), c.want) << c.text;
}

// Speech deltas are read without a document when they are plain; every shape must read as the
// full parser reads it, for Qwen's and OpenAI's speech alike.
TEST(QwenReader, SpeechDeltasReadAsTheFullParserReadsThem) {
    using SM = ServerMessage;
    // The brackets are balanced, so the value is refused for its depth alone.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    struct Case { std::string text; SM want; };
    // "@" stands for the event type and is filled in below. Of members with the same name the last
    // one counts, and members inside "meta" do not count at all. A fault after the speech still
    // spoils the whole message, so the reader cannot return the audio as soon as it finds it. Long
    // numbers pass, but 1e400 is beyond a double and is refused. A byte order mark at the front is
    // skipped.
    const Case cases[] = {
        {R"({"delta":"AQI=","type":"@"})", SM::Audio{{1, 2}}},
        {" \t\r\n{ \"type\" : \"@\" , \"delta\" : \"AQI=\" }\n", SM::Audio{{1, 2}}},
        {R"({"type":"@","delta":"AQI=","delta":"AAA="})", SM::Audio{{0, 0}}},
        {R"({"type":"@","delta":"AQI=","delta":null})", SM::Audio{}},
        {R"({"type":"@","delta":"AQI=","type":"other"})", SM::Ignore{}},
        {R"({"type":"@","meta":{"delta":"AAA=","type":"x","n":[1,-2,0,true,false,null,{}]},"delta":"AQI="})", SM::Audio{{1, 2}}},
        {R"({"type":"@","delta":"AQ\u0049="})", SM::Audio{{1, 2}}},
        {R"({"type":"@","delta":"AQI=","note":"a\"b"})", SM::Audio{{1, 2}}},
        {R"({"type":"@","delta":"AQI=","note":"é"})", SM::Audio{{1, 2}}},
        {R"({"type":"@","delta":"AQI=","n":123456789012345678901234})", SM::Audio{{1, 2}}},
        {R"({"type":"@","delta":"AQI=","n":-0.5e2})", SM::Audio{{1, 2}}},
        {R"({"type":"@","delta":"AQI=","n":1e400})", SM::Ignore{}},
        {R"({"type":"@","delta":"AQI=","n":01})", SM::Ignore{}},
        {R"({"type":"@","delta":"AQI=","n":-})", SM::Ignore{}},
        {R"({"type":"@","delta":"AQI=",})", SM::Ignore{}},
        {R"({"type":"@","delta":"AQI="} x)", SM::Ignore{}},
        {R"({"type":"@","delta":"AQI=")", SM::Ignore{}},
        {R"({"type":"@","delta":"AQI=","c":"a)" "\x01" R"(b"})", SM::Ignore{}},
        {R"({"type":"@","delta":"AQI=","x":tru})", SM::Ignore{}},
        {R"({"type":"@","delta":"AQI=","x":)" + deep + "}", SM::Ignore{}},
        {R"([{"type":"@","delta":"AQI="}])", SM::Ignore{}},
        {"\xEF\xBB\xBF" R"({"type":"@","delta":"AQI="})", SM::Audio{{1, 2}}},
        // Long strings are passed eight bytes at a time: a stop at any place of a group counts.
        {R"({"type":"@","delta":"AQIDBAUGBwgJCgsMDQ4PEBES"})",
         SM::Audio{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}}},
        {R"({"type":"@","delta":"AQI=","note":"abcdefghi\"jklmnopq"})", SM::Audio{{1, 2}}},
        {R"({"type":"@","delta":"AQI=","note":"abcdefghijklm\\nopq"})", SM::Audio{{1, 2}}},
        {R"({"type":"@","delta":"AQI=","note":"abcdefghijklmnoé"})", SM::Audio{{1, 2}}},
        {R"({"type":"@","delta":"AQI=","c":"abcdefghijk)" "\x01" R"(lmnop"})", SM::Ignore{}},
        {R"({"type":"@","delta":"AQI=","note":"abcdefghijklmnop)", SM::Ignore{}},
    };
    for (const auto& c : cases) {
        // The same texts go through both readers, Qwen's and OpenAI's, each with the event type it
        // knows.
        for (const std::string type : {"response.audio.delta", "session.output_audio.delta"}) {
            std::string text = c.text;
            // The search begins at the front again after each replacement; it ends because neither
            // type contains the mark.
            for (auto at = text.find('@'); at != std::string::npos; at = text.find('@')) text.replace(at, 1, type);
            const SM got = type == "response.audio.delta" ? read_server_event(text) : openai::read_delta_event(text);
            EXPECT_EQ(got, c.want) << text;
        }
    }
}

// Long strings are passed many bytes at a time: a character that ends or spoils a plain string
// counts at any place of a long run, in the speech's own Base64 as in another member.
TEST(QwenReader, AStopAnywhereInALongStringReadsAsTheFullParserReadsIt) {
    using SM = ServerMessage;
    // The same insertion is tried in the speech itself and in a member next to it, and the two
    // results may differ.
    struct Case { std::string inserted; SM in_delta, in_note; };
    // The escape decodes to one more "A". That makes 97 characters, which is no multiple of four,
    // so the speech is no longer Base64 while a note with it is still a good string.
    const Case cases[] = {
        {"\\u0041", SM::Audio{}, SM::Audio{{1, 2}}},  // escaped: a valid string, but no longer Base64
        {"\x01", SM::Ignore{}, SM::Ignore{}},          // a raw control character spoils the text
        {"\xC3\xA9", SM::Audio{}, SM::Audio{{1, 2}}},  // outside ASCII, valid UTF-8
        {"\"", SM::Ignore{}, SM::Ignore{}},            // the string ends early
    };
    // 96 characters are valid Base64 and long enough to fill several groups of 8, 16 or 32 bytes.
    const std::string run(96, 'A');
    for (const Case& c : cases) {
        // Steps of five share no factor with 8 or 16. The twenty places from 0 to 95 therefore
        // meet every offset within a group of either size, without trying each character.
        for (std::size_t at = 0; at <= run.size(); at += 5) {
            std::string spoiled = run;
            spoiled.insert(at, c.inserted);
            const std::string in_delta = R"({"type":"response.audio.delta","delta":")" + spoiled + R"("})";
            // The note stands before the speech, so the reader has to get past the long string
            // correctly to find the delta at all.
            const std::string in_note = R"({"type":"response.audio.delta","note":")" + spoiled + R"(","delta":"AQI="})";
            EXPECT_EQ(read_server_event(in_delta), c.in_delta) << in_delta;
            EXPECT_EQ(read_server_event(in_note), c.in_note) << in_note;
        }
        // The same run without the stop is plain.
        const SM plain = SM::Audio{{1, 2}};
        // Shows that the results above come from the inserted character and not from the length of
        // the run.
        EXPECT_EQ(read_server_event(R"({"type":"response.audio.delta","note":")" + run + R"(","delta":"AQI="})"), plain);
    }
}

TEST(QwenReader, UsageCountersTable) {
    // The counters are read one by one: a negative number or a string leaves that counter empty
    // and does not cost the others.
    auto u = read_usage(R"({"type":"response.done","response":{"id":"r9","usage":{
        "total_tokens":30,"input_tokens":10,"output_tokens":-1,
        "input_tokens_details":{"audio_tokens":7,"text_tokens":3,"image_tokens":"x"},
        "output_tokens_details":{"audio_tokens":15.5,"text_tokens":4}}}})");
    // Without this stop the lines below would read through an empty result.
    ASSERT_TRUE(u);
    EXPECT_EQ(u->response_id, "r9");
    EXPECT_FALSE(u->snapshot);
    EXPECT_EQ(u->usage.total_tokens, 30.0);
    EXPECT_EQ(u->usage.input_tokens, 10.0);
    EXPECT_FALSE(u->usage.output_tokens);  // negative
    EXPECT_EQ(u->usage.input_audio_tokens, 7.0);
    EXPECT_EQ(u->usage.input_text_tokens, 3.0);
    EXPECT_FALSE(u->usage.input_image_tokens);
    // A counter may have a fraction, unlike the silence duration of the configuration line.
    EXPECT_EQ(u->usage.output_audio_tokens, 15.5);
    EXPECT_EQ(u->usage.output_text_tokens, 4.0);
}
