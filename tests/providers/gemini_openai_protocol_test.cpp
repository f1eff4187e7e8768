/*
 * Checks the Gemini and OpenAI protocol functions as plain text in and values out, with no
 * connection. For each service it covers the accepted target languages, the endpoint, the exact
 * messages sent, the set-up events and the reading of server messages. Most cases are independent
 * rows of a table. The exceptions are Gemini's caption turn and OpenAI's set-up state, which the
 * caller keeps and passes to each call, so those steps must run in the order written.
 */
#include <gtest/gtest.h>

#include "vokari/api/languages.hpp"
#include "vokari/providers/gemini/gemini_protocol.hpp"
#include "vokari/providers/openai/openai_protocol.hpp"

using namespace vokari::providers;
using SM = ServerMessage;

// Codes match exactly, with case and spaces counted. Chinese needs its script and Portuguese its
// region, so the bare zh and pt are refused.
TEST(GeminiProtocol, TargetsTable) {
    for (const char* ok : {"en", "zh-Hans", "zh-Hant", "pt-BR", "pt-PT", "fil", "zu", "no", "nb", "af", "ak"}) {
        EXPECT_TRUE(gemini::is_target_language(ok)) << ok;
    }
    for (const char* bad : {"zh", "pt", "yue", "EN", "cmn-CN", "", "en "}) EXPECT_FALSE(gemini::is_target_language(bad)) << bad;
    // The list the adapter checks is the service's 79 codes, in the service's order.
    const std::vector<std::string_view> want{
        "en", "zh-Hans", "zh-Hant", "af", "ak", "sq", "am", "ar", "hy", "az", "eu", "be", "bn", "bg", "my", "ca",
        "hr", "cs", "da", "nl", "et", "fil", "fi", "fr", "gl", "ka", "de", "el", "gu", "ha", "he", "hi", "hu",
        "is", "id", "it", "ja", "jv", "kn", "kk", "km", "rw", "ko", "lo", "lv", "lt", "mk", "ms", "ml", "mr",
        "mn", "ne", "no", "nb", "fa", "pl", "pt-BR", "pt-PT", "pa", "ro", "ru", "sr", "sd", "si", "sk", "sl",
        "es", "su", "sw", "sv", "ta", "te", "th", "tr", "uk", "ur", "uz", "vi", "zu"};
    auto list = vokari::api::service_target_languages(vokari::api::ProviderKind::Gemini);
    // Comparing vectors checks the order too, so a code that moved fails just like one that is
    // missing.
    EXPECT_EQ(std::vector<std::string_view>(list.begin(), list.end()), want);
}

TEST(GeminiProtocol, EndpointEncodesTheKey) {
    const std::string base =
        "wss://generativelanguage.googleapis.com/ws/google.ai.generativelanguage.v1beta.GenerativeService.BidiGenerateContent?key=";
    EXPECT_EQ(gemini::endpoint_url(std::nullopt, "AIza_b-c.d~e"), base + "AIza_b-c.d~e");
    // Letters, digits and - . _ ~ stay as they are and the rest becomes %XX. A raw & or # would
    // cut the key short, and a raw + can be read as a space, which itself becomes %20.
    EXPECT_EQ(gemini::endpoint_url(std::nullopt, "a&b=c#d e/f+%"), base + "a%26b%3Dc%23d%20e%2Ff%2B%25");
    EXPECT_EQ(gemini::endpoint_url(std::nullopt, ""), base);
    // A custom endpoint is taken as it is, and the key is not added to it.
    EXPECT_EQ(gemini::endpoint_url("ws://127.0.0.1:9/x", "k"), "ws://127.0.0.1:9/x");
}

