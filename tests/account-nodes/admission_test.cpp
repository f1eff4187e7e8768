// The admission decision and the shared start admission.
#include "vokari/account/admission.hpp"
#include "nodes_fixture.hpp"

namespace vokari::account {
namespace {

using testing::run;

// Builds a profile with a price for doubao alone, so a managed start on another provider finds no
// entry. The amounts are micro-units of CNY and the price is per minute: 60000 with a window of
// 60000 ms needs a reserve of 60000.
Profile profile_with(std::int64_t price, std::uint64_t window_ms, std::int64_t balance, std::int64_t available,
                     std::int64_t reserved = 0, std::int64_t session_reserved = 0) {
    Profile p;
    p.reserve_window_ms = window_ms;
    p.billing_unit = "per_minute";
    p.wallet.currency = "CNY";
    p.wallet.balance_micro = balance;
    p.wallet.available_micro = available;
    p.wallet.reserved_micro = reserved;
    p.session_reserved_micro = session_reserved;
    Price entry;
    entry.version = "p-1";
    entry.currency = "CNY";
    entry.micro_per_minute_per_stream = price;
    p.model_prices["doubao"] = entry;
    return p;
}

TEST(AdmissionDecision, Table) {
    // The wallet and the price would pass, so the required update is the one reason left to
    // refuse. Its row asks for gemini, which otherwise ends in PriceUnavailable, and so also fixes
    // that the update is checked first.
    Profile update = profile_with(60000, 60000, 1 << 30, 1 << 30);
    update.client_update = Notice{};
    update.client_update->required = true;
    using A = Admission;
    constexpr auto D = api::ProviderKind::Doubao, G = api::ProviderKind::Gemini, O = api::ProviderKind::OpenAI,
                   Q = api::ProviderKind::Qwen;
    // The two flags tell whether the start runs on the user's own key and whether that key is
    // present. With both set, doubao passes at price 0, window 0 and balance -5, so none of these
    // is checked for an own key; a missing profile still asks for sign-in.
    struct Case {
        const char* name;
        std::optional<Profile> profile;
        bool personal, key;
        api::ProviderKind provider;
        Admission code;
    } cases[] = {
        {"no profile", std::nullopt, true, true, D, A::SignIn},
        {"required update first", update, false, false, G, A::UpdateRequired},
        {"gemini managed", profile_with(60000, 60000, 1, 1), false, false, G, A::PriceUnavailable},
        {"openai with own key", profile_with(0, 0, 0, 0), true, true, O, A::Allowed},
        {"qwen without own key", profile_with(0, 0, 0, 0), true, false, Q, A::OwnKeyRequired},
        {"doubao own key, empty wallet", profile_with(0, 0, -5, -5), true, true, D, A::Allowed},
        {"window 999", profile_with(60000, 999, 1 << 30, 1 << 30), false, false, D, A::PriceUnavailable},
        {"window 600001", profile_with(60000, 600001, 1 << 30, 1 << 30), false, false, D, A::PriceUnavailable},
        {"window 1000, 1 per minute", profile_with(1, 1000, 1, 1), false, false, D, A::Allowed},
        {"exact reserve", profile_with(60000, 60000, 60000, 60000), false, false, D, A::Allowed},
        {"one short", profile_with(60000, 60000, 60000, 59999), false, false, D, A::InsufficientBalance},
        {"reserved counts up to the session's", profile_with(60000, 60000, 60000, 50000, 5000, 10000), false, false, D, A::InsufficientBalance},
        {"negative balance", profile_with(60000, 60000, -1, 1 << 30), false, false, D, A::InsufficientBalance},
        {"no price", profile_with(60000, 60000, 1 << 30, 1 << 30), false, false, Q, A::PriceUnavailable},
    };
    // In the row on reserved amounts the wallet reserves 5000 and the session 10000, so 5000 is
    // added back: 50000 + 5000 = 55000, short of 60000. Adding the session's full 10000 would
    // reach 60000 and wrongly allow it. The negative balance is refused although the available
    // amount is ample.
    for (const auto& c : cases) {
        EXPECT_EQ(admission_decision(c.profile ? &*c.profile : nullptr, c.personal, c.key, c.provider), c.code) << c.name;
    }
    EXPECT_EQ(admission_text(A::InsufficientBalance), "余额不足");
    EXPECT_EQ(admission_text(A::Allowed), std::nullopt);
    // A code without a text must give nullopt rather than some other code's words.
    EXPECT_EQ(admission_text(static_cast<A>(4)), std::nullopt);
}

// Every test gets a fresh client that is already signed in, so admission records do not carry over
// through it from one test to the next.
class StartAdmissions : public testing::TwoRegions {
protected:
    AccountClient client = signed_in_client();
};

TEST_F(StartAdmissions, HeldRecordsAreSharedAndReleasedOnesNeverRevived) {
    auto first = acquire_start_admission(client, api::ProviderKind::Doubao, api::SessionMode::Meeting, NodePreference::Auto, false);
    // The node preference differs on purpose: it is not part of what decides whether a held record
    // can be reused.
    auto second = acquire_start_admission(client, api::ProviderKind::Doubao, api::SessionMode::Meeting, NodePreference::Shanghai, false);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->admission(), second->admission());
    EXPECT_EQ(first->admission()->holders, 2u);
    EXPECT_EQ(second->admission()->node_preference, NodePreference::Auto);  // the reused record keeps its own

