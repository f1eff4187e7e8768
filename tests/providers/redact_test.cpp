#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "vokari/providers/base64.hpp"
#include "vokari/providers/events.hpp"
#include "vokari/providers/provider_error.hpp"
#include "vokari/providers/redact.hpp"

using namespace vokari::providers;

TEST(RedactSecrets, MarkersTable) {
    struct Case { std::string in, out; };
    const Case cases[] = {
        {"nothing to hide, key: value", "nothing to hide, key: value"},
        {"Authorization: Bearer sk-1\r\nHost: x", "Authorization: Bearer <redacted>\r\nHost: x"},
        {"authorization: Bearer tok", "authorization: Bearer <redacted>"},
        {"X-Api-Key: abc def", "X-Api-Key: <redacted> def"},
        {"x-api-key: abc\tdef", "x-api-key: <redacted>\tdef"},
        {"wss://h/p?key=AIza-1&alt=json", "wss://h/p?key=<redacted>&alt=json"},
        {R"({"error":"bad url ?key=abc"})", R"({"error":"bad url ?key=<redacted>"})"},
        {"AUTHORIZATION: BEARER xyz", "AUTHORIZATION: BEARER xyz"},
        {"X-API-KEY: key=abc", "X-API-KEY: key=<redacted>"},
        {"trailing key=", "trailing key=<redacted>"},
        {"X-Api-Key: abckey=def ghi", "X-Api-Key: <redacted> ghi"},
        {"monkey=banana split", "monkey=<redacted> split"},
        {"key=a,b;c} d", "key=<redacted> d"},
        {"key=a&key=b'key=c", "key=<redacted>&key=<redacted>'key=<redacted>"},
        {"key=abc\u3000rest key=x\u00a0y", "key=<redacted>\u3000rest key=<redacted>\u00a0y"},
        {"key=abc\u2028z key=q\u205fz key=r\u0085z", "key=<redacted>\u2028z key=<redacted>\u205fz key=<redacted>\u0085z"},
        {"key=caf\u00e9 ok", "key=<redacted> ok"},
        {"key=Authorization: Bearer X", "key=<redacted>"},
        {"key=X-Api-Key: secret tail", "key=<redacted> tail"},
        {"key=x-api-key: key=Authorization: Bearer s end", "key=<redacted> end"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(translate::redact_secrets(c.in), c.out) << c.in;
}

TEST(RedactSecrets, ManyValuesStayLinear) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "key=v&";
    std::string out = translate::redact_secrets(text);
    EXPECT_EQ(out.size(), text.size() + 20000 * 9);
}

TEST(RedactServiceText, OwnSecretWhateverItsLength) {
    struct Case { std::string text, secret, out; };
    const Case cases[] = {
        {"bad SECRET, SECRET and xSECRETx", "SECRET", "bad <redacted>, <redacted> and x<redacted>x"},
        {"short k9 key", "k9", "short <redacted> key"},
        {"no secret key=abc", "", "no secret key=<redacted>"},
        {"sk-SECRET then key=sk-SECRET", "sk-SECRET", "<redacted> then key=<redacted>"},
    };
    for (const auto& c : cases) EXPECT_EQ(translate::redact_service_text(c.text, c.secret), c.out) << c.text;
}

TEST(ProviderErrorText, KindsTable) {
    EXPECT_EQ(ProviderError::sample_rate_mismatch(48000, 16000).to_string(), "sample rate 48000 != 16000");
    EXPECT_EQ(ProviderError::missing_api_key(ProviderKind::Doubao).to_string(), "missing api key for DoubaoAst");
    EXPECT_EQ(ProviderError::missing_api_key(ProviderKind::Gemini).to_string(), "missing api key for GeminiLiveTranslate");
    EXPECT_EQ(ProviderError::missing_api_key(ProviderKind::OpenAI).to_string(), "missing api key for OpenAiTranslate");
    EXPECT_EQ(ProviderError::missing_api_key(ProviderKind::Qwen).to_string(), "missing api key for QwenLiveTranslate");
    EXPECT_EQ(ProviderError::text_error("a").to_string(), "a");
    EXPECT_EQ(ProviderError::message_error("b").to_string(), "b");
    EXPECT_EQ(ProviderError::timeout("c").to_string(), "c");
    EXPECT_EQ(ProviderError::network("c").form, ProviderError::Form::Timeout);
    EXPECT_EQ(ProviderError::protocol("c").form, ProviderError::Form::Message);
}

// A failure another part passes on keeps the code it was raised with and the words it came in,
// its code's name written once; words that merely hold a code's name carry none.
TEST(SessionErrorCode, APassedFailureKeepsItsRaisedCodeAndWords) {
    using vokari::Error;
    using vokari::ErrorCode;
    struct Case {
        ProviderError error;
        const char* words;
        ErrorCode code;
        const char* coded = nullptr;  // none: the words
    };
    const Case cases[] = {
        {passed_message(Error(ErrorCode::WebsocketProxyTimeout, "WEBSOCKET_PROXY_TIMEOUT").coded_words()), "WEBSOCKET_PROXY_TIMEOUT",
         ErrorCode::WebsocketProxyTimeout},
        {passed_message(Error(ErrorCode::ProviderWriteTimeout, "PROVIDER_WRITE_TIMEOUT: slow").coded_words()), "PROVIDER_WRITE_TIMEOUT: slow",
         ErrorCode::ProviderWriteTimeout},
        {passed_message(Error(ErrorCode::TranslationDirectionEnded, "TRANSLATION_DIRECTION_ENDED").coded_words()),
         "TRANSLATION_DIRECTION_ENDED", ErrorCode::TranslationDirectionEnded},
        {passed_text(Error(ErrorCode::MissingApiKey, "MISSING_API_KEY").coded_words()), "MISSING_API_KEY", ErrorCode::MissingApiKey},
        // the product's service's words lead with their code once
        {passed_message(Error(ErrorCode::NodeDraining, "NODE_DRAINING: busy").coded_words()), "NODE_DRAINING: busy", ErrorCode::NodeDraining},
        // words that merely begin with their code's name, not coded by the part that passed them
        // on, are the words: the code goes before them as before any others
        {passed_message(Error(ErrorCode::NodeDraining, "NODE_DRAINING: busy")), "NODE_DRAINING: busy",
         ErrorCode::NodeDraining, "NODE_DRAINING: NODE_DRAINING: busy"},
        {passed_message(Error(ErrorCode::NodeDraining, "NODE_DRAINING")), "NODE_DRAINING", ErrorCode::NodeDraining,
         "NODE_DRAINING: NODE_DRAINING"},
        // words that hold a code's name, passed on without a code, carry none
        {passed_text(Error(ErrorCode::None, "MISSING_API_KEY: x")), "MISSING_API_KEY: x", ErrorCode::None},
        {passed_text(Error(ErrorCode::None, "RTC_SPEAK_UNAVAILABLE")), "RTC_SPEAK_UNAVAILABLE", ErrorCode::None},
        {passed_message(Error(ErrorCode::None, "WEBSOCKET_PROXY_TIMEOUT")), "WEBSOCKET_PROXY_TIMEOUT", ErrorCode::None},
        {ProviderError::timeout("WEBSOCKET_PROXY_TIMEOUT"), "WEBSOCKET_PROXY_TIMEOUT", ErrorCode::None},
        // the code it was raised with is kept, whatever the words say
        {passed_message(Error(ErrorCode::ProviderWriteTimeout, "MISSING_API_KEY")), "MISSING_API_KEY",
         ErrorCode::ProviderWriteTimeout},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.code, c.code) << c.words;
        EXPECT_EQ(c.error.to_string(), c.words);
        EXPECT_EQ(c.error.coded_text(), c.coded ? c.coded : c.words);
    }
    // Words passed on as the account writes them and words the producer codes itself read the same.
    const ProviderError passed = passed_message(Error(ErrorCode::NodeDraining, "NODE_DRAINING: busy").coded_words());
    const ProviderError own = ProviderError::message_error("busy").coded(ErrorCode::NodeDraining);
    EXPECT_EQ(passed.detail(), "busy");
    EXPECT_EQ(own.detail(), "busy");
    EXPECT_EQ(own.coded_text(), passed.coded_text());
}

