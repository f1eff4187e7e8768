/*
 * Checks the small helpers around a provider session without any network: stage log lines and
 * their timer, connection numbers, JSON and UTF-8 reading, audio chunking, send pacing and keys
 * from the environment. Most tests pass literal values to one function and look at its limits. The
 * timer is observed through captured log output. Environment tests change process-wide state, so
 * their fixture saves and clears the variables before each test and puts them back afterwards.
 */
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "vokari/core/log.hpp"
#include "vokari/providers/runtime.hpp"
#include "vokari/providers/stage_timer.hpp"

namespace vokari::providers {
namespace {

using namespace std::chrono_literals;

TEST(StageLine, ElapsedInWholeMicroseconds) {
    EXPECT_EQ(format_connect_line(7, "dns_tcp", 1500us, "ok"),
              "VOKARI_CONNECT connection=7 stage=dns_tcp elapsed_us=1500 outcome=ok");
    // Fractions are cut off, not rounded: 999 ns gives 0, and 3 s plus 1999 ns below gives
    // 3000001.
    EXPECT_EQ(format_connect_line(0, "tls", 999ns, "incomplete"),
              "VOKARI_CONNECT connection=0 stage=tls elapsed_us=0 outcome=incomplete");
    EXPECT_EQ(format_connect_line(1, "tls", 3s + 1999ns, "failed"),
              "VOKARI_CONNECT connection=1 stage=tls elapsed_us=3000001 outcome=failed");
}

TEST(StageLine, TimerReportsOnceIncompleteUnlessSet) {
    log::Capture capture;
    {
        // Never reported by hand, so its line is written when the block ends, with the default
        // outcome "incomplete".
        auto a = StageTimer::start("proxy_tcp", 42);
        auto b = StageTimer::start("proxy_connect");
        b.set_outcome("ok");
        b.report();
        StageTimer moved(std::move(b));  // already ended: prints nothing more
    }
    const auto lines = capture.texts(log::Stream::Err);
    ASSERT_EQ(lines.size(), 2u);
    // `b` comes first because report() writes at once, while `a` waits for the end of the block.
    // Started without a number, it is logged as connection 0.
    EXPECT_EQ(lines[0].rfind("VOKARI_CONNECT connection=0 stage=proxy_connect ", 0), 0u);
    EXPECT_NE(lines[0].find("outcome=ok"), std::string::npos);
    EXPECT_EQ(lines[1].rfind("VOKARI_CONNECT connection=42 stage=proxy_tcp ", 0), 0u);
    EXPECT_NE(lines[1].find("outcome=incomplete"), std::string::npos);
}

TEST(ConnectionNumber, DistinctAcrossThreads) {
    std::vector<std::uint64_t> got(400);
    std::vector<std::thread> ts;
    for (int t = 0; t < 4; ++t)
        ts.emplace_back([&, t] {
            // Each thread fills its own hundred slots, thread 3 taking 300 to 399, so the vector
            // needs no lock.
            for (int i = 0; i < 100; ++i) got[static_cast<std::size_t>(t * 100 + i)] = next_connection_number();
        });
    for (auto& t : ts) t.join();
    std::sort(got.begin(), got.end());
    // After sorting, equal numbers would be neighbours, so one pass finds any duplicate.
    EXPECT_TRUE(std::adjacent_find(got.begin(), got.end()) == got.end());
    // Numbers begin at 1, which keeps 0 for timers that belong to no numbered connection.
    EXPECT_GE(got.front(), 1u);
}

TEST(JsonHelpers, MessageType) {
    EXPECT_EQ(runtime::json_message_type(R"({"type":"error","error":{}})"), "error");
    // A type that is not a string, a top level that is not an object and text that is not JSON all
    // give no value, without throwing.
    EXPECT_EQ(runtime::json_message_type(R"({"type":5})"), std::nullopt);
    EXPECT_EQ(runtime::json_message_type("[1]"), std::nullopt);
    EXPECT_EQ(runtime::json_message_type("not json"), std::nullopt);
}

TEST(JsonHelpers, RequestId) {
    using nlohmann::json;
    auto id = [](const json& v, std::string_view key) { return runtime::read_request_id(&v, key); };
    EXPECT_EQ(id("ab-C.9_z", "sk-1"), "ab-C.9_z");
    // A numeric id is accepted and turned into text.
    EXPECT_EQ(id(20231, "sk-1"), "20231");
    // The limit is 80 characters; a longer id is dropped whole, not shortened.
    EXPECT_EQ(id(std::string(81, 'a'), "sk-1"), std::nullopt);
    EXPECT_EQ(id(std::string(80, 'a'), "sk-1"), std::string(80, 'a'));
    EXPECT_EQ(id("has space", "sk-1"), std::nullopt);
    // An id that contains the key is refused, so an echoed secret cannot pass as a request id.
    EXPECT_EQ(id("x-sk-1-y", "sk-1"), std::nullopt);
    EXPECT_EQ(id("abc", ""), std::nullopt);
    EXPECT_EQ(id("", "k"), std::nullopt);
    EXPECT_EQ(id(true, "k"), std::nullopt);
    EXPECT_EQ(runtime::read_request_id(nullptr, "k"), std::nullopt);
}

TEST(Utf8Lossy, InvalidSequencesBecomeReplacement) {
    EXPECT_EQ(runtime::utf8_lossy("hi\xFF"), "hi\xEF\xBF\xBD");
    EXPECT_EQ(runtime::utf8_lossy("\xE4\xBD\xA0\xE5\xA5\xBD"), "\xE4\xBD\xA0\xE5\xA5\xBD");
    // A truncated sequence is one replacement; an overlong or surrogate lead byte too.
    EXPECT_EQ(runtime::utf8_lossy("a\xE4\xBD"), "a\xEF\xBF\xBD");
    // C0 can never begin a valid sequence, so both bytes are replaced separately, unlike the
    // cut-off pair above.
    EXPECT_EQ(runtime::utf8_lossy("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    // These bytes would encode a surrogate, which UTF-8 forbids; each of the three is replaced.
    EXPECT_EQ(runtime::utf8_lossy("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(PcmChunkerTest, CutsEqualChunksAndKeepsTheRest) {
    runtime::PcmChunker c(3200);
    std::vector<std::uint8_t> k(1000, 1);
    // Three pieces make 3000 bytes, short of a chunk. The fourth makes 4000: one chunk of 3200
    // goes out and 800 wait.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(c.push(k).empty());
    auto out = c.push(k);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].size(), 3200u);
    EXPECT_EQ(c.pending(), 800u);

    runtime::PcmChunker d(3200);
    std::vector<std::uint8_t> big(7000);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i);
    out = d.push(big);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0][0], 0);
    // Each byte is its index modulo 256, so the second chunk must start with 3200 % 256 = 128. Of
    // the 7000 bytes, 600 remain.
    EXPECT_EQ(out[1][0], static_cast<std::uint8_t>(3200));
    EXPECT_EQ(d.pending(), 600u);
    EXPECT_EQ(d.silence(), std::vector<std::uint8_t>(3200, 0));
    // Asking for a silent chunk neither uses nor clears the waiting audio.
    EXPECT_EQ(d.pending(), 600u);
}

// Pieces of any size taken as they come: every byte goes out once, in order, in whole chunks,
// and what is short of a chunk waits for the next piece.
TEST(PcmChunkerTest, TakesWholeChunksOfPiecesOfAnySize) {
    // The sizes lie below, at and above one chunk. Twelve pieces of 1 byte never fill one, while
    // twelve of 7000 give 26 chunks and leave 800 bytes.
    for (const std::size_t piece : {1u, 999u, 3200u, 3201u, 7000u, 9600u}) {
        runtime::PcmChunker c(3200);
        std::vector<std::uint8_t> sent;
        std::size_t fed = 0;
        for (int round = 0; round < 12; ++round) {
            std::vector<std::uint8_t> bytes(piece);
            // `fed` runs on across pieces, and the pattern repeats every 251 bytes, which does not
            // divide 3200, so a lost or repeated chunk is noticed.
            for (auto& b : bytes) b = static_cast<std::uint8_t>(fed++ * 7 % 251);
            c.append(bytes);
            // append() may complete several chunks, so next() is called until it has none; only
            // then is less than a chunk pending.
            while (auto chunk = c.next()) {
                ASSERT_EQ(chunk->size(), 3200u) << piece;
                sent.insert(sent.end(), chunk->begin(), chunk->end());
            }
            EXPECT_LT(c.pending(), 3200u) << piece;
            EXPECT_EQ(sent.size() + c.pending(), fed) << piece;
        }
        for (std::size_t i = 0; i < sent.size(); ++i) ASSERT_EQ(sent[i], static_cast<std::uint8_t>(i * 7 % 251)) << piece << " at " << i;
    }
}

TEST(PacingTest, ChosenFromTheCloseMessage) {
    auto p = runtime::pacing_for(R"({"type":"session.close"})");
    EXPECT_EQ(p.chunk_size, 9600u);
    EXPECT_EQ(p.interval, 200ms);
    // The words are found anywhere in the message, not just as the value of "type".
    p = runtime::pacing_for(R"({"x":"... session.close ..."})");
    EXPECT_EQ(p.chunk_size, 9600u);
    for (auto m : {R"({"type":"session.finish"})", ""}) {
        p = runtime::pacing_for(m);
        // The fallback, also for an empty message: 3200 bytes every 100 ms, or 32000 a second,
        // against 48000 a second with session.close.
        EXPECT_EQ(p.chunk_size, 3200u);
        EXPECT_EQ(p.interval, 100ms);
    }
}

class EnvKeys : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : kVars) {
            const char* old = std::getenv(v);
            // Read before the variable is removed; the optional keeps "not set" apart from "set
            // but empty", so each is restored as it was.
            saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
            ::unsetenv(v);
        }
    }
    void TearDown() override {
        for (auto& [n, v] : saved) v ? (void)::setenv(n, v->c_str(), 1) : (void)::unsetenv(n);
    }
    static constexpr const char* kVars[] = {"VOKARI_DOUBAO_API_KEY",    "DOUBAO_TRANSLATE_API_KEY", "VOKARI_GEMINI_API_KEY",
                                            "GEMINI_TRANSLATE_API_KEY", "VOKARI_OPENAI_API_KEY",    "VOKARI_DASHSCOPE_API_KEY",
                                            "QIANWEN_TRANSLATE_API_KEY", "VOKARI_QWEN_WORKSPACE_ID"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

TEST_F(EnvKeys, FirstUsableVariableWins) {
    EXPECT_EQ(runtime::provider_keys_from_env(), runtime::EnvironmentKeys{});
    ::setenv("VOKARI_DOUBAO_API_KEY", "d1", 1);
    ::setenv("DOUBAO_TRANSLATE_API_KEY", "d2", 1);
    ::setenv("VOKARI_GEMINI_API_KEY", "", 1);
    ::setenv("GEMINI_TRANSLATE_API_KEY", "g2", 1);
    ::setenv("QIANWEN_TRANSLATE_API_KEY", " q ", 1);
    ::setenv("VOKARI_DASHSCOPE_API_KEY", "\xFF", 1);
    auto k = runtime::provider_keys_from_env();
    // The first name in a pair wins when both are set. An empty value, or one that is not valid
    // UTF-8, is passed over for the second name.
    EXPECT_EQ(k.doubao, "d1");
    EXPECT_EQ(k.gemini, "g2");
    EXPECT_EQ(k.openai, std::nullopt);
    // Surrounding spaces are kept as part of the key.
    EXPECT_EQ(k.qwen, " q ");
}

TEST_F(EnvKeys, WorkspaceIdNormalisedOrKept) {
    auto normalize = [](std::string_view v) -> std::optional<std::string> {
        if (v == "https://ws/abc") return "abc";
        return std::nullopt;
    };
    ::setenv("VOKARI_QWEN_WORKSPACE_ID", "https://ws/abc", 1);
    EXPECT_EQ(runtime::provider_keys_from_env(normalize).qwen_workspace_id, "abc");
    ::setenv("VOKARI_QWEN_WORKSPACE_ID", "odd value", 1);
    // When the normaliser gives nothing, the raw value is kept and not dropped.
    EXPECT_EQ(runtime::provider_keys_from_env(normalize).qwen_workspace_id, "odd value");
}

}  // namespace
}  // namespace vokari::providers