TEST(GeminiProtocol, MessagesVerbatim) {
    // Compared as text, so the key order counts: the names come out sorted at each level.
    EXPECT_EQ(gemini::setup_message("fr"),
              R"({"setup":{"generationConfig":{"responseModalities":["AUDIO"],"translationConfig":{"echoTargetLanguage":false,"targetLanguageCode":"fr"}},"inputAudioTranscription":{},"model":"models/gemini-3.5-live-translate-preview","outputAudioTranscription":{}}})");
    std::vector<std::uint8_t> pcm(3200, 0);
    std::string audio = gemini::audio_message(pcm);
    EXPECT_TRUE(audio.starts_with(R"({"realtimeInput":{"audio":{"data":")"));
    EXPECT_TRUE(audio.ends_with(R"(","mimeType":"audio/pcm;rate=16000"}}})"));
    // Base64 turns each 3 bytes into 4 characters: 3,200 bytes need 1,067 groups, the last one
    // padded, which makes 4,268 characters.
    EXPECT_EQ(audio.size(), std::string(R"({"realtimeInput":{"audio":{"data":"","mimeType":"audio/pcm;rate=16000"}}})").size() + 4268);
}

// Only the presence of a top-level field counts, not its value: null completes the set-up or
// reports an error just as an object does. When both fields are there, setupComplete wins. Nested
// fields, arrays and text that is not JSON are ignored, so the set-up goes on waiting.
TEST(GeminiProtocol, SetupTable) {
    struct Case { std::string text; gemini::SetupStep step; };
    const Case cases[] = {
        {R"({"setupComplete":{}})", gemini::SetupStep::Complete},
        {R"({"setupComplete":null})", gemini::SetupStep::Complete},
        {R"({"setupComplete":null,"error":1})", gemini::SetupStep::Complete},
        {R"({"serverContent":{"setupComplete":{}}})", gemini::SetupStep::Ignore},
        {R"({"error":{"code":400,"message":"Invalid argument","status":"INVALID_ARGUMENT"}})", gemini::SetupStep::Error},
        {R"({"error":null})", gemini::SetupStep::Error},
        // Only the fields decide: words in a caption or a detail are text.
        {R"({"serverContent":{"inputTranscription":{"text":"an error, and goAway"}}})", gemini::SetupStep::Ignore},
        {R"({"x":"terrors"})", gemini::SetupStep::Ignore},
        {R"({"x":"Error"})", gemini::SetupStep::Ignore},
        {"not json but an error", gemini::SetupStep::Ignore},
        {R"(["error"])", gemini::SetupStep::Ignore},
        {"plain", gemini::SetupStep::Ignore},
    };
    for (const auto& c : cases) EXPECT_EQ(gemini::read_setup_message(c.text), c.step) << c.text;
}

// The order of the results is fixed: the speaker's caption, the translation, then audio. A goAway
// stands alone, and the caption that came with it is not reported. Empty captions give nothing.
TEST(GeminiProtocol, ServerMessagesTable) {
    using Out = std::vector<SM>;
    // Captions arrive as pieces to be appended, hence the Delta stage; output is true for the
    // translation.
    const auto delta = [](std::string text, bool output) { return SM::Transcript{std::move(text), output, TranscriptStage::Delta}; };
    struct Case { std::string text; Out want; };
    // AQI= is base64 for the bytes 1 and 2. Without its padding it does not decode and gives no
    // message, while empty data gives an empty Audio. Audio is taken from the first part only:
    // with a text part before it, nothing comes out. The 200 nested brackets are valid JSON and
    // must yield nothing instead of exhausting the stack.
    const Case cases[] = {
        {R"({"goAway":{"timeLeft":"5s"},"serverContent":{"inputTranscription":{"text":"x"}}})", {SM::Status{SM::Status::Notice::GoingAway}}},
        {R"({"goAway":{}})", {SM::Status{SM::Status::Notice::GoingAway}}},
        {"goAway without quotes", {}},
        {R"(not json "goAway")", {}},
        // A caption that says the words is a caption.
        {R"({"serverContent":{"outputTranscription":{"text":"goAway"}}})", {delta("goAway", true)}},
        {R"({"serverContent":{"inputTranscription":{"text":"\"goAway\": an error"}}})", {delta("\"goAway\": an error", false)}},
        {R"({"serverContent":{"inputTranscription":{"text":"in"},"outputTranscription":{"text":"out"}}})",
         {delta("in", false), delta("out", true)}},
        {R"({"serverContent":{"inputTranscription":{"text":""},"outputTranscription":{"text":"out"}}})", {delta("out", true)}},
        {R"({"serverContent":{"outputTranscription":{"text":"o"},"modelTurn":{"parts":[{"inlineData":{"data":"AQI="}}]}}})",
         {delta("o", true), SM::Audio{{1, 2}}}},
        {R"({"serverContent":{"modelTurn":{"parts":[{"inlineData":{"data":"AQI="}}]}}})", {SM::Audio{{1, 2}}}},
        {R"({"serverContent":{"modelTurn":{"parts":[{"inlineData":{"data":""}}]}}})", {SM::Audio{}}},
        {R"({"serverContent":{"modelTurn":{"parts":[{"inlineData":{"data":"AQI"}}]}}})", {}},
        {R"({"serverContent":{"modelTurn":{"parts":[{"text":"x"},{"inlineData":{"data":"AQI="}}]}}})", {}},
        // A turn that opened no caption has none to close.
        {R"({"serverContent":{"turnComplete":true}})", {}},
        {"[1,2", {}},
        {std::string(200, '[') + std::string(200, ']'), {}},
    };
    for (const auto& c : cases) {
        // Fresh for each row, so that a caption opened by one cannot be closed by another.
        gemini::CaptionTurn turn;
        EXPECT_EQ(gemini::read_server_message(c.text, turn), c.want) << c.text;
    }
}

