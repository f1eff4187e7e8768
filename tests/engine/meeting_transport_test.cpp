/*
 * Drives the engine's transport wrappers over fakes and checks what they forward, what they refuse
 * and in which words. The managed tests build a transport from an account, which supplies the
 * inner one at start, and follow the admission counts that creation takes and stopping gives back.
 * The bound tests wrap a fake provider and check the conditions put on a start: the account's
 * consent, the time since the user's start, an account switch and an earlier stop. Errors are
 * compared by code as well as by text, since the two can differ. The last test covers how an
 * account turns a node's origin into a relay address.
 */
#include "vokari/engine/meeting_transport.hpp"
#include "vokari/engine/session_error.hpp"
#include "vokari/engine/venue_gate.hpp"

#include <gtest/gtest.h>

#include "fakes.hpp"
#include "support.hpp"

namespace vokari::engine {
namespace {

using namespace std::chrono_literals;

// A local account whose managed transports are fakes the test counts.
class FakeRelayAccount final : public LocalAccount {
public:
    std::shared_ptr<test::FakeTransportState> state = std::make_shared<test::FakeTransportState>();
    // Each call makes a new transport over the same state, so the counts add up over all
    // transports of one account.
    Task<Result<std::unique_ptr<MeetingTransport>>> create_managed_transport(ManagedRequest) override {
        co_return std::unique_ptr<MeetingTransport>(std::make_unique<test::FakeTransport>(state));
    }
};

// A null account stands for a missing configuration, and a null command admission for a start made
// outside a command. Both are cases that tests below expect to fail.
ManagedMeetingTransport::Parts managed_parts(std::shared_ptr<AccountServices> account,
                                             std::shared_ptr<StartAdmission> command_admission = nullptr) {
    ManagedMeetingTransport::Parts parts;
    parts.account = std::move(account);
    parts.command_admission = std::move(command_admission);
    parts.client_events = std::make_shared<RecordingClientEvents>();
    return parts;
}

// Walks one transport through its life in order: before start, started, started again, stopped.
// Each step relies on the state left by the one before, so the lines can't be reordered.
TEST(ManagedMeetingTransport, ForwardsOnlyOnceInstalled) {
    test::Runtime rt;
    auto account = std::make_shared<FakeRelayAccount>();
    auto transport = *ManagedMeetingTransport::create_for_scope(managed_parts(account), api::SessionMode::Meeting);
    EXPECT_EQ(transport->try_send(test::pcm(2560)).error().to_string(), "翻译尚未启动");
    EXPECT_EQ(rt.run(transport->send(test::pcm(2560))).error().to_string(), "翻译尚未启动");
    EXPECT_EQ(rt.run(transport->stop_direction({}, {})).error().to_string(), "翻译尚未启动");
    // The fake's own `query` is false, so true here can't have come from it. The same call after
    // the start gives false, which shows that the answer is now forwarded.
    EXPECT_TRUE(transport->query()) << "nothing installed answers true";
    ASSERT_TRUE(rt.run(transport->start_direction({}, {})));
    EXPECT_EQ(account->state->starts, 1);
    EXPECT_TRUE(transport->try_send(test::pcm(2560)));
    EXPECT_FALSE(transport->query()) << "forwarded to the installed transport";
    EXPECT_EQ(rt.run(transport->start_direction({}, {})).error().to_string(), "翻译会话已关闭或启动");
    transport->stop_now();
    EXPECT_EQ(account->state->stop_nows, 1);
    EXPECT_EQ(rt.run(transport->stop_direction({}, {})).error().to_string(), "翻译已停止");
    // A start after a stop gets the same words as a second start, while a stop after a stop gets
    // its own. A stopped transport therefore can't be started again.
    EXPECT_EQ(rt.run(transport->start_direction({}, {})).error().to_string(), "翻译会话已关闭或启动");
    const auto unconfigured = ManagedMeetingTransport::create_for_scope(managed_parts(nullptr), api::SessionMode::Meeting);
    EXPECT_EQ(unconfigured.error().code, ErrorCode::ManagedServiceUnconfigured);
    EXPECT_EQ(ManagedMeetingTransport::failure_text(unconfigured.error()), "托管翻译配置缺失");
}

// The account's refusal of a transport enters in its words, with the code it was raised with (a
// stop's among them); the words are never read for one, and a code's name in them is written once.
TEST(ManagedMeetingTransport, AnAccountsRefusalEntersWithItsCode) {
    class RefusingAccount final : public LocalAccount {
    public:
        ErrorCode code = ErrorCode::None;
        std::string words;
        bool coded = false;
        // Creation of the wrapper succeeds with this account; the refusal appears later, when
        // start_direction asks for the inner transport.
        Task<Result<std::unique_ptr<MeetingTransport>>> create_managed_transport(ManagedRequest) override {
            co_return Err(Error(code, words).coded_words(coded));
        }
    };
    const struct {
        ErrorCode raised;
        const char* words;
        ErrorCode entered;
        bool coded = false;  // the account led the words with the code's name
    } cases[] = {
        {ErrorCode::SessionStopped, "翻译已停止", ErrorCode::SessionStopped},
        {ErrorCode::RtcJoinTimeout, "RTC_JOIN_TIMEOUT: slow", ErrorCode::RtcJoinTimeout, true},
        {ErrorCode::NodeDraining, "NODE_DRAINING: busy", ErrorCode::NodeDraining, true},
        // words that hold a code's name, raised without it, carry none
        {ErrorCode::None, "RTC_JOIN_TIMEOUT: slow", ErrorCode::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        test::Runtime rt;
        auto account = std::make_shared<RefusingAccount>();
        account->code = c.raised;
        account->words = c.words;
        account->coded = c.coded;
        auto transport = *ManagedMeetingTransport::create_for_scope(managed_parts(account), api::SessionMode::Meeting);
        const auto started = rt.run(transport->start_direction({}, {}));
        ASSERT_FALSE(started);
        EXPECT_EQ(started.error().code, c.entered);
        EXPECT_EQ(started.error().to_string(), c.words);
        // For a row raised as coded, such as "NODE_DRAINING: busy", the coded text must equal the
        // words, not "NODE_DRAINING: NODE_DRAINING: busy". The uncoded rows must gain no prefix
        // either.
        EXPECT_EQ(started.error().coded_text(), c.words);
    }
}

// Two admissions are in play: the command's, made here, and the account's, which the transport
// acquires for itself. The transport must give back its own and leave the command's count at 1.
TEST(ManagedMeetingTransport, ReleasesItsAdmissionExactlyOnce) {
    auto account = std::make_shared<FakeRelayAccount>();
    auto command = *account->new_start_admission(api::SessionMode::Meeting, api::AccessMode::Managed);
    {
        auto transport = *ManagedMeetingTransport::create(managed_parts(account, command));
        auto* managed = static_cast<ManagedMeetingTransport*>(transport.get());
        // This is a reference into the transport's parts, so it dangles once the transport is
        // destroyed. The `keep` copy below holds the admission alive for the last check.
        const auto& admission = managed->parts().account_admission;
        ASSERT_TRUE(admission);
        EXPECT_EQ(admission->active.load(), 1);
        transport->stop_now();
        // The second call would take the count from 1 past 0 if each stop released, so the check
        // for exactly 0 covers the repeat.
        transport->stop_now();
        EXPECT_EQ(admission->active.load(), 0);
        auto keep = admission;
        transport.reset();
        EXPECT_EQ(keep->active.load(), 0) << "destruction after stop_now releases nothing more";
    }
    EXPECT_EQ(command->active.load(), 1);
}

TEST(ManagedMeetingTransport, WithoutTheCommandsAdmissionTheAcquiredOneIsReleased) {
    class CountingAccount final : public LocalAccount {
    public:
        std::shared_ptr<StartAdmission> last;
        Result<std::shared_ptr<StartAdmission>> acquire_start_admission(ProviderKind k, api::SessionMode s,
                                                                       api::NodePreference n) override {
            // Uses the real acquisition and keeps a pointer to its result. The failed creation
            // returns no transport, so this is how the test can still read the count afterwards.
            auto a = LocalAccount::acquire_start_admission(k, s, n);
            if (a) last = *a;
            return a;
        }
    };
    auto account = std::make_shared<CountingAccount>();
    auto created = ManagedMeetingTransport::create(managed_parts(account));
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().code, ErrorCode::RtcStartAdmissionMissing);
    EXPECT_EQ(ManagedMeetingTransport::failure_text(created.error()), "RTC_START_ADMISSION_MISSING");
    // A non-null `last` proves that an admission was acquired before creation failed. Without it,
    // a count of 0 could not be told from never having asked.
    ASSERT_TRUE(account->last);
    EXPECT_EQ(account->last->active.load(), 0);
}

// A managed start that fails before its transport exists goes on with the code it failed with:
// the account's refusal of the meeting's admission as the account raised it.
TEST(ManagedMeetingTransport, AFailedCreationStartsWithItsCode) {
    class RefusingAccount final : public LocalAccount {
    public:
        Result<std::shared_ptr<StartAdmission>> acquire_start_admission(ProviderKind, api::SessionMode,
                                                                       api::NodePreference) override {
            // The account's refusal comes coded: led by its code's name.
            return Err(Error(ErrorCode::InsufficientBalance, "INSUFFICIENT_BALANCE: 余额不足").coded_words());
        }
    };
    using R = ClientEventReason;
    const struct {
        const char* name;
        // The creation runs while the table is being built, so each row holds a finished failure
        // and the loop just converts it.
        Result<TransportPtr, Error> created;
        ErrorCode code;
        const char* words;
        // The words without the leading code name: "INSUFFICIENT_BALANCE: 余额不足" gives "余额不足".
        // Words that have no such prefix stay as they are.
        const char* detail;
        // What is reported can be less specific than the failure's code: the unconfigured row
        // keeps ManagedServiceUnconfigured in the failure but reports None with the Network
        // reason.
        SessionErrorReport reported;
    } cases[] = {
        {"refused", ManagedMeetingTransport::create(managed_parts(std::make_shared<RefusingAccount>())),
         ErrorCode::InsufficientBalance, "INSUFFICIENT_BALANCE: 余额不足", "余额不足", {ErrorCode::InsufficientBalance, R::Permission}},
        {"unconfigured", ManagedMeetingTransport::create_for_scope(managed_parts(nullptr), api::SessionMode::Meeting),
         ErrorCode::ManagedServiceUnconfigured, "托管翻译配置缺失", "托管翻译配置缺失", {ErrorCode::None, R::Network}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.created);
        const providers::ProviderError failure = ManagedMeetingTransport::start_failure(c.created.error());
        EXPECT_EQ(failure.code, c.code);
        EXPECT_EQ(failure.to_string(), c.words);
        EXPECT_EQ(failure.detail(), c.detail);
        EXPECT_EQ(session_error_report(failure), c.reported);
    }
}

struct BoundFixture : ::testing::Test {
    test::Runtime rt;
    std::shared_ptr<LocalAccount> account = std::make_shared<LocalAccount>();
    std::shared_ptr<test::FakeProviderState> provider = std::make_shared<test::FakeProviderState>();

