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
Result<VenueDevices, Error> scan_sound_server();

class VenueCatalog {
public:
    using Scan = std::function<Result<VenueDevices, Error>()>;

    // Starts the thread and asks for a first scan; `scanned` is told after each one. VenueThreadStart
    // when the thread does not start.
    static Result<std::unique_ptr<VenueCatalog>, Error> spawn(Scan scan, std::function<void()> scanned);
    ~VenueCatalog();

    void request();
    VenueDevices devices() const;
    // How many scans have finished.
    std::uint64_t serial() const;

private:
    // Held by the thread too: the last owner of what `scanned` reaches may let the catalogue go
    // from inside that call, on the catalogue's own thread, which then must not join itself.
    struct Shared {
        Scan scan;
        std::function<void()> scanned;
        mutable std::mutex mutex;
        std::condition_variable wake;
        bool pending = true;
        bool stop = false;
        VenueDevices devices;
        std::uint64_t serial = 0;
    };

    VenueCatalog() = default;
    static void run(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::thread thread_;
};

}  // namespace vokari::venue