// The pieces of one turn are the running text of its two captions; the turn's end closes them,
// also when it comes in the message of the last piece.
TEST(GeminiProtocol, TurnCompleteClosesTheCaptionsItsTurnOpened) {
    using Out = std::vector<SM>;
    const auto piece = [](std::string text, bool output, TranscriptStage stage = TranscriptStage::Delta) {
        return SM::Transcript{std::move(text), output, stage};
    };
    // Remembers between calls which of the two captions are open, so the same object must see each
    // message of the session in order.
    gemini::CaptionTurn turn;
    EXPECT_EQ(gemini::read_server_message(R"({"serverContent":{"inputTranscription":{"text":"Good morning,"}}})", turn),
              (Out{piece("Good morning,", false)}));
    // The value is read here, not just the field's presence: false closes nothing.
    EXPECT_EQ(gemini::read_server_message(R"({"serverContent":{"turnComplete":false}})", turn), Out{});
    // The last piece comes first and the closing after it. The Final has no text, since the pieces
    // have already delivered it all.
    EXPECT_EQ(gemini::read_server_message(
                  R"({"serverContent":{"inputTranscription":{"text":" everyone."},"turnComplete":true}})", turn),
              (Out{piece(" everyone.", false), piece("", false, TranscriptStage::Final)}))
        << "a turn with only the speaker's caption closes only that one";
    // The translation is written first in the JSON, yet the speaker's caption is still reported
    // first.
    EXPECT_EQ(gemini::read_server_message(
                  R"({"serverContent":{"outputTranscription":{"text":"早上好，"},"inputTranscription":{"text":"Hi"}}})", turn),
              (Out{piece("Hi", false), piece("早上好，", true)}));
    // This message holds only a translation, but the Hi of the message before opened the speaker's
    // caption, so both are closed. The closings come after the audio.
    EXPECT_EQ(gemini::read_server_message(
                  R"({"serverContent":{"outputTranscription":{"text":"各位。"},"modelTurn":{"parts":[{"inlineData":{"data":"AQI="}}]},"turnComplete":true}})",
                  turn),
              (Out{piece("各位。", true), SM::Audio{{1, 2}}, piece("", false, TranscriptStage::Final),
                   piece("", true, TranscriptStage::Final)}));
    // The closing reset the turn, so a second end finds nothing open.
    EXPECT_EQ(gemini::read_server_message(R"({"serverContent":{"turnComplete":true}})", turn), Out{})
        << "closed once";
}

// The opposite of Gemini for Portuguese: the bare pt is accepted and pt-BR is refused.
TEST(OpenAiProtocol, TargetsAndEndpoint) {
    for (const char* ok : {"en", "zh", "es", "pt", "fr", "ja", "ru", "de", "ko", "hi", "id", "vi", "it"}) {
        EXPECT_TRUE(openai::is_target_language(ok)) << ok;
    }
    for (const char* bad : {"EN", "eng", "pt-BR", "th", "", "e"}) EXPECT_FALSE(openai::is_target_language(bad)) << bad;
    EXPECT_EQ(openai::default_endpoint(), "wss://api.openai.com/v1/realtime/translations?model=gpt-realtime-translate");
    // The refused names are found in the query as well as in the path, but only in lower case.
    EXPECT_TRUE(openai::names_refused_model("wss://x/v1?model=gpt-live-1"));
    EXPECT_TRUE(openai::names_refused_model("wss://x/gpt-realtime-2.1/"));
    EXPECT_FALSE(openai::names_refused_model("wss://x/GPT-LIVE-1"));
    EXPECT_EQ(openai::bearer_value("sk-1"), "Bearer sk-1");
}