    // May be called more than once in a test. The transports share one account and one provider
    // state, so a refusal or a counter carries over from one to the next.
    TransportPtr bound(Clock::time_point user_start = Clock::now()) {
        AccountBoundTransport::Parts parts;
        parts.account = account;
        // The identity is read when the transport is bound, so a later switch_session() leaves the
        // transport holding the earlier one.
        parts.identity = *account->signed_in_identity();
        parts.inner = std::make_unique<ProviderTransport>(std::make_unique<test::FakeProvider>(provider));
        parts.personal = true;
        parts.client_events = std::make_shared<RecordingClientEvents>(user_start);
        return std::make_unique<AccountBoundTransport>(std::move(parts));
    }
};

TEST_F(BoundFixture, StartsTheInnerTransportOnceAdmitted) {
    auto transport = bound();
    auto r = rt.run(transport->start_direction({}, {}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->input_sample_rate, 16000u);
    EXPECT_EQ(provider->starts, 1);
    // Set after the first start has succeeded, so the refusal applies to the second transport,
    // whose start must end with the account's own words.
    account->refuse_starts(Error(ErrorCode::InsufficientBalance, "余额不足"));
    auto refused = bound();
    EXPECT_EQ(rt.run(refused->start_direction({}, {})).error().to_string(), "余额不足");
}

// Whether the innermost transport may wait reaches the engine through every wrapper, so a
// meeting's queue is waited on rather than taken as full at once.
TEST_F(BoundFixture, WrappersTellWhetherTheInnerSendMayWait) {
    // Both values are needed, since a wrapper that returned a constant would pass one of them. The
    // flag travels from the fake provider through its ProviderTransport, the account binding and
    // the two venue wrappers.
    for (const bool waits : {false, true}) {
        provider->send_may_wait = waits;
        TransportPtr chain = std::make_unique<venue::ReleaseOnceTransport>(
            std::make_unique<venue::ReadyStampTransport>(bound(), std::make_shared<Shared<std::optional<Clock::time_point>>>()));
        EXPECT_EQ(chain->send_may_wait(), waits);
    }
}

TEST_F(BoundFixture, AStartLongAfterTheUsersStartTimesOutWithoutTouchingTheInner) {
    // The user's start is put 61 s in the past, so the time allowed is already used up when the
    // start begins and the test needn't wait for it.
    auto transport = bound(Clock::now() - 61s);
    auto r = rt.run(transport->start_direction({}, {}));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().form, ProviderError::Form::Timeout);
    EXPECT_EQ(r.error().to_string(), "provider connection timed out");
    // Zero starts shows that the time is checked before the inner transport is called, not by
    // cutting off a call in progress.
    EXPECT_EQ(provider->starts, 0);
}

TEST_F(BoundFixture, AnAccountSwitchEndsAWaitingStart) {
    provider->start_result.reset();  // the inner start waits
    auto transport = bound();
    auto starting = spawn(rt.strand, transport->start_direction({}, {}));
    // Waiting for the inner start to be entered makes sure the switch hits a start in progress,
    // not one that has yet to pass its first checks. `release_start` is never set, so the fake
    // won't finish by itself.
    ASSERT_TRUE(rt.run_until([&] { return provider->starts == 1; }));
    account->switch_session();
    const auto switched = Clock::now();
    auto joined = rt.run(starting.join());
    EXPECT_LT(Clock::now() - switched, 15s) << "ended by the switch, not by the runtime's limit";
    ASSERT_TRUE(joined.value);
    EXPECT_EQ(joined.value->error().to_string(), "账号已切换，绑定已停止");
    // The switch is remembered: a later stop gives the reason the binding ended, not the plain
    // "翻译已停止".
    EXPECT_EQ(rt.run(transport->stop_direction({}, {})).error().to_string(), "账号已切换，绑定已停止");
}

TEST_F(BoundFixture, StopNowEndsLaterStopsButNotTheStartCheck) {
    auto transport = bound();
    transport->stop_now();
    // Must be read while the transport is alive, because the fake provider's destructor calls
    // close() too and would raise the count.
    EXPECT_EQ(provider->closes, 1);
    EXPECT_EQ(rt.run(transport->stop_direction({}, {})).error().to_string(), "翻译已停止");
    EXPECT_EQ(rt.run(transport->start_direction({}, {})).error().to_string(), "翻译已停止");
}

TEST(LocalAccount, RelayAddressesOnTheNode) {
    struct Case {
        const char* origin;
        ProviderKind route;
        // When this is empty the row expects a failure, and `error` and `code` are compared
        // instead.
        std::optional<std::string> url;
        const char* error;
        ErrorCode code = ErrorCode::None;
    };
    const Case cases[] = {
        {"https://node.example:8443", ProviderKind::Qwen, "wss://node.example:8443/v1/proxy/qwen/realtime", ""},
        {"http://127.0.0.1:9000/", ProviderKind::Doubao, "ws://127.0.0.1:9000/v1/proxy/doubao/realtime", ""},
        {"https://node.example", static_cast<ProviderKind>(4), std::nullopt, "PROVIDER_UNSUPPORTED: 不支持的供应商",
         ErrorCode::ProviderUnsupported},
        {"ftp://node.example", ProviderKind::Gemini, std::nullopt, "服务地址无效", ErrorCode::ServiceAddressInvalid},
        {"https://", ProviderKind::OpenAI, std::nullopt, "服务地址无效", ErrorCode::ServiceAddressInvalid},
    };
    for (const auto& c : cases) {
        LocalAccount account(c.origin);
        auto url = account.provider_proxy_url(c.route);
        if (c.url) {
            ASSERT_TRUE(url) << c.origin;
            EXPECT_EQ(*url, *c.url);
        } else {
            ASSERT_FALSE(url) << c.origin;
            EXPECT_EQ(url.error().message, c.error);
            EXPECT_EQ(url.error().code, c.code) << c.origin;
        }
    }
}

}  // namespace
}  // namespace vokari::engine