    // An RTC request does not take a record made without RTC; the reverse does.
    auto rtc = acquire_start_admission(client, api::ProviderKind::Doubao, api::SessionMode::Meeting, NodePreference::Auto, true);
    ASSERT_TRUE(rtc);
    EXPECT_NE(rtc->admission(), first->admission());
    // Two records are held here, one with RTC and one without, and the request without RTC must
    // land on the later one, made with RTC.
    auto plain = acquire_start_admission(client, api::ProviderKind::Doubao, api::SessionMode::Meeting, NodePreference::Auto, false);
    EXPECT_EQ(plain->admission(), rtc->admission());
    plain->release();
    // The second release of the same handle must do nothing. The record had two holders, rtc and
    // plain; counting both calls would leave 0 and end the record while rtc still holds it.
    plain->release();
    EXPECT_EQ(rtc->admission()->holders, 1u);

    // Copied before the release so the id can be compared with that of the record that follows.
    auto id = rtc->admission()->id;
    rtc->release();
    // The first record is still held but was made without RTC, so this request needs a new one.
    auto after = acquire_start_admission(client, api::ProviderKind::Doubao, api::SessionMode::Meeting, NodePreference::Auto, true);
    ASSERT_TRUE(after);
    EXPECT_NE(after->admission()->id, id);
    // A record whose count reached zero is not joined again.
    EXPECT_FALSE(join_admission(*rtc->admission()));
    EXPECT_EQ(rtc->admission()->holders, 0u);

    // The record still has a holder, so the failed flag alone must keep the next request from
    // sharing it.
    after->admission()->failed = true;
    auto replaced = acquire_start_admission(client, api::ProviderKind::Doubao, api::SessionMode::Meeting, NodePreference::Auto, true);
    EXPECT_NE(replaced->admission(), after->admission());
    // Only the session mode rules out the first record here: it is still held, and neither request
    // asks for RTC.
    auto other_scope = acquire_start_admission(client, api::ProviderKind::Doubao, api::SessionMode::Venue, NodePreference::Auto, false);
    EXPECT_NE(other_scope->admission(), first->admission());
}

TEST_F(StartAdmissions, AdmitStartLogsTheAccountPhase) {
    auto identity = signed_in_identity(client);
    ASSERT_TRUE(identity);
    ::testing::internal::CaptureStderr();
    auto admitted = run(admit_start(client, *identity, false, api::ProviderKind::Doubao, false, nullptr, nullptr, std::chrono::steady_clock::now()));
    // Ends the capture before the assertions, so a failing one returns with standard error
    // restored and its output at hand.
    const auto err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(admitted) << admitted.error();
    EXPECT_TRUE(testing::has_line(err, "VOKARI_START phase=account elapsed_ms=")) << err;

    // The stop flag is set before the start runs, so the admission must end with the stopped text
    // instead of succeeding like the same call above.
    auto closed = std::make_shared<std::atomic<bool>>(true);
    auto stopped = run(admit_start(client, *identity, false, api::ProviderKind::Doubao, false, nullptr, closed, std::chrono::steady_clock::now()));
    EXPECT_EQ(account::failure_text(stopped.error()), "翻译已停止");
    auto gemini = run(admit_start(client, *identity, false, api::ProviderKind::Gemini, false, nullptr, nullptr, std::chrono::steady_clock::now()));
    EXPECT_EQ(account::failure_text(gemini.error()), "所选模型价格暂不可用");
    // A refusal carries its code, so the window says the account's words and not network trouble.
    EXPECT_EQ(gemini.error().code, ErrorCode::StartNotAdmitted);
}

// A start's prefetched profile that asks for an update refuses the start as the account's own
// check does, with its code: the window says so rather than blaming the network.
TEST_F(StartAdmissions, AnUpdateTheClickAskedForRefusesTheStartAsTheAccountDoes) {
    auto identity = signed_in_identity(client);
    ASSERT_TRUE(identity);
    auto prefetch = StartPrefetch::create(client, client.now());
    ASSERT_TRUE(prefetch) << prefetch.error();
    // Copies the profile out of the client's state; the edits below touch the copy alone. The
    // client's own profile asks for no update, so the refusal can come only from the prefetched
    // one.
    Profile outdated = *client.state().lock()->profile;
    outdated.client_update = Notice{};
    outdated.client_update->required = true;
    (*prefetch)->profile = Result<Profile>(outdated);
    auto refused = run(admit_start(client, *identity, false, api::ProviderKind::Doubao, false, *prefetch, nullptr,
                                   std::chrono::steady_clock::now()));
    ASSERT_FALSE(refused);
    // Compares code and text together, then checks that the coded form puts the code's name and a
    // colon before the same text.
    EXPECT_EQ(refused.error(), Error(ErrorCode::StartNotAdmitted, "请先升级 Vokari 客户端"));
    EXPECT_EQ(coded_failure_text(refused.error()), "START_NOT_ADMITTED: 请先升级 Vokari 客户端");
}

}  // namespace
}  // namespace vokari::account
