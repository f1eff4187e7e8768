#pragma once
// A run's control lease as the control channel leaves it once the service renewed it: bound,
// renewed once and published as current.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "rtc_meeting/control_link.hpp"
#include "vokari/api/server_frame.hpp"

namespace vokari::account::rtc::testing {

// The longest the lease takes (under 6001 ms): the most room a loaded machine gets before the
// lease lapses in a test.
inline constexpr std::uint64_t kValidMs = 6000;

struct LeaseTicket {
    std::uint64_t lease_id = 0;
    std::uint64_t ticket_number = 0;
};

inline LeaseTicket make_lease_current(const ControlLink& lease, const api::Identity& run) {
    auto guard = lease->lock();
    const auto now = std::chrono::steady_clock::now();
    auto ticket = guard->issue_ticket(now, 4);
    if (!ticket) {
        ADD_FAILURE() << "no ready ticket";
        return {};
    }
    const api::Scope scope{run, 5};
    using Frame = api::ServerFrame;
    EXPECT_TRUE(guard->renew(now, ticket->lease_id, ticket->ticket_number,
                             Frame{Frame::Bound{1, scope, api::ControlPhase::Active, kValidMs}}));
    EXPECT_TRUE(guard->admit_request_id(now, ticket->lease_id, ticket->ticket_number, Frame{Frame::Challenge{scope, 1}}));
    EXPECT_TRUE(guard->extend_for_request(now, ticket->lease_id, ticket->ticket_number,
                                          Frame{Frame::Renewed{scope, 1, kValidMs}}));
    auto token = guard->observe_watermark(now);
    if (!token) {
        ADD_FAILURE() << "no watermark";
        return {};
    }
    EXPECT_TRUE(guard->activate(now, *token));
    return {ticket->lease_id, ticket->ticket_number};
}

// Renews a current lease every second, as the control channel does while a meeting runs, so a
// slow machine cannot see it lapse in the middle of a test.
class LeaseKeeper {
public:
    LeaseKeeper(ControlLink lease, const api::Identity& run, LeaseTicket ticket)
        : lease_(std::move(lease)), scope_{run, 5}, ticket_(ticket), thread_([this] { keep(); }) {}
    ~LeaseKeeper() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    LeaseKeeper(const LeaseKeeper&) = delete;
    LeaseKeeper& operator=(const LeaseKeeper&) = delete;

private:
    void keep() {
        using Frame = api::ServerFrame;
        std::unique_lock lock(mutex_);
        for (std::uint64_t seq = 2; !wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopped_; }); ++seq) {
            auto guard = lease_->lock();
            const auto now = std::chrono::steady_clock::now();
            auto admitted =
                guard->admit_request_id(now, ticket_.lease_id, ticket_.ticket_number, Frame{Frame::Challenge{scope_, seq}});
            const Status renewed = admitted ? guard->extend_for_request(now, ticket_.lease_id, ticket_.ticket_number,
                                                                        Frame{Frame::Renewed{scope_, seq, kValidMs}})
                                            : Status(Err(admitted.error()));
            if (!renewed) {
                // A test may end the lease on purpose; the code tells a lapse apart when one fails.
                std::fprintf(stderr, "lease renewal %llu refused: %s\n", static_cast<unsigned long long>(seq),
                             renewed.error().kind.c_str());
                return;
            }
        }
    }

    ControlLink lease_;
    api::Scope scope_;
    LeaseTicket ticket_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
    std::thread thread_;
};

}  // namespace vokari::account::rtc::testing
