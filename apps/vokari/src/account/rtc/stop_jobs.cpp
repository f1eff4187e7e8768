/*
 * One atomic counter follows the StopJob lifetimes: construction adds one, and the first release
 * or the destructor takes it back.
 */
#include "account/rtc/stop_jobs.hpp"

namespace vokari::account::rtc {
namespace {
std::atomic<int> g_in_flight{0};
}

StopJob::StopJob() { g_in_flight.fetch_add(1); }
StopJob::~StopJob() { release(); }
// The count is unchanged: other gives up its share, so its destructor lowers nothing.
StopJob::StopJob(StopJob&& other) noexcept : held_(other.held_) { other.held_ = false; }

void StopJob::release() {
    if (!held_) return;
    held_ = false;
    g_in_flight.fetch_sub(1);
}

int stops_in_flight() { return g_in_flight.load(); }

}  // namespace vokari::account::rtc
