// The voice cloning clients against the fake services over real TLS on 127.0.0.1.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "vokari/peers/voice_clone_peer.hpp"
#include "vokari/providers/base64.hpp"
#include "vokari/providers/enrollment/doubao_enrollment.hpp"
#include "vokari/providers/enrollment/qwen_enrollment.hpp"
#include "vokari/providers/provider_hosts.hpp"

namespace vokari::providers::voice_enrollment {

namespace {

// The hosts the clients name; the tests resolve them to the fakes.
std::vector<std::string> service_hosts() {
    return {std::string(hosts::qwen_beijing()), std::string(hosts::qwen_intl()), std::string(hosts::doubao())};
}
using peers::CloneAnswer;

template <class T>
T run(boost::asio::awaitable<T> op) {
    // The caller's own thread drives the coroutine: nothing moves until io.run(), which returns
    // once the context has no work left. Only then may the future be read, since get() before
    // run() would wait forever on a result nobody is producing. An exception thrown inside the
    // coroutine comes out of get() and fails the test.
    boost::asio::io_context io;
    auto fut = boost::asio::co_spawn(io, std::move(op), boost::asio::use_future);
    io.run();
    return fut.get();
}

// Just enough of a WAV for the header check: the two marks at offsets 0 and 8, with zeros
// everywhere else. n must be at least 4, because the RIFF mark is copied without a size test; from
// 4 to 11 bytes the WAVE mark is left out.
std::vector<std::uint8_t> wav_of_size(std::size_t n) {
    std::vector<std::uint8_t> out(n, 0);
    const std::string_view riff = "RIFF", wave = "WAVE";
    std::copy(riff.begin(), riff.end(), out.begin());
    if (n >= 12) std::copy(wave.begin(), wave.end(), out.begin() + 8);
    return out;
}

// Sends a client to the fake: the resolver ignores the name asked for and gives the peer's
// authority, while the peer's CA is added to the trusted roots so that the TLS handshake can
// succeed. The address is captured by value, so the options hold no reference to the peer, but the
// peer must still be alive when a request runs.
TransportOptions to_peer(const peers::VoiceClonePeer& peer) {
    TransportOptions t;
    t.extra_roots_pem = {peers::VoiceClonePeer::ca_pem()};
    const std::string where = peer.authority();
    t.resolve = [where](std::string_view) { return std::optional<std::string>(where); };
    return t;
}

// An empty workspace selects the region's shared host; a non-empty one becomes part of the host
// name.
QwenVoiceScope beijing(std::string workspace = "") { return QwenVoiceScope{QwenRegion::Beijing, std::move(workspace)}; }

TEST(EnrollmentFrame, ApiKeyCheck) {
    struct Case {
        std::string key;
        std::optional<ErrorCode> refused;
    };
    // A key of nothing but whitespace counts as missing, while a line break or DEL next to other
    // characters makes it invalid. An inner tab, outer spaces and UTF-8 bytes above 0x7f all pass.
    const Case cases[] = {
        {"   ", ErrorCode::MissingApiKey},     {"", ErrorCode::MissingApiKey},       {"ab\tcd", std::nullopt},
        {"ab\ncd", ErrorCode::VoiceEnrollmentInvalid},        {"ab\x7f", ErrorCode::VoiceEnrollmentInvalid},       {" sk-1 ", std::nullopt},
        {"sk-\xe4\xb8\xad", std::nullopt},
    };
    for (const auto& c : cases) {
        auto r = api_key_header(c.key);
        if (!c.refused) {
            ASSERT_TRUE(r) << c.key;
            EXPECT_EQ(r->value, c.key) << "sent unchanged, not trimmed";
        } else {
            ASSERT_FALSE(r) << c.key;
            EXPECT_EQ(r.error().code, *c.refused);
        }
    }
    // A lone newline is both blank and a forbidden character. The blank test wins, so the user is
    // told that the key is missing and not that it is malformed.
    EXPECT_EQ(api_key_header("\n").error().message, "voice enrollment api key is missing");
    EXPECT_EQ(api_key_header("a\rb").error().message, "invalid voice enrollment api key");
}

TEST(EnrollmentFrame, ReferenceWavLimits) {
    struct Case {
        std::size_t size;
        bool qwen;
        const char* refused;  // nullptr: accepted
    };
    // Rows come in pairs on either side of a bound: 44 bytes is the smallest file taken, 9,999,999
    // the largest for a plain upload and 7,499,982 the largest when the flag asks for the Qwen
    // bound. A file that is too short is reported as not being a WAV, not as a size error.
    const Case cases[] = {
        {44, false, nullptr},
        {43, false, "voice reference must be a WAV file"},
        {9'999'999, false, nullptr},
        {10'000'000, false, "voice reference exceeds upload size limit"},
        {7'499'982, true, nullptr},
        {7'499'983, true, "voice reference exceeds upload size limit"},
    };
    for (const auto& c : cases) {
        auto wav = wav_of_size(c.size);
        auto r = check_reference_wav(wav, c.qwen);
        if (!c.refused) EXPECT_TRUE(r) << c.size;
        else {
            ASSERT_FALSE(r) << c.size;
            EXPECT_EQ(r.error().message, c.refused);
        }
    }
    // The RIFF mark and the size stay valid here, so the refusal can come only from the damaged
    // WAVE mark at offset 8.
    auto not_wave = wav_of_size(100);
    not_wave[8] = 'X';
    EXPECT_FALSE(check_reference_wav(not_wave, false));
    // The Qwen bound keeps the data URI within the upload limit, exactly at the edge.
    const std::size_t uri = 22 + 4 * ((kQwenWavLimit + 2) / 3);
    // The 22 is the length of "data:audio/wav;base64,", and base64 turns each started group of 3
    // bytes into 4 characters. For 7,499,982 bytes that is 22 + 4 * 2,499,994 = 9,999,998. One
    // byte more starts another group and gives 10,000,002, which is over the limit.
    EXPECT_LT(uri, kUploadLimit + 1);
    EXPECT_GT(22 + 4 * ((kQwenWavLimit + 1 + 2) / 3), kUploadLimit);
}

TEST(EnrollmentFrame, ReplySuccessAndFailureTable) {
    struct Case {
        unsigned status;
        std::string body;
        // Tells read_reply whether a failure of this request may leave its effect in doubt. The
        // two InternalError rows differ in this flag alone: true gives the ResultUnknown code,
        // false the plain rejection.
        bool policy;
        std::optional<ErrorCode> failure;  // none: success
        bool result_unknown = false;
        std::optional<std::string> code = std::nullopt;
    };
    // A 200 succeeds when "code" is absent or is the integer 0 or 20000000. The string "0", the
    // float 0.0 and null are rejections, so the JSON type matters as well as the value. With the
    // policy on, 500, 503, 302 and an unreadable 200 leave the result unknown, while 401, 404 and
    // a 200 carrying an error code are definite refusals.
    const Case cases[] = {
        {200, R"({"output":1})", true, std::nullopt},
        {200, R"({"code":0})", true, std::nullopt},
        {200, R"({"code":20000000})", true, std::nullopt},
        {200, R"({"code":"0"})", true, ErrorCode::VoiceEnrollmentRejected, false, "0"},
        {200, R"({"code":0.0})", true, ErrorCode::VoiceEnrollmentRejected, false, "0.0"},
        {200, R"({"code":null})", true, ErrorCode::VoiceEnrollmentRejected, false},
        {200, R"({"code":45000001})", true, ErrorCode::VoiceEnrollmentRejected, false, "45000001"},
        {500, R"({"code":"InternalError"})", true, ErrorCode::VoiceEnrollmentRejectedResultUnknown, true, "InternalError"},
        {500, R"({"code":"InternalError"})", false, ErrorCode::VoiceEnrollmentRejected, false, "InternalError"},
        {404, R"({})", true, ErrorCode::VoiceEnrollmentRejected, false},
        {401, R"({"code":"InvalidApiKey"})", true, ErrorCode::VoiceEnrollmentRejected, false, "InvalidApiKey"},
        {200, "", true, ErrorCode::VoiceEnrollmentResponseInvalidResultUnknown, true},
        {200, "not json", false, ErrorCode::VoiceEnrollmentResponseInvalid, false},
        {503, "", true, ErrorCode::VoiceEnrollmentRejectedResultUnknown, true},
        {302, R"({})", true, ErrorCode::VoiceEnrollmentRejectedResultUnknown, true},
    };
    for (const auto& c : cases) {
        auto r = read_reply(c.status, c.body, "sk-secret", c.policy);
        SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
        if (!c.failure) {
            EXPECT_TRUE(r);
            continue;
        }
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code, *c.failure);
        EXPECT_EQ(failure::result_unknown(r.error().code), c.result_unknown);
        // Only the two rejection codes carry the HTTP status and the service's code. An unreadable
        // reply has neither to offer, so those rows skip these checks. A null or absent service
        // code shows up as an empty subject.
        if (c.failure == ErrorCode::VoiceEnrollmentRejected || c.failure == ErrorCode::VoiceEnrollmentRejectedResultUnknown) {
            EXPECT_EQ(r.error().number, std::optional<std::int64_t>(c.status));
            EXPECT_EQ(r.error().subject, c.code.value_or("")) << "the service's own code";
        }
    }
    // A code that carries the user's key is never reported.
    auto leaked = read_reply(400, R"({"code":"bad-sk-secret-key"})", "sk-secret", true);
    // The key sits inside a longer code, so comparing for equality would miss it: the whole code
    // is dropped when it contains the key anywhere. The refusal itself is still reported.
    ASSERT_FALSE(leaked);
    EXPECT_EQ(leaked.error().subject, "");
    EXPECT_EQ(read_reply(200, R"({"code":"0"})", "k", true).error().message,
              R"(voice enrollment rejected (HTTP 200, code=Some("0"), result_unknown=false))");
    EXPECT_EQ(read_reply(503, "", "k", true).error().message,
              "voice enrollment rejected (HTTP 503, code=None, result_unknown=true)");
}

TEST(EnrollmentFrame, RequestIdsAreFreshVersion4Uuids) {
    const auto a = new_uuid_v4(), b = new_uuid_v4();
    EXPECT_NE(a, b);
    ASSERT_EQ(a.size(), 36u);
    // In the 8-4-4-4-12 layout, index 14 opens the third group and holds the version digit. Index
    // 19 opens the fourth and holds the variant, whose top bits 10 leave only 8, 9, a or b.
    EXPECT_EQ(a[14], '4');
    EXPECT_NE(std::string("89ab").find(a[19]), std::string::npos);
    for (char c : a) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-');
}

TEST(QwenEnrollment, EndpointByRegionAndWorkspace) {
    auto url = [](QwenRegion region, std::string ws) { return qwen::customization_url(QwenVoiceScope{region, std::move(ws)}); };
    EXPECT_EQ(*url(QwenRegion::Beijing, ""), "https://" + std::string(hosts::qwen_beijing()) + std::string(qwen::kCustomizationPath));
    EXPECT_EQ(*url(QwenRegion::Intl, ""), "https://" + std::string(hosts::qwen_intl()) + std::string(qwen::kCustomizationPath));
    EXPECT_EQ(*url(QwenRegion::Beijing, "ws-1a"),
              "https://ws-1a" + std::string(hosts::kQwenBeijingWorkspaceDomain) + std::string(qwen::kCustomizationPath));
    EXPECT_NE(hosts::kQwenBeijingWorkspaceDomain.find("cn-beijing"), std::string_view::npos);
    // The workspace becomes the first label of the host name, so it follows the rules for a DNS
    // label: lowercase, no space, no hyphen at either end and at most 63 characters. The
    // 64-character row fails and the 63-character one below passes.
    for (const std::string& bad : std::vector<std::string>{"-ws", "ws-", "Ws", std::string(64, 'a'), "w s"}) {
        auto r = url(QwenRegion::Beijing, bad);
        ASSERT_FALSE(r) << bad;
        EXPECT_EQ(r.error().message, "invalid qwen voice workspace");
    }
    EXPECT_TRUE(url(QwenRegion::Intl, std::string(63, 'a')));
}

TEST(QwenEnrollment, CreationBodyChecksAndLayout) {
    auto wav = wav_of_size(64);
    struct Case {
        std::string name, language;
        std::optional<std::string> text;
        const char* refused;
    };
    // 2000 characters of three UTF-8 bytes each, 6000 bytes in all. Its acceptance shows that the
    // text limit counts characters and not bytes; adding a single "x" makes 2001 and is refused.
    const std::string zh2000 = [] {
        std::string s;
        for (int i = 0; i < 2000; ++i) s += "\xe4\xb8\xad";
        return s;
    }();
    // The names of 16 and 17 letters mark the upper bound, and the language must match exactly, so
    // "ZH" is refused. Each refused row breaks one rule only, which ties its message to that rule.
    const Case cases[] = {
        {"a", "zh", std::nullopt, nullptr},
        {"abcdefghijklmnop", "en", zh2000, nullptr},
        {"abcdefghijklmnopq", "zh", std::nullopt, "qwen voice name must be 1..16 ASCII letters, digits or underscores"},
        {"a-b", "zh", std::nullopt, "qwen voice name must be 1..16 ASCII letters, digits or underscores"},
        {"", "zh", std::nullopt, "qwen voice name must be 1..16 ASCII letters, digits or underscores"},
        {"ok", "ZH", std::nullopt, "voice reference language must be zh or en"},
        {"ok", "zh", zh2000 + "x", "voice reference text is too long"},
    };
    for (const auto& c : cases) {
        auto body = qwen::creation_body(c.name, wav, c.language, c.text);
        if (c.refused) {
            ASSERT_FALSE(body) << c.name;
            EXPECT_EQ(body.error().message, c.refused);
        } else {
            EXPECT_TRUE(body) << c.name;
        }
    }
    auto body = qwen::creation_body("weekly01", wav, "zh", std::nullopt);
    ASSERT_TRUE(body);
    // The whole text is compared, so a key that is added, renamed or moved fails the test. Keys
    // come out in alphabetical order at each level, and a reference without a transcript leaves
    // out "text" altogether instead of sending null.
    const std::string expected =
        R"({"input":{"action":"create","audio":{"data":"data:audio/wav;base64,)" + base64::encode(wav) +
        R"("},"language":"zh","preferred_name":"weekly01","target_model":"qwen3.8-livetranslate-flash-realtime"},)"
        R"("model":"qwen-voice-enrollment","parameters":{"voice_clone_mode":"normal"}})";
    EXPECT_EQ(body->dump(), expected);
}

