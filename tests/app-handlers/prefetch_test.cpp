// The start-click prefetch on a single-threaded runtime, with a scripted account.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include "account/start_prefetch.hpp"

namespace {

using namespace vokari;
using actions::NodeChoiceCache;
using actions::PrefetchAccount;

Status run(PrefetchAccount account, bool choose_node, api::ProviderKind provider = api::ProviderKind::Doubao) {
    boost::asio::io_context io;
    std::optional<Status> out;
    boost::asio::co_spawn(
        io,
        [&]() -> engine::Task<void> {
            out = co_await actions::start_prefetch(std::move(account), choose_node, provider, true);
        },
        boost::asio::detached);
    io.run();
    EXPECT_TRUE(out.has_value());
    return out.value_or(Status(Err(ErrorCode::None, "not finished")));
}

struct Script {
    Status check_result;
    Result<engine::NodeChoice> probe = engine::NodeChoice{"hk-1", "https://hk.example", false};
    std::function<void()> during_probe;
    int probes = 0;
    actions::NodeSelectionInput seen;
    std::shared_ptr<NodeChoiceCache> cache = std::make_shared<NodeChoiceCache>();
    engine::AccountIdentity identity{"u1", 7};
    Status current;

    PrefetchAccount account() {
        PrefetchAccount a;
        a.check_account = [this]() -> engine::Task<Status> { co_return check_result; };
        a.signed_in_identity = [this]() -> Result<engine::AccountIdentity> { return identity; };
        a.probe_nodes = [this](actions::NodeSelectionInput in) -> engine::Task<Result<engine::NodeChoice>> {
            ++probes;
            seen = in;
            if (during_probe) during_probe();
            co_return probe;
        };
        a.ensure_identity_current = [this](const engine::AccountIdentity&) { return current; };
        a.cache = cache;
        return a;
    }
};

TEST(StartPrefetch, PersonalKeysOnlyCheckTheAccountAndLog) {
    Script s;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(run(s.account(), false));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("VOKARI_START phase=prefetch elapsed_ms="), std::string::npos);
    EXPECT_EQ(s.probes, 0);
}

TEST(StartPrefetch, AFailedAccountCheckReturnsItsTextWithoutALine) {
    Script s;
    const Error outdated(ErrorCode::ClientUpdateRequired, "请先升级 Vokari 客户端");
    s.check_result = Err(outdated);
    testing::internal::CaptureStderr();
    const auto refused = run(s.account(), true);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), outdated);
    EXPECT_EQ(refused.error().message, "请先升级 Vokari 客户端");
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("phase=prefetch"), std::string::npos);
    EXPECT_EQ(s.probes, 0);
}

TEST(StartPrefetch, ManagedStartCachesTheNodeForTheSameAccountOnly) {
    Script s;
    s.cache->reset_session("u1", 7);
    EXPECT_TRUE(run(s.account(), true, api::ProviderKind::Qwen));
    EXPECT_EQ(s.seen.scope, api::SessionMode::Meeting);
    EXPECT_TRUE(s.seen.rtc_capable);
    ASSERT_TRUE(s.cache->entry());
    EXPECT_EQ(s.cache->entry()->node->node_id, "hk-1");
    EXPECT_EQ(s.cache->entry()->provider, api::ProviderKind::Qwen);

    // Signed out while the probe ran: success, and the new session gets nothing.
    Script out;
    out.cache->reset_session("u1", 7);
    out.during_probe = [&] { out.cache->reset_session("", 8); };
    out.current = Err(ErrorCode::AccountStateUnavailable, "账户状态不可用");
    EXPECT_TRUE(run(out.account(), true));
    EXPECT_FALSE(out.cache->entry());

    // Another user signed in meanwhile, with the identity check still passing.
    Script other;
    other.cache->reset_session("u1", 7);
    other.during_probe = [&] { other.cache->reset_session("u2", 7); };
    EXPECT_TRUE(run(other.account(), true));
    EXPECT_FALSE(other.cache->entry());
}

TEST(StartPrefetch, AFailedProbeClearsThePreviousChoiceAndStillSucceeds) {
    Script s;
    s.cache->reset_session("u1", 7);
    ASSERT_TRUE(run(s.account(), true, api::ProviderKind::Gemini));
    EXPECT_FALSE(s.seen.rtc_capable) << "Gemini never rides the RTC meeting";
    s.probe = Err(ErrorCode::ServiceUnreachable, "no node answered");
    EXPECT_TRUE(run(s.account(), true));
    ASSERT_TRUE(s.cache->entry());
    EXPECT_FALSE(s.cache->entry()->node);
}

}  // namespace
