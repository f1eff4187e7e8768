#pragma once
// The venue's device catalogue: a thread of its own ("vokari-venue-catalog") lists the capture
// and output devices on request, so that a slow sound server never holds the window.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "venue/venue_options.hpp"

namespace vokari::venue {

// The sound server's devices as the venue offers them (virtual devices left out).
Result<VenueDevices, std::string> scan_sound_server();

class VenueCatalog {
public:
    using Scan = std::function<Result<VenueDevices, std::string>()>;

    // Starts the thread and asks for a first scan; `scanned` is told after each one.
    static Result<std::unique_ptr<VenueCatalog>, std::string> spawn(Scan scan, std::function<void()> scanned);
    ~VenueCatalog();

    void request();
    VenueDevices devices() const;
    // How many scans have finished.
    std::uint64_t serial() const;

private:
    VenueCatalog() = default;
    void run();

    Scan scan_;
    std::function<void()> scanned_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool pending_ = true;
    bool stop_ = false;
    VenueDevices devices_;
    std::uint64_t serial_ = 0;
    std::thread thread_;
};

}  // namespace vokari::venue