TEST(QwenEnrollment, CreatedVoiceReading) {
    const auto scope = beijing("team");
    struct Case {
        std::string output;
        bool ok;
    };
    // "voice" must be a string that passes as a cloned voice id, and "target_model" must name the
    // expected model. "Serena" is refused although its characters are allowed. The creation time
    // is optional, so a number in its place does not cost the user the voice.
    const Case cases[] = {
        {R"({"voice":"vc-1","target_model":"qwen3.8-livetranslate-flash-realtime","gmt_create":"2026-01-01"})", true},
        {R"({"voice":"vc-1","target_model":"qwen3.8-livetranslate-flash-realtime","gmt_create":5})", true},
        {R"({"voice":"Serena","target_model":"qwen3.8-livetranslate-flash-realtime"})", false},
        {R"({"voice":"vc-1","target_model":"qwen-tts"})", false},
        {R"({"target_model":"qwen3.8-livetranslate-flash-realtime"})", false},
        {R"({"voice":7,"target_model":"qwen3.8-livetranslate-flash-realtime"})", false},
    };
    for (const auto& c : cases) {
        // The last argument says that a bad reply leaves the creation in doubt: the service
        // answered, so a voice may exist even though its id cannot be used. That is why each
        // refusal here reads result_unknown=true.
        auto r = qwen::parse_created_voice(nlohmann::json::parse(c.output), scope, true);
        EXPECT_EQ(bool(r), c.ok) << c.output;
        if (!r) EXPECT_EQ(r.error().message, "invalid voice enrollment response (result_unknown=true)");
        else EXPECT_EQ(r->scope, scope);
    }
    // Reuses the second row of the table by index, so that row must stay in place if others are
    // added. An unusable time, here a number and below a string of 65 characters, is dropped while
    // the voice is kept.
    auto numeric_time = qwen::parse_created_voice(nlohmann::json::parse(cases[1].output), scope, true);
    EXPECT_EQ(numeric_time->created_at, std::nullopt);
    auto long_time = qwen::parse_created_voice(
        nlohmann::json{{"voice", "vc"}, {"target_model", "qwen3.8-livetranslate-flash-realtime"}, {"gmt_create", std::string(65, '1')}},
        scope, true);
    EXPECT_EQ(long_time->created_at, std::nullopt);
}