// Compared as text with sorted names, as for Gemini. AAEC is base64 for 0, 1, 2: three bytes fill
// one group, so there is no padding.
TEST(OpenAiProtocol, MessagesVerbatim) {
    EXPECT_EQ(openai::session_update("en"), R"({"session":{"audio":{"output":{"language":"en"}}},"type":"session.update"})");
    EXPECT_EQ(openai::session_close_message(), R"({"type":"session.close"})");
    std::vector<std::uint8_t> pcm{0, 1, 2};
    EXPECT_EQ(openai::encode_audio_message(pcm), R"({"audio":"AAEC","type":"session.input_audio_buffer.append"})");
}

// Only the event that the current state waits for moves it on: an early updated and a repeated
// created change nothing.
TEST(OpenAiProtocol, SetupSequence) {
    using S = openai::SetupState;
    using O = openai::SetupOutcome;
    S state = S::AwaitCreated;
    EXPECT_EQ(openai::read_setup_event(state, R"({"type":"session.updated"})"), O::Continue);
    EXPECT_EQ(state, S::AwaitCreated);
    EXPECT_EQ(openai::read_setup_event(state, R"({"type":"session.created"})"), O::Continue);
    EXPECT_EQ(state, S::AwaitUpdated);
    EXPECT_EQ(openai::read_setup_event(state, R"({"type":"session.created"})"), O::Continue);
    EXPECT_EQ(state, S::AwaitUpdated);
    // An error is reported through the outcome and leaves the state alone, which is why the
    // updated after it still leads to Ready.
    EXPECT_EQ(openai::read_setup_event(state, R"({"type":"error","error":{}})"), O::Error);
    EXPECT_EQ(openai::read_setup_event(state, R"({"type":"session.updated"})"), O::Continue);
    // The outcome was only Continue, so the caller learns from the state, not from the result,
    // that the set-up is done.
    EXPECT_EQ(state, S::Ready);
}

// Each event gives exactly one message, with Ignore where there is nothing to pass on; Gemini's
// reader returns a list that may be empty.
TEST(OpenAiProtocol, DeltaEventsTable) {
    struct Case { std::string text; SM want; };
    // An error carries the whole event as received, with the key still in it. Audio that is
    // missing or does not decode gives an empty Audio, not Ignore, while an empty or non-string
    // caption is ignored. The type must match in full: a known name with more text behind it is
    // not that event.
    const Case cases[] = {
        {R"({"type":"error","error":{"message":"key=sk-1"}})", SM::Error{R"({"type":"error","error":{"message":"key=sk-1"}})"}},
        {R"({"type":"session.closed"})", SM::Finished{}},
        {R"({"type":"session.output_audio.delta","delta":"AQI="})", SM::Audio{{1, 2}}},
        {R"({"type":"session.output_audio.delta"})", SM::Audio{}},
        {R"({"type":"session.output_audio.delta","delta":"AQI"})", SM::Audio{}},
        {R"({"type":"session.input_transcript.delta","delta":"hi"})", SM::Transcript{"hi", false, TranscriptStage::Delta}},
        {R"({"type":"session.output_transcript.delta","delta":"yo"})", SM::Transcript{"yo", true, TranscriptStage::Delta}},
        {R"({"type":"session.output_transcript.delta","delta":""})", SM::Ignore{}},
        {R"({"type":"session.output_transcript.delta","delta":3})", SM::Ignore{}},
        {R"({"type":"err"})", SM::Ignore{}},
        {R"({"type":"session.output_transcript.delta.x.y.z"})", SM::Ignore{}},
        {R"({"type":5})", SM::Ignore{}},
        {"session.closed", SM::Ignore{}},
    };
    for (const auto& c : cases) EXPECT_EQ(openai::read_delta_event(c.text), c.want) << c.text;
}
