// The account state tells its listener of a change to what the window shows, and only of that:
// a look at the state, or a change of something the window never shows, stays quiet.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

#include "vokari/account/session.hpp"

namespace {

using namespace vokari::account;

Profile profile_of(std::string id) {
    Profile p;
    p.user.id = std::move(id);
    return p;
}

// Each case gets its own lock and state, so no change or baseline carries over from one row to the
// next.
TEST(SessionChanges, OnlyAChangeOfWhatIsShownIsTold) {
    struct Case {
        const char* name;
        std::function<void(AccountSession&)> change;
        bool told;
    };
    const Case cases[] = {
        {"a look", [](AccountSession&) {}, false},
        {"a token", [](AccountSession& s) { s.access_token = "t2"; }, false},
        {"a token save pending", [](AccountSession& s) { s.token_store_dirty = true; }, false},
        {"the profile", [](AccountSession& s) { s.profile->wallet.balance_micro += 1; }, true},
        {"a sign-out begun", [](AccountSession& s) { s.logged_out = true; }, true},
        {"another generation", [](AccountSession& s) { ++s.generation; }, true},
        {"the profile gone", [](AccountSession& s) { s.profile.reset(); }, true},
        {"a new automatic choice",
         [](AccountSession& s) {
             s.nodes.last_auto_node = LastAutoNode{"u1", "sg-1", {}, vokari::api::SessionMode::Meeting, 0, vokari::api::ProviderKind::Qwen};
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionLock lock(AccountSession::initial());
        // Set before the listener is attached: the wallet case dereferences the profile, and the
        // reset case needs one to remove.
        lock.lock()->profile = profile_of("u1");
        int told = 0;
        lock.set_change_listener([&told] { ++told; });
        // The first guard after the listener came sets what counts as shown.
        (void)lock.lock();
        // Discards whatever the baseline guard told, so the count below belongs to the change
        // alone.
        told = 0;
        // The temporary guard lives until the end of this statement, so it is already released
        // when the count is read.
        c.change(*lock.lock());
        EXPECT_EQ(told, c.told ? 1 : 0);
        (void)lock.lock();
        EXPECT_EQ(told, c.told ? 1 : 0) << "a look after the change tells nothing more";
    }
}

TEST(SessionChanges, AChangeOnAnotherThreadIsToldThereAndAnExplicitAnnouncementAlways) {
    SessionLock lock(AccountSession::initial());
    // Atomic because the listener increments it on the changer thread; the plain thread id beside
    // it is read only after the join, which orders the two accesses.
    std::atomic<int> told{0};
    std::thread::id where;
    lock.set_change_listener([&] {
        where = std::this_thread::get_id();
        ++told;
    });
    (void)lock.lock();
    told = 0;
    std::thread changer([&] { lock.lock()->profile = profile_of("u2"); });
    // Taken before the join, since a joined thread no longer reports its id.
    const auto changer_id = changer.get_id();
    changer.join();
    EXPECT_EQ(told.load(), 1);
    EXPECT_EQ(where, changer_id);

    // Nothing changed since the last guard, yet the count goes from 1 to 2.
    lock.announce_change();
    EXPECT_EQ(told.load(), 2);
    lock.set_change_listener(nullptr);
    // A shown change and an explicit announcement both run without a listener, and the count stays
    // at 2.
    lock.lock()->profile.reset();
    lock.announce_change();
    EXPECT_EQ(told.load(), 2) << "no listener, nothing told";
}

}  // namespace