TEST(QwenEnrollment, ClonedVoiceCheck) {
    const auto scope = beijing();
    auto voice = [&](std::string id) {
        return QwenClonedVoice{std::move(id), "qwen3.8-livetranslate-flash-realtime", scope, std::nullopt};
    };
    // Letters of both cases, digits, dot, hyphen and underscore are all allowed. "tina" passes
    // where "Tina" below is refused, so the comparison with reserved names is case-sensitive.
    EXPECT_TRUE(qwen::check_cloned_voice(voice("a.b-c_D9"), scope));
    EXPECT_TRUE(qwen::check_cloned_voice(voice("tina"), scope));
    for (const std::string& bad : std::vector<std::string>{"default", "Tina", std::string(257, 'a'), "a b"}) {
        auto r = qwen::check_cloned_voice(voice(bad), scope);
        ASSERT_FALSE(r) << bad;
        EXPECT_EQ(r.error().message, "invalid qwen cloned voice id");
    }
    // The id is valid here, so the refusal comes from the scope alone: a voice made in one region
    // cannot be used in another.
    EXPECT_EQ(qwen::check_cloned_voice(voice("v"), QwenVoiceScope{QwenRegion::Intl, ""}).error().message,
              "qwen cloned voice workspace or region does not match");
}

TEST(QwenEnrollment, CreatesAVoiceAtTheFakeService) {
    peers::QwenClonePeer peer("sk-qwen", service_hosts());
    auto client = qwen::QwenEnrollmentClient::create("sk-qwen", beijing(), to_peer(peer));
    ASSERT_TRUE(client);
    // The transcript and the language are checked again in the body the fake received, which shows
    // that create_voice passes them on and does not merely validate them.
    auto created = run(client->create_voice("weekly01", wav_of_size(2000), "en", std::string("hello")));
    ASSERT_TRUE(created) << created.error().message;
    EXPECT_EQ(created->target_model, "qwen3.8-livetranslate-flash-realtime");
    EXPECT_EQ(created->scope, beijing());
    ASSERT_EQ(peer.requests().size(), 1u);
    const auto req = peer.requests()[0];
    EXPECT_EQ(req.header("authorization"), "Bearer sk-qwen");
    EXPECT_EQ(req.header("content-type"), "application/json");
    auto body = nlohmann::json::parse(req.body);
    EXPECT_EQ(body["input"]["text"], "hello");
    EXPECT_EQ(body["input"]["language"], "en");
}

