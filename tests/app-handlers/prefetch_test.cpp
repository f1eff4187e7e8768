// The start-click prefetch on a single-threaded runtime, with a scripted account.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include "account/start_prefetch.hpp"

namespace {

using namespace vokari;
using handlers::NodeChoiceCache;
using handlers::PrefetchAccount;

std::optional<std::string> run(PrefetchAccount account, bool choose_node, api::ProviderKind provider = api::ProviderKind::Doubao) {
    boost::asio::io_context io;
    std::optional<std::optional<std::string>> out;
    boost::asio::co_spawn(
        io,
        [&]() -> engine::Task<void> {
            out = co_await handlers::start_prefetch(std::move(account), choose_node, provider, true);
        },
        boost::asio::detached);
    io.run();
    EXPECT_TRUE(out.has_value());
    return out.value_or("not finished");
}

struct Script {
    std::optional<std::string> check_error;
    Result<engine::NodeChoice, std::string> probe = engine::NodeChoice{"hk-1", "https://hk.example", false};
    std::function<void()> during_probe;
    int probes = 0;
    handlers::NodeSelectionInput seen;
    std::shared_ptr<NodeChoiceCache> cache = std::make_shared<NodeChoiceCache>();
    engine::AccountIdentity identity{"u1", 7};
    std::optional<std::string> current_error;

    PrefetchAccount account() {
        PrefetchAccount a;
        a.check_account = [this]() -> engine::Task<std::optional<std::string>> { co_return check_error; };
        a.signed_in_identity = [this]() -> Result<engine::AccountIdentity, std::string> { return identity; };
        a.probe_nodes = [this](handlers::NodeSelectionInput in) -> engine::Task<Result<engine::NodeChoice, std::string>> {
            ++probes;
            seen = in;
            if (during_probe) during_probe();
            co_return probe;
        };
        a.ensure_identity_current = [this](const engine::AccountIdentity&) { return current_error; };
        a.cache = cache;
        return a;
    }
};

TEST(StartPrefetch, PersonalKeysOnlyCheckTheAccountAndLog) {
    Script s;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(s.account(), false), std::nullopt);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("VOKARI_START phase=prefetch elapsed_ms="), std::string::npos);
    EXPECT_EQ(s.probes, 0);
}

TEST(StartPrefetch, AFailedAccountCheckReturnsItsTextWithoutALine) {
    Script s;
    s.check_error = "请先升级 Vokari 客户端";
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(s.account(), true), s.check_error);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("phase=prefetch"), std::string::npos);
    EXPECT_EQ(s.probes, 0);
}

TEST(StartPrefetch, ManagedStartCachesTheNodeForTheSameAccountOnly) {
    Script s;
    s.cache->reset_session("u1", 7);
    EXPECT_EQ(run(s.account(), true, api::ProviderKind::Qwen), std::nullopt);
    EXPECT_EQ(s.seen.scope, "meeting");
    EXPECT_TRUE(s.seen.rtc_capable);
    ASSERT_TRUE(s.cache->entry());
    EXPECT_EQ(s.cache->entry()->node->node_id, "hk-1");
    EXPECT_EQ(s.cache->entry()->provider, api::ProviderKind::Qwen);

    // Signed out while the probe ran: success, and the new session gets nothing.
    Script out;
    out.cache->reset_session("u1", 7);
    out.during_probe = [&] { out.cache->reset_session("", 8); };
    out.current_error = "账户状态不可用";
    EXPECT_EQ(run(out.account(), true), std::nullopt);
    EXPECT_FALSE(out.cache->entry());

    // Another user signed in meanwhile, with the identity check still passing.
    Script other;
    other.cache->reset_session("u1", 7);
    other.during_probe = [&] { other.cache->reset_session("u2", 7); };
    EXPECT_EQ(run(other.account(), true), std::nullopt);
    EXPECT_FALSE(other.cache->entry());
}

TEST(StartPrefetch, AFailedProbeClearsThePreviousChoiceAndStillSucceeds) {
    Script s;
    s.cache->reset_session("u1", 7);
    ASSERT_EQ(run(s.account(), true, api::ProviderKind::Gemini), std::nullopt);
    EXPECT_FALSE(s.seen.rtc_capable) << "Gemini never rides the RTC meeting";
    s.probe = Err(std::string("no node answered"));
    EXPECT_EQ(run(s.account(), true), std::nullopt);
    ASSERT_TRUE(s.cache->entry());
    EXPECT_FALSE(s.cache->entry()->node);
}

}  // namespace
