// The start-click prefetch on a single-threaded runtime, with a scripted account.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include "account/start_prefetch.hpp"

namespace {

using namespace vokari;
using actions::PrefetchAccount;

// Runs the prefetch to its end on the calling thread: io.run() returns once no work is left, so
// out is read only after the coroutine has finished or can get no further.
Status run(PrefetchAccount account) {
    boost::asio::io_context io;
    std::optional<Status> out;
    boost::asio::co_spawn(
        io,
        [&]() -> engine::Task<void> {
            out = co_await actions::start_prefetch(std::move(account));
        },
        boost::asio::detached);
    io.run();
    EXPECT_TRUE(out.has_value());
    // An unfinished prefetch still yields an error Status here, so a caller gets a plain failure
    // instead of reading an empty optional.
    return out.value_or(Status(Err(ErrorCode::None, "not finished")));
}

struct Script {
    Status check_result;
    int checks = 0;

    PrefetchAccount account() {
        PrefetchAccount a;
        // The callback holds a pointer to this Script, so the Script has to outlive the run that
        // uses the account.
        a.check_account = [this]() -> engine::Task<Status> {
            ++checks;
            co_return check_result;
        };
        return a;
    }
};

TEST(StartPrefetch, ChecksTheAccountAndLogs) {
    Script s;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(run(s.account()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("VOKARI_START phase=prefetch elapsed_ms="), std::string::npos);
    EXPECT_EQ(s.checks, 1);
}

TEST(StartPrefetch, AFailedAccountCheckReturnsItsTextWithoutALine) {
    Script s;
    const Error outdated(ErrorCode::ClientUpdateRequired, "请先升级 Vokari 客户端");
    s.check_result = Err(outdated);
    // Capturing starts before the run, because a log line written earlier would be missed and the
    // check for its absence would prove nothing.
    testing::internal::CaptureStderr();
    const auto refused = run(s.account());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), outdated);
    EXPECT_EQ(refused.error().message, "请先升级 Vokari 客户端");
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("phase=prefetch"), std::string::npos);
}

}  // namespace