TEST(QwenEnrollment, TransportOutcomesOfACreation) {
    struct Case {
        const char* name;
        CloneAnswer answer;
        std::string key;
        ErrorCode code;
        // False in every row: these failures must not be mistaken for a timeout. The timeout
        // itself has its own test below, since it has to wait for a bound to run out.
        bool timeout;
        bool result_unknown;
    };
    // Only the 401 is a definite refusal. In the other rows the request had reached the service,
    // so a voice may have been made even when the reply is cut off, too large or lacks "output".
    // The two oversize rows cover a length announced up front and one that is found out only while
    // reading.
    const Case cases[] = {
        {"closed after reading", {CloneAnswer::Kind::CloseAfterRequest}, "sk", ErrorCode::VoiceEnrollmentRequestFailedResultUnknown, false, true},
        {"500", {CloneAnswer::Kind::Reply, 500, R"({"code":"InternalError"})"}, "sk", ErrorCode::VoiceEnrollmentRejectedResultUnknown, false, true},
        {"refused key", {CloneAnswer::Kind::Reply, 401, R"({"code":"InvalidApiKey"})"}, "sk", ErrorCode::VoiceEnrollmentRejected, false, false},
        {"oversize declared", {CloneAnswer::Kind::OversizeBody, 200, "", true}, "sk", ErrorCode::VoiceEnrollmentResponseInvalidResultUnknown, false, true},
        {"oversize chunked", {CloneAnswer::Kind::OversizeBody, 200, "", false}, "sk", ErrorCode::VoiceEnrollmentResponseInvalidResultUnknown, false, true},
        {"no output", {CloneAnswer::Kind::Reply, 200, R"({"request_id":"r"})"}, "sk", ErrorCode::VoiceEnrollmentResponseInvalidResultUnknown, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new peer for each row keeps the scripted answer from carrying over and lets the
        // request count below stand for this row alone.
        peers::QwenClonePeer peer("sk", service_hosts());
        peer.script(c.answer);
        auto client = qwen::QwenEnrollmentClient::create(c.key, beijing(), to_peer(peer));
        ASSERT_TRUE(client);
        auto r = run(client->create_voice("n1", wav_of_size(100), "zh", std::nullopt));
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code, c.code);
        EXPECT_EQ(r.error().code == ErrorCode::VoiceEnrollmentRequestTimeout ||
                      r.error().code == ErrorCode::VoiceEnrollmentRequestTimeoutResultUnknown,
                  c.timeout);
        EXPECT_EQ(failure::result_unknown(r.error().code), c.result_unknown);
        EXPECT_EQ(peer.requests().size(), 1u) << "never retried";
    }
}

