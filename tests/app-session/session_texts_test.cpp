/*
 * Checks by exact result three helpers that need neither window nor network: the queue status
 * line, the millisecond clock and the guide address.
 */
#include "session/session_texts.hpp"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using vokari::app::queue_status_text;

TEST(QueueStatusText, LabelsAndDetails) {
    struct Case {
        bool listen, available;
        std::optional<std::uint64_t> buffered;
        bool english;
        const char* expected;
    };
    // Availability is looked at before the count: 1234 ms reads as 1.23 when available, but as
    // disconnected when not. An empty count while available means switching, whereas 0 is a real
    // amount and prints 0.00.
    const Case cases[] = {
        {false, true, 1234, false, "我说待播：1.23 秒"},
        {true, true, 250, true, "Listen queued: 0.25 s"},
        {false, false, 1234, false, "我说待播：未连接"},
        {true, false, std::nullopt, true, "Listen queued: disconnected"},
        {true, true, std::nullopt, false, "我听待播：切换中"},
        {false, true, std::nullopt, true, "Speak queued: switching"},
        {false, true, 0, true, "Speak queued: 0.00 s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(queue_status_text(c.listen, c.available, c.buffered, c.english), c.expected) << c.expected;
}

TEST(UnixTimeMs, BeforeTheEpochIsZero) {
    // Five seconds before the epoch would be -5000, so the result is held at 0.
    EXPECT_EQ(vokari::app::unix_time_ms(std::chrono::system_clock::time_point{} - 5s), 0);
    EXPECT_EQ(vokari::app::unix_time_ms(std::chrono::system_clock::time_point{} + 1500ms), 1500);
}

TEST(ApiKeysGuideUrl, FragmentsAndLanguage) {
    using vokari::app::api_keys_guide_url;
    using Kind = vokari::api::ProviderKind;
    // Doubao and Qwen add a fragment, Gemini and OpenAI add none, and a trailing slash on the base
    // is not doubled.
    EXPECT_EQ(api_keys_guide_url("https://vokari.example", Kind::Doubao, false), "https://vokari.example/guides/api-keys?lang=zh#doubao");
    EXPECT_EQ(api_keys_guide_url("https://vokari.example/", Kind::Qwen, true), "https://vokari.example/guides/api-keys?lang=en#qwen");
    EXPECT_EQ(api_keys_guide_url("https://vokari.example", Kind::Gemini, true), "https://vokari.example/guides/api-keys?lang=en");
    EXPECT_EQ(api_keys_guide_url("https://vokari.example", Kind::OpenAI, false), "https://vokari.example/guides/api-keys?lang=zh");
    // An empty base, a scheme other than the web's and a base that already has a query give no
    // address.
    EXPECT_FALSE(api_keys_guide_url("", Kind::Doubao, false));
    EXPECT_FALSE(api_keys_guide_url("file:///etc/passwd", Kind::Doubao, false));
    EXPECT_FALSE(api_keys_guide_url("https://x.example/?a=b", Kind::Doubao, false));
}

}  // namespace