TEST(Base64, EncodeTable) {
    struct Case { std::string bytes, text; };
    const Case cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
                          {"\xff\xfe\xfd", "//79"}, {std::string("\0\0", 2), "AAA="}};
    for (const auto& c : cases) {
        std::vector<std::uint8_t> b(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(base64::encode(b), c.text);
        EXPECT_EQ(base64::decode(c.text), b) << c.text;
    }
    // 3,200 bytes of PCM take 4,268 characters.
    EXPECT_EQ(base64::encode(std::vector<std::uint8_t>(3200, 1)).size(), 4268u);
}

static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The definition read bit by bit: six bits a character, zero bits to fill the last one, "=" up to
// a multiple of four.
static std::string base64_by_bits(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    const std::size_t bits = bytes.size() * 8;
    for (std::size_t at = 0; at < bits; at += 6) {
        unsigned v = 0;
        for (std::size_t k = at; k < at + 6; ++k) v = v << 1 | (k < bits ? (bytes[k / 8] >> (7 - k % 8)) & 1u : 0u);
        out += kAlphabet[v];
    }
    while (out.size() % 4 != 0) out += '=';
    return out;
}

// Every byte value at every place of a group, against the definition.
TEST(Base64, EncodesEveryByteAtEveryPlaceAsItsBitsSay) {
    const auto by_bits = base64_by_bits;
    for (const std::size_t shift : {0u, 1u, 2u}) {
        for (const std::size_t tail : {0u, 1u, 2u}) {
            std::vector<std::uint8_t> bytes(shift, 0x5a);
            for (int v = 0; v < 256; ++v) bytes.push_back(static_cast<std::uint8_t>(v));
            bytes.insert(bytes.end(), tail, 0xa5);
            const std::string text = base64::encode(bytes);
            EXPECT_EQ(text, by_bits(bytes)) << shift << " " << tail;
            EXPECT_EQ(base64::decode(text), bytes) << shift << " " << tail;
        }
    }
}