TEST(QwenEnrollment, RefusedConnectionAndLateReply) {
    // Nothing listens: the request never reached the service.
    std::uint16_t free_port = 0;
    {
        // The peer lives only long enough to be given a port. Leaving the block closes it, so the
        // number must be copied out first, and a connection to it is then refused.
        peers::QwenClonePeer gone("sk");
        free_port = gone.port();
    }
    TransportOptions t;
    t.extra_roots_pem = {peers::VoiceClonePeer::ca_pem()};
    t.resolve = [free_port](std::string_view) { return std::optional<std::string>("127.0.0.1:" + std::to_string(free_port)); };
    auto client = qwen::QwenEnrollmentClient::create("sk", beijing(), t);
    auto refused = run(client->create_voice("n1", wav_of_size(100), "zh", std::nullopt));
    ASSERT_FALSE(refused);
    // Neither a timeout nor an unknown result: without a connection no request was sent, so trying
    // again cannot create a second voice.
    EXPECT_EQ(refused.error(), failure::request_failed(false, false));

    // The reply never comes within the whole-request bound: it may have been acted on.
    peers::QwenClonePeer peer("sk", service_hosts());
    peer.script({CloneAnswer::Kind::NeverAnswer});
    auto bounded = to_peer(peer);
    // The bound must outlast connecting and sending, so that it runs out during the wait for the
    // reply. The test takes about this long to run.
    bounded.overall_timeout = std::chrono::seconds(5);  // far beyond a loopback handshake
    auto late = qwen::QwenEnrollmentClient::create("sk", beijing(), bounded);
    auto r = run(late->create_voice("n1", wav_of_size(100), "zh", std::nullopt));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), failure::request_failed(true, true));
    EXPECT_EQ(r.error().message, "voice enrollment request failed (timeout=true, result_unknown=true)");
}

