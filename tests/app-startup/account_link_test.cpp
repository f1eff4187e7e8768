// The account as the program sees it: the link the engine and the handlers use before and after
// the client arrives, the start admission's rules, and the bootstrap's report to the window.
#include "account/account_link.hpp"
#include "account/account_timers.hpp"

#include "window_fixture.hpp"

#include <QCoreApplication>

#include <chrono>
#include <set>
#include <thread>

namespace {

using namespace vokari;
using namespace std::chrono_literals;

// A client of a service nobody answers on: nothing here may need the network.
account::AccountClient offline_client() {
    account::AccountClientOptions options;
    options.base_url = "https://127.0.0.1:9/";
    // Creating the client must succeed without a connection. The error is read only when the
    // expectation fails, because the streamed part of the macro is not evaluated otherwise.
    auto made = account::AccountClient::create(std::move(options));
    EXPECT_TRUE(made) << made.error();
    return std::move(made).value();
}

// Puts a profile straight into the client's shared state, so that a test is signed in without a
// service. The guard is held to the end of the function, so the id and the name appear together. A
// second call replaces the whole profile.
void sign_in(const account::AccountClient& client, const std::string& user) {
    auto s = client.state().lock();
    s->profile.emplace();
    s->profile->user.id = user;
    s->profile->user.display_name = "Lin";
}

// Runs the Qt event loop on the calling thread until the condition holds, since the results
// awaited here arrive as events. The condition is tested before the deadline, so one that already
// holds returns true without handling an event. After 20 seconds it gives false, and the test
// fails instead of hanging.
template <class Done>
bool pump_until(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Events are handled for at most about 20 ms before the condition is looked at again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

TEST(AccountLink, AdmissionScopesAndModesFollowTheirRules) {
    using api::AccessMode;
    using api::SessionMode;
    // Values outside the enumerations, as a scope or mode no version knows.
    const auto lobby = static_cast<SessionMode>(9);
    const auto unknown_mode = static_cast<AccessMode>(9);
    struct Case {
        const char* name;
        SessionMode scope;
        AccessMode mode;
        bool signed_in;
        const char* refusal;  // nullptr: admitted
        // Left at None for admitted rows, where it is not compared.
        ErrorCode code = ErrorCode::None;
    };
    // A venue takes both access modes, a meeting only the personal key. The signed-out row uses a
    // scope and mode that are admitted when signed in, so its refusal can come only from the
    // missing sign-in.
    const Case cases[] = {
        {"meeting/managed", SessionMode::Meeting, AccessMode::Managed, true, "翻译模式无效", ErrorCode::TranslationModeInvalid},
        {"meeting/personal", SessionMode::Meeting, AccessMode::PersonalKey, true, nullptr},
        {"venue/managed", SessionMode::Venue, AccessMode::Managed, true, nullptr},
        {"venue/personal", SessionMode::Venue, AccessMode::PersonalKey, true, nullptr},
        {"unknown scope", lobby, AccessMode::PersonalKey, true, "翻译模式无效", ErrorCode::TranslationModeInvalid},
        {"unknown mode", SessionMode::Venue, unknown_mode, true, "翻译模式无效", ErrorCode::TranslationModeInvalid},
        {"signed out", SessionMode::Meeting, AccessMode::PersonalKey, false, "请先登录 Vokari", ErrorCode::SignInRequired},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Link and client are made anew for each row; otherwise the sign-in of the earlier rows
        // would still hold in the signed-out one.
        wiring::AccountLink link;
        const auto client = offline_client();
        if (c.signed_in) sign_in(client, "u1");
        link.attach(client);
        auto made = link.new_start_admission(c.scope, c.mode);
        if (c.refusal) {
            // Has to stop the test on failure, because the next lines read the error, which an
            // admitted result does not have.
            ASSERT_FALSE(made);
            EXPECT_EQ(made.error().message, c.refusal);
            EXPECT_EQ(made.error().code, c.code);
        } else {
            EXPECT_TRUE(made) << made.error().to_string();
        }
    }
}

TEST(AccountLink, AdmissionIdsAre43UrlSafeCharactersAndNeverRepeat) {
    wiring::AccountLink link;
    const auto client = offline_client();
    sign_in(client, "u1");
    link.attach(client);
    // A set drops duplicates, so 50 entries after 50 inserts mean that no id came twice.
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        auto made = link.new_start_admission(api::SessionMode::Meeting, api::AccessMode::PersonalKey);
        ASSERT_TRUE(made) << made.error().to_string();
        const std::string& id = (*made)->id;
        EXPECT_EQ(id.size(), 43u);
        EXPECT_EQ(id.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos)
            << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST(AccountLink, WithoutAClientTheAccountIsSignedOut) {
    wiring::AccountLink link;
    // A link with nothing attached answers with an error or an empty value, so callers may use it
    // before the client arrives. It is not settled either, because no bootstrap has reported an
    // outcome.
    EXPECT_EQ(link.signed_in_identity().error(), Error(ErrorCode::SignInRequired, "请先登录 Vokari"));
    EXPECT_EQ(link.ensure_identity_current({}).error(), Error(ErrorCode::SignInRequired, "请先登录 Vokari"));
    EXPECT_FALSE(link.valid_access_token());
    EXPECT_FALSE(link.snapshot());
    EXPECT_FALSE(link.settled());
}

TEST(AccountLink, TheSnapshotIsTheStoredProfileUntilSignOut) {
    wiring::AccountLink link;
    const auto client = offline_client();
    // Attached before the sign-in on purpose: the snapshot is read from the client's state at each
    // call, so a profile stored later shows up without attaching again.
    link.attach(client);
    EXPECT_FALSE(link.snapshot());
    sign_in(client, "u7");
    auto snapshot = link.snapshot();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->user_id, "u7");
    EXPECT_EQ(snapshot->profile.user.display_name, "Lin");
    // Signing out marks the session first; the snapshot is gone from that moment.
    client.state().lock()->logged_out = true;
    EXPECT_FALSE(link.snapshot());
}

class AccountStart : public test::WindowSuite {
protected:
    // Puts the window into the state of a program that is still restoring its sign-in, whatever
    // the test before left in it. The tests then watch the restoring flag fall and the notice
    // change.
    void SetUp() override {
        w().set_restoring_sign_in(true);
        w().set_account_notice(QString());
        w().set_signed_in(false);
    }
};

TEST_F(AccountStart, NoClientNamesTheServiceAddress) {
    auto link = std::make_shared<wiring::AccountLink>();
    wiring::AccountStartup startup;
    // The short text given here is not what the window shows. The bootstrap turns this failure
    // into its own notice, which names the variable to check.
    startup.create = [] { return Result<account::AccountClient>(account::Fail(ErrorCode::ServiceAddressInvalid, "服务地址无效")); };
    bool attached = false;
    wiring::start_account_bootstrap(w().as_weak(), link, startup, [&](const ui::MainWindow&) { attached = true; });
    // The callback runs from the event loop, also when no client could be made, so the loop has to
    // be pumped before anything is checked.
    ASSERT_TRUE(pump_until([&] { return attached; }));
    // Settled means that the attempt is over, not that it succeeded: here it is true while the
    // link still has no client.
    EXPECT_TRUE(link->settled());
    EXPECT_FALSE(link->client());
    EXPECT_EQ(text("account_notice").toStdString(), "Vokari 服务地址无效，请检查 VOKARI_SERVER_URL");
    EXPECT_FALSE(prop("restoring_sign_in").toBool());
}

TEST_F(AccountStart, ASignedOutClientEndsTheRestoreWithoutAWord) {
    auto link = std::make_shared<wiring::AccountLink>();
    wiring::AccountStartup startup;
    startup.create = [] { return Result<account::AccountClient>(offline_client()); };
    wiring::start_account_bootstrap(w().as_weak(), link, startup);
    // No callback is passed this time, so the end of the restore is seen by the window's flag
    // alone.
    ASSERT_TRUE(pump_until([&] { return !prop("restoring_sign_in").toBool(); }));
    EXPECT_TRUE(link->settled());
    EXPECT_TRUE(link->client());
    EXPECT_EQ(text("account_notice").toStdString(), "");
    EXPECT_FALSE(w().get_signed_in());
    // The sync's worker lets the program end normally once it is done.
    EXPECT_TRUE(pump_until([&] { return !link->busy(); }));
}

TEST_F(AccountStart, TheSyncOutcomeShowsOnlyForItsOwnViewGeneration) {
    wiring::AccountLink link;
    const auto client = offline_client();
    link.attach(client);
    std::vector<std::string> shown;
    wiring::AccountStartup startup;
    startup.show_profile = [&](const ui::MainWindow&, const account::Profile& p) { shown.push_back(p.user.display_name); };
    account::Profile received;
    received.user.id = "u1";
    received.user.display_name = "received";

    // A sign-out moved the view on: only the restore ends.
    startup.view_generation->store(1);
    w().set_account_notice(QStringLiteral("before"));
    wiring::startup_account_update(w(), link, startup, 0, received);
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(prop("restoring_sign_in").toBool());
    EXPECT_EQ(text("account_notice").toStdString(), "before");

    // The live session of the same user wins over the received copy.
    sign_in(client, "u1");
    // The generations match now. Both profiles have the id u1, so the name comes from the live
    // session, Lin, and the old notice is cleared.
    wiring::startup_account_update(w(), link, startup, 1, received);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Lin");
    EXPECT_EQ(text("account_notice").toStdString(), "");
    // With u2 the live session belongs to another user, so the received profile is shown as it
    // came.
    received.user.id = "u2";
    wiring::startup_account_update(w(), link, startup, 1, received);
    EXPECT_EQ(shown.back(), "received");

    // A stored sign-in the service refused is shown as the lost sign-in, never as its code.
    struct Refusal {
        ErrorCode code;
        const char* error;
        const char* notice;
    };
    // No sign-in to restore says nothing, by its code whatever its words; the same words
    // without the code are an ordinary failure.
    const Refusal failures[] = {{ErrorCode::SignInRequired, "请先登录 Vokari", ""},
                                {ErrorCode::SignInRequired, "Sign in to Vokari first", ""},
                                {ErrorCode::None, "请先登录 Vokari", "请先登录 Vokari"},
                                {ErrorCode::None, "网络连接失败", "网络连接失败"},
                                {ErrorCode::Unauthorized, "UNAUTHORIZED: refresh token rejected", "登录已失效，请重新登录"},
                                {ErrorCode::SessionRevoked, "SESSION_REVOKED: revoked", "登录已失效，请重新登录"}};
    for (const auto& [code, error, notice] : failures) {
        // Cleared for each row, so that a notice left by the row before cannot pass for this
        // one's.
        w().set_account_notice(QString());
        wiring::startup_account_update(w(), link, startup, 1,
                                           Result<account::Profile>(account::Fail(code, error)));
        EXPECT_EQ(text("account_notice").toStdString(), notice) << error;
    }
}

// Both readers look at the client's session alone. Following is wanted while a sign-in may still
// come back: the store is unread, a token is stored or a save is pending. An identity needs a
// profile and no begun sign-out. No row has both, and a begun sign-out with no token left has
// neither.
TEST(AccountLink, TheFollowAndIdentityReadersFollowTheSessionFlags) {
    const auto client = offline_client();
    struct Case {
        const char* name;
        // Sets only what differs from the initial session. Every row but the first clears the
        // unread-store flag, which would otherwise be enough to make following wanted.
        std::function<void(account::AccountSession&)> arrange;
        bool follow;
        bool identity;
    };
    const Case cases[] = {
        {"fresh: the token store is not read yet", [](account::AccountSession&) {}, true, false},
        {"signed out, nothing stored", [](account::AccountSession& s) { s.token_store_unloaded = false; }, false, false},
        {"signed out with a stored token",
         [](account::AccountSession& s) {
             s.token_store_unloaded = false;
             s.refresh_token = "r";
         },
         true, false},
        {"a token save pending",
         [](account::AccountSession& s) {
             s.token_store_unloaded = false;
             s.token_store_dirty = true;
         },
         true, false},
        {"signed in",
         [](account::AccountSession& s) {
             s.token_store_unloaded = false;
             s.refresh_token = "r";
             s.profile.emplace().user.id = "u1";
             // The identity carries the session generation beside the user id, which is why the
             // expected pair below is 4 and u1.
             s.generation = 4;
         },
         false, true},
        {"sign-out begun, state not yet cleared",
         [](account::AccountSession& s) {
             s.token_store_unloaded = false;
             s.profile.emplace().user.id = "u1";
             s.logged_out = true;
         },
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The block releases the guard before the readers are called, as they need the same
            // state. Starting from the initial session keeps the flags of one row out of the next.
            auto s = client.state().lock();
            *s = account::AccountSession::initial();
            c.arrange(*s);
        }
        EXPECT_EQ(wiring::wants_account_follow(client), c.follow);
        const auto id = wiring::current_user_id(client);
        EXPECT_EQ(id.has_value(), c.identity);
        if (id) {
            EXPECT_EQ(*id, (std::pair<std::uint64_t, std::string>{4, "u1"}));
        }
    }
}

// Timers with everything around them in the test's hands: the clock is a plain value, the refresh
// only counts, and each applied mode is recorded. Tests call the timer steps themselves or deliver
// posted events, so none has to wait for real time to pass.
class AccountTimersTest : public test::WindowSuite {
protected:
    void SetUp() override {
        w().set_session_active(false);
        w().set_access_mode(ui::AccessMode::PersonalKey);
        w().set_signed_in(true);
        w().set_venue_live(false);
        link->attach(client);
        sign_in(client, "u1");
        // Marks the token store as read, so that once the profile is removed nothing is left to
        // restore. The last step of the refresh test depends on it.
        client.state().lock()->token_store_unloaded = false;
    }
    // The callbacks hold a pointer to the fixture and the clock reads its member at each call, so
    // moving that member moves the time for timers already made. The tests keep the result in a
    // local, which is gone before the fixture.
    std::unique_ptr<wiring::AccountTimers> timers() {
        return std::make_unique<wiring::AccountTimers>(wiring::AccountTimers::Deps{
            w().as_weak(), link, settings, personal,
            [this](const ui::MainWindow&, const std::optional<account::Profile>&) { applied.push_back(personal->get()); },
            std::make_shared<account::AccountSyncState>(), [this] { return now; },
            std::make_shared<wiring::RechargeLinkCache>(), nullptr, settings_changes,
            [this](const ui::MainWindow&) { ++refreshes; }});
    }
    account::AccountClient client = offline_client();
    std::shared_ptr<wiring::AccountLink> link = std::make_shared<wiring::AccountLink>();
    SharedSettings settings = make_shared_settings(Settings{});
    // Must stay below the settings, because members are initialized in the order of their
    // declaration and this one reads them.
    std::shared_ptr<wiring::ChangeNews> settings_changes = wiring::tell_settings_changes(*settings);
    std::shared_ptr<engine::Shared<bool>> personal = std::make_shared<engine::Shared<bool>>(false);
    // Holds the shared mode as it was at each callback, so a test sees both how often it was
    // applied and with which value.
    std::vector<bool> applied;
    int refreshes = 0;
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
};

TEST_F(AccountTimersTest, TheModeFollowsTheSettingsOnlyOutsideSessions) {
    auto t = timers();
    t->update_account_status();
    EXPECT_TRUE(applied.empty()) << "unchanged mode";
    {
        auto s = settings->lock();
        s->access_mode = AccessMode::PersonalKey;
        // The flag counts as much as the mode itself: a personal key without it is treated as not
        // chosen, as the end of this test shows.
        s->access_mode_user_selected = true;
    }
    w().set_session_active(true);
    t->update_account_status();
    EXPECT_TRUE(applied.empty()) << "a running session keeps its mode";
    w().set_session_active(false);
    // The change held back during the session is applied now. The second call finds the mode
    // unchanged, which leaves a single entry.
    t->update_account_status();
    t->update_account_status();
    EXPECT_EQ(applied, std::vector<bool>{true});
    EXPECT_TRUE(personal->get());
    // A mode the user never chose is not theirs.
    settings->lock()->access_mode_user_selected = false;
    t->update_account_status();
    EXPECT_EQ(applied, (std::vector<bool>{true, false}));
}

TEST_F(AccountTimersTest, AnAccountChangeOnAnotherThreadReachesTheWindowWithTheNextPostedEvents) {
    auto t = timers();
    // Delivers whatever making the timers has posted, so that entries recorded later come from the
    // changes below.
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(applied.empty());
    {
        auto s = settings->lock();
        s->access_mode = AccessMode::PersonalKey;
        s->access_mode_user_selected = true;
    }
    std::thread account_thread([this] { client.state().lock()->profile->wallet.balance_micro = 5'000'000; });
    // Joining first makes sure the change has been announced before the events are delivered, as
    // sending posted events does not wait for new ones.
    account_thread.join();
    // Posted events only: no timer runs here.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(applied, std::vector<bool>{true});
    // A session's end is followed as well.
    w().set_session_active(true);
    // Changed while the session is active, so the new mode has to wait. The end of the session on
    // the next line lets it through, without any direct call to the timers.
    settings->lock()->access_mode_user_selected = false;
    w().set_session_active(false);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(applied, (std::vector<bool>{true, false}));
}

TEST_F(AccountTimersTest, AnAccessModeChangeAloneIsFollowedOnceFromAnyThread) {
    auto t = timers();
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(applied.empty());
    // Neither the account nor the window changes: only the settings record, three times at once.
    std::thread settings_thread([this] {
        for (const AccessMode mode : {AccessMode::PersonalKey, AccessMode::Managed, AccessMode::PersonalKey}) {
            // The guard is released at the end of each pass, so these are three separate changes.
            // They are delivered together after the join, when only the last value, the personal
            // key, is left to see: false becomes true once.
            auto s = settings->lock();
            s->access_mode = mode;
            s->access_mode_user_selected = true;
        }
    });
    settings_thread.join();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(applied, std::vector<bool>{true});
    // A look at the record that changes nothing tells nothing.
    (void)settings->lock()->access_mode;
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(applied, std::vector<bool>{true});
}

// The window makes the application whose event loop the news is posted to.
class AccountChanges : public test::WindowSuite {};

TEST_F(AccountChanges, ABurstIsToldOnceAndAFollowerGoneHearsNothing) {
    auto changes = std::make_shared<wiring::ChangeNews>();
    int first = 0;
    int second = 0;
    // The returned handle keeps the follower registered, so it has to be held for as long as calls
    // are wanted.
    auto follow_first = changes->follow([&first] { ++first; });
    auto follow_second = changes->follow([&second] { ++second; });
    std::thread burst([&changes] {
        for (int i = 0; i < 50; ++i) changes->announce();
    });
    // All 50 announcements are made before the event loop gets a turn, so they fall together into
    // one call for each follower.
    burst.join();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    // Dropping the handle ends the following. The next announcement raises the first count to 2
    // and leaves the second at 1.
    follow_second.reset();
    changes->announce();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
}

// The SMS cooldown's timer runs only while a cooldown is left, and a tick past zero leaves it there.
TEST_F(AccountTimersTest, TheSmsCooldownRunsOnlyWhileItLastsAndStopsAtZero) {
    w().set_sms_cooldown(0);
    auto t = timers();
    // Gives the event loop a turn before asking, because a cooldown set on the window reaches the
    // timer through the loop.
    const auto running_after_turn = [&] {
        QCoreApplication::processEvents();
        return t->sms_cooldown_running();
    };
    EXPECT_FALSE(running_after_turn()) << "at rest";

    w().set_sms_cooldown(2);
    EXPECT_TRUE(running_after_turn());
    // Ticked by hand with no turn between, so the timer's own second cannot add one.
    t->tick_sms_cooldown();
    EXPECT_EQ(w().get_sms_cooldown(), 1);
    EXPECT_TRUE(t->sms_cooldown_running());
    // Goes from 1 to 0 and stops the timer within the call itself, which the next line checks
    // before any turn of the loop.
    t->tick_sms_cooldown();
    EXPECT_FALSE(t->sms_cooldown_running());
    EXPECT_FALSE(running_after_turn());

    w().set_sms_cooldown(1);
    // The first tick takes 1 to 0, and the second must leave it at 0 instead of going to -1.
    t->tick_sms_cooldown();
    t->tick_sms_cooldown();
    EXPECT_EQ(w().get_sms_cooldown(), 0);
    EXPECT_FALSE(running_after_turn());
}

TEST_F(AccountTimersTest, ProfileRefreshesEvery30sOutsideSessionsAnd5sAfterARecharge) {
    auto t = timers();
    t->poll_account_binding();
    EXPECT_EQ(refreshes, 1) << "never refreshed yet";
    // 29 seconds after the first refresh is too early; one more second makes 30, and the limit
    // itself already counts as due.
    now += std::chrono::seconds(29);
    t->poll_account_binding();
    EXPECT_EQ(refreshes, 1);
    now += std::chrono::seconds(1);
    t->poll_account_binding();
    EXPECT_EQ(refreshes, 2);

    // The marker is set for the signed-in user at the current time. Five seconds later a refresh
    // is due, where 30 would be needed without it, and the running session does not hold it back.
    account::set_pending_marker(*t->follow(), "u1", now);
    now += std::chrono::seconds(5);
    w().set_session_active(true);
    t->poll_account_binding();
    EXPECT_EQ(refreshes, 3) << "a fresh recharge is followed even during a session";

    // Now 905 seconds past the marker and 900 past the last refresh. The ordinary interval has
    // long gone by, so only the session can be what stops this poll.
    now += std::chrono::seconds(900);
    t->poll_account_binding();
    EXPECT_EQ(refreshes, 3) << "the marker expired and a session runs";

    // Signed out with nothing left to restore: the timer has nothing to follow.
    w().set_session_active(false);
    w().set_signed_in(false);
    client.state().lock()->profile.reset();
    // More than the ordinary 30 seconds, and no session is active, so the count stays at 3 only
    // because there is no account to follow.
    now += std::chrono::seconds(60);
    t->poll_account_binding();
    EXPECT_EQ(refreshes, 3);
}

}  // namespace