TEST(Base64, DecodeRefusesNonCanonicalTable) {
    const char* refused[] = {
        "Zg",        // padding missing
        "Zg=",       // short padding
        "Zh==",      // unused bits set
        "Zm9=",      // unused bits set with one pad
        "Zm8",       // length not a multiple of 4
        "Zm 9v",     // white space
        "Zm9v\n",    // line break
        "Z===",      // too much padding
        "Zg==Zg==",  // padding inside
        "Zm=v",      // padding in the middle of a group
        "Zm9-",      // URL-safe alphabet
        "====",
    };
    for (const char* t : refused) EXPECT_FALSE(base64::decode(t)) << t;
}

// Every length up to a few long steps of the encoder and decoder, so each stops at every place
// in a step and hands the rest to the group-by-group code.
TEST(Base64, EveryLengthRoundTripsAsItsBitsSay) {
    std::uint32_t seed = 7;
    std::vector<std::uint8_t> bytes;
    for (std::size_t n = 0; n <= 100; ++n) {
        const std::string text = base64::encode(bytes);
        ASSERT_EQ(text, base64_by_bits(bytes)) << n;
        ASSERT_EQ(base64::decode(text), bytes) << n;
        std::string appended = "x";
        base64::append_encoded(appended, bytes);
        ASSERT_EQ(appended, "x" + text) << n;
        seed = seed * 1664525u + 1013904223u;
        bytes.push_back(static_cast<std::uint8_t>(seed >> 24));
    }
}

// A long text with one character outside the alphabet, "=" included, anywhere in it is refused,
// whichever place of a step it takes; every character of the alphabet there decodes.
TEST(Base64, DecodeRefusesAForeignCharacterAnywhereInALongText) {
    std::string valid;
    for (int k = 0; k < 3; ++k) valid += kAlphabet;  // 192 characters, no padding
    ASSERT_TRUE(base64::decode(valid));
    for (int c = 0; c < 256; ++c) {
        const bool known = kAlphabet.find(static_cast<char>(c)) != std::string::npos;
        for (std::size_t at = 0; at < 64; ++at) {
            std::string text = valid;
            text[at] = static_cast<char>(c);
            ASSERT_EQ(base64::decode(text).has_value(), known) << c << " at " << at;
        }
    }
}