TEST(QwenEnrollment, ChecksRunBeforeAnythingIsSent) {
    peers::QwenClonePeer peer("sk", service_hosts());
    auto client = qwen::QwenEnrollmentClient::create("sk", beijing(), to_peer(peer));
    // One byte over the Qwen bound. The empty request list below shows that the file is checked
    // before the network is used.
    auto r = run(client->create_voice("n1", wav_of_size(7'499'983), "zh", std::nullopt));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "voice reference exceeds upload size limit");
    EXPECT_TRUE(peer.requests().empty());
    // Key and workspace are checked when the client is created, so a bad one never yields a
    // client. No peer is needed for these two calls.
    EXPECT_EQ(qwen::QwenEnrollmentClient::create(" ", beijing()).error().code, ErrorCode::MissingApiKey);
    EXPECT_EQ(qwen::QwenEnrollmentClient::create("k", beijing("Bad")).error().message, "invalid qwen voice workspace");
}

// The two kinds are separate alternatives, so the same id under prepaid and postpaid names two
// different slots.
DoubaoVoiceSlot prepaid(std::string id) { return DoubaoVoiceSlot{DoubaoVoiceSlot::Prepaid{std::move(id)}}; }
DoubaoVoiceSlot postpaid(std::string id) { return DoubaoVoiceSlot{DoubaoVoiceSlot::Postpaid{std::move(id)}}; }

TEST(DoubaoEnrollment, SlotRules) {
    struct Case {
        DoubaoVoiceSlot slot;
        bool ok;
    };
    // A postpaid id is chosen by the user and held to stricter rules: 7 characters are too few and
    // 8 enough, it may not start with a digit, end with a hyphen or contain a dot, and the ending
    // "_BigTTS" is refused while "_mars_" in the middle is not. A prepaid id may contain a dot,
    // but may not be empty, the placeholder or a system voice.
    const Case cases[] = {
        {postpaid("abcdefg"), false},         {postpaid("Voice001"), true},       {postpaid("ab_voice1"), false},
        {postpaid("BV_myvoice1"), false},     {postpaid("MyVoice_BigTTS"), false}, {postpaid("myvoice_mars_x"), true},
        {postpaid("my.voice1"), false},       {postpaid("1voice123"), false},     {postpaid("voice123-"), false},
        {prepaid("custom_speaker_id"), false}, {prepaid("S_abc.1"), true},         {prepaid(""), false},
        {prepaid("zh_female_vv_uranus_bigtts"), false}, {prepaid("zh_male_jingqiangkanye_emo_mars_bigtts"), false},
    };
    for (const auto& c : cases) {
        auto r = doubao::validate_slot(c.slot);
        // The rows have no names, so a failure prints the row's index, worked out from its
        // address. This needs c to be a reference into the array; a copy would give a meaningless
        // number.
        EXPECT_EQ(bool(r), c.ok) << nlohmann::json(doubao::slot_body(c.slot) ? "ok" : "refused").dump() << " case "
                                 << (&c - cases);
        if (!r) {
            EXPECT_EQ(r.error().message, "invalid doubao clone slot id");
        }
    }
    // For a postpaid slot "speaker_id" carries a fixed placeholder and the real id goes in
    // "custom_speaker_id". A prepaid slot may not use the placeholder as its id, so the two forms
    // cannot be confused.
    EXPECT_EQ(doubao::slot_body(postpaid("Voice001"))->dump(),
              R"({"custom_speaker_id":"Voice001","speaker_id":"custom_speaker_id"})");
}

// A session speaks by name only with the service's two system voices; a saved voice's id, the
// placeholder slot or a near miss is none.
TEST(DoubaoEnrollment, OnlyTheTwoSystemVoicesAreSpokenByName) {
    // The list type is written out because nested braces give a range-for nothing to deduce it
    // from. The match is exact: other letter case or a trailing space makes the id an ordinary
    // one.
    for (const auto& [id, system] : std::initializer_list<std::pair<std::string_view, bool>>{
             {"zh_female_vv_uranus_bigtts", true},
             {"zh_male_jingqiangkanye_emo_mars_bigtts", true},
             {"", false},
             {"custom_speaker_id", false},
             {"S_abc123", false},
             {"ZH_FEMALE_VV_URANUS_BIGTTS", false},
             {"zh_female_vv_uranus_bigtts ", false},
         }) {
        EXPECT_EQ(is_doubao_system_voice(id), system) << id;
    }
}

TEST(DoubaoEnrollment, StatusReading) {
    struct Case {
        std::string reply;
        DoubaoVoiceSlot slot;
        bool ok;
    };
    // Only status 0 may come without a speaker id, since there is no voice yet. A prepaid slot
    // must get its own id back. For a postpaid slot the service names its own speaker, so S_x is
    // fine, but a custom id sent as a string must match; one that is not a string is ignored.
    const Case cases[] = {
        {R"({"status":0})", prepaid("S_1"), true},
        {R"({"status":2})", prepaid("S_1"), false},
        {R"({"status":5,"speaker_id":"S_1"})", prepaid("S_1"), false},
        {R"({"status":-1,"speaker_id":"S_1"})", prepaid("S_1"), false},
        {R"({"status":2,"speaker_id":"S_2"})", prepaid("S_1"), false},
        {R"({"status":2,"speaker_id":"S_x","custom_speaker_id":"Other001"})", postpaid("Voice001"), false},
        {R"({"status":2,"speaker_id":"S_x","custom_speaker_id":7})", postpaid("Voice001"), true},
        {R"({"status":2,"speaker_id":"bad id"})", postpaid("Voice001"), false},
    };
    for (const auto& c : cases) {
        auto r = doubao::parse_voice_status(nlohmann::json::parse(c.reply), c.slot, false);
        EXPECT_EQ(bool(r), c.ok) << c.reply;
        if (!r) {
            EXPECT_EQ(r.error(), failure::invalid_response(false));
        }
    }
    auto empty = doubao::parse_voice_status(nlohmann::json::parse(R"({"status":0})"), prepaid("S_1"), false);
    EXPECT_EQ(empty->state, DoubaoVoiceState::NotFound);
    // The reply named no speaker, so the id is taken from the slot that was asked about.
    EXPECT_EQ(empty->speaker_id, "S_1");

    // Unusable details are dropped one by one without failing the reply. 4294967296 is one more
    // than 32 bits can hold, so the count is left empty instead of wrapping to 0, and a demo
    // address of 8193 characters is left out. Of the two models listed, type 5 is the one picked.
    auto full = doubao::parse_voice_status(
        nlohmann::json{{"status", 2},
                       {"speaker_id", "S_1"},
                       {"available_training_times", 4294967296LL},
                       {"create_time", 17},
                       {"speaker_status", {{{"model_type", 4}}, {{"model_type", 5}, {"demo_audio", std::string(8193, 'u')}}}}},
        prepaid("S_1"), true);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->model_type, 5u);
    EXPECT_EQ(full->demo_audio, std::nullopt);
    EXPECT_EQ(full->available_training_times, std::nullopt);
    EXPECT_EQ(full->created_at_ms, 17u);
    ASSERT_TRUE(full->to_cloned_voice());

    auto other_model = doubao::parse_voice_status(
        nlohmann::json{{"status", 2}, {"speaker_id", "S_1"}, {"speaker_status", {{{"model_type", 4}}}}}, prepaid("S_1"), true);
    // With only type 4 listed the status still parses, because the voice exists. The refusal comes
    // later, when it is to be turned into a voice for translation.
    EXPECT_EQ(other_model->model_type, std::nullopt);
    EXPECT_EQ(other_model->to_cloned_voice().error().message, "doubao voice model is unavailable");
    // A copy that differs in the state alone, so the message shows that readiness is judged apart
    // from the model.
    auto failed = *full;
    failed.state = DoubaoVoiceState::Failed;
    EXPECT_EQ(failed.to_cloned_voice().error().message, "doubao clone is not ready for translation");
}

TEST(DoubaoEnrollment, CloneBodyChecksAndKeyOrder) {
    auto wav = wav_of_size(48);
    auto body = doubao::clone_body(postpaid("Voice001"), wav, "en", std::string("read text"), std::string("demo"));
    ASSERT_TRUE(body);
    EXPECT_EQ(body->dump(), R"({"audio":{"data":")" + base64::encode(wav) +
                                R"(","format":"wav"},"custom_speaker_id":"Voice001","extra_params":{"demo_text":"demo"},)"
                                R"("language":1,"speaker_id":"custom_speaker_id","text":"read text"})");
    // An empty demo text counts as not given, so the body has no "extra_params". It is not refused
    // as too short, unlike "abc" below with its 3 characters. The language is sent as a number: 0
    // for zh and 1 for en.
    auto no_demo = doubao::clone_body(prepaid("S_1"), wav, "zh", std::nullopt, std::string());
    ASSERT_TRUE(no_demo);
    EXPECT_FALSE(no_demo->contains("extra_params"));
    EXPECT_EQ((*no_demo)["language"], 0);
    struct Case {
        std::string demo;
        bool ok;
    };
    for (const auto& c : {Case{"abc", false}, Case{std::string(300, 'a'), true}, Case{std::string(301, 'a'), false}}) {
        auto r = doubao::clone_body(prepaid("S_1"), wav, "zh", std::nullopt, c.demo);
        EXPECT_EQ(bool(r), c.ok) << c.demo.size();
        if (!r) {
            EXPECT_EQ(r.error().message, "doubao demo text must contain 4..300 characters");
        }
    }
    EXPECT_EQ(doubao::clone_body(prepaid("S_1"), wav, "fr", std::nullopt, std::nullopt).error().message,
              "voice reference language must be zh or en");
}

TEST(DoubaoEnrollment, QueryAndTrainAtTheFakeService) {
    peers::DoubaoClonePeer peer("dk", service_hosts());
    auto client = doubao::DoubaoEnrollmentClient::create("dk", to_peer(peer));
    ASSERT_TRUE(client);
    auto status = run(client->query_voice(postpaid("Voice001")));
    ASSERT_TRUE(status) << status.error().message;
    EXPECT_EQ(status->state, DoubaoVoiceState::NotFound);
    // Training follows a query that found nothing, on the same slot and client. The order matters
    // for the checks below, which read the requests by position.
    auto trained = run(client->clone_voice(postpaid("Voice001"), wav_of_size(100), "zh", std::nullopt, std::nullopt));
    ASSERT_TRUE(trained) << trained.error().message;
    EXPECT_EQ(trained->state, DoubaoVoiceState::Training);

    const auto reqs = peer.requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].target, "/api/v3/tts/get_voice");
    EXPECT_EQ(reqs[1].target, "/api/v3/tts/voice_clone");
    EXPECT_EQ(reqs[0].header("x-api-key"), "dk");
    EXPECT_EQ(reqs[0].body, R"({"custom_speaker_id":"Voice001","speaker_id":"custom_speaker_id"})");
    // Both headers are optional values, so their presence is asserted before one is dereferenced.
    // Without this, two missing headers would also fail the comparison below less clearly.
    ASSERT_TRUE(reqs[0].header("x-api-request-id") && reqs[1].header("x-api-request-id"));
    EXPECT_EQ(reqs[0].header("x-api-request-id")->size(), 36u);
    EXPECT_NE(reqs[0].header("x-api-request-id"), reqs[1].header("x-api-request-id"));
    EXPECT_EQ(client->base_url(), "https://" + std::string(hosts::doubao()) + "/api/v3/tts");
}

TEST(DoubaoEnrollment, PolicyOfQueryAndUpload) {
    // The same server failure: a status query changed nothing, an upload may have used an attempt.
    for (bool upload : {false, true}) {
        peers::DoubaoClonePeer peer("dk", service_hosts());
        peer.script({CloneAnswer::Kind::Reply, 500, R"({"code":55000000})"});
        auto client = doubao::DoubaoEnrollmentClient::create("dk", to_peer(peer));
        auto r = upload ? run(client->clone_voice(prepaid("S_1"), wav_of_size(100), "zh", std::nullopt, std::nullopt))
                        : run(client->query_voice(prepaid("S_1")));
        ASSERT_FALSE(r);
        // The flag doubles as the expected result_unknown: false for the query, true for the
        // upload. The service sent its code as a number, and it is reported as the text
        // "55000000".
        EXPECT_EQ(r.error(), failure::service_rejected(500, "55000000", upload));
    }
}

}  // namespace
}  // namespace vokari::providers::voice_enrollment
