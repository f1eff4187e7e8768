/*
 * Keeps the latest device list for readers while a worker thread does the slow listing. A request
 * only sets a flag and wakes the worker, which scans without the lock and takes it again to store
 * the result.
 */
#include "venue/venue_catalog.hpp"

#include "vokari/core/guarded_thread.hpp"
#include "vokari/core/log.hpp"

namespace vokari::venue {

Result<VenueDevices, Error> scan_sound_server() {
    VenueDevices out;
    auto inputs = devices::list_input_devices();
    if (!inputs) return Err(std::move(inputs).error());
    out.inputs = std::move(inputs).value();
    auto outputs = devices::list_output_devices();
    if (!outputs) return Err(std::move(outputs).error());
    out.outputs = std::move(outputs).value();
    out.default_input = devices::default_input_device_id();
    // A failure here does not fail the scan: the default output stays unset, and the key "default"
    // then resolves to no speaker.
    if (auto all = devices::list_endpoints(false)) {
        for (const auto& d : *all) {
            if (d.is_default) out.default_output = d.id;
        }
    }
    return out;
}

Result<std::unique_ptr<VenueCatalog>, Error> VenueCatalog::spawn(Scan scan, std::function<void()> scanned) {
    std::unique_ptr<VenueCatalog> catalog(new VenueCatalog());
    // Both functions are set before the thread starts, because run reads them without the lock.
    catalog->shared_->scan = scan ? std::move(scan) : Scan(scan_sound_server);
    catalog->shared_->scanned = std::move(scanned);
    try {
        catalog->thread_ = spawn_guarded("vokari-venue-catalog", [shared = catalog->shared_] { run(shared); },
                                         [](const std::string& text) { log::err("VOKARI_VENUE catalog failed: " + text); });
    } catch (const std::system_error& e) {
        return Err(ErrorCode::VenueThreadStart, std::string("venue catalogue thread: ") + e.what());
    }
    return catalog;
}

VenueCatalog::~VenueCatalog() {
    {
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // going to sleep.
        std::lock_guard lock(shared_->mutex);
        shared_->stop = true;
    }
    shared_->wake.notify_all();
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();  // it ends by itself on the stop once this call returns to it
    } else {
        thread_.join();
    }
}

void VenueCatalog::request() {
    {
        std::lock_guard lock(shared_->mutex);
        // A flag, not a count: several requests made during one scan lead to one more scan.
        shared_->pending = true;
    }
    shared_->wake.notify_all();
}

VenueDevices VenueCatalog::devices() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->devices;
}

std::uint64_t VenueCatalog::serial() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->serial;
}

void VenueCatalog::run(const std::shared_ptr<Shared>& shared) {
    for (;;) {
        {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock, [&] { return shared->pending || shared->stop; });
            if (shared->stop) return;
            // Cleared before the scan, so a request arriving during it is kept for the next round.
            shared->pending = false;
        }
        auto scanned = shared->scan();
        {
            std::lock_guard lock(shared->mutex);
            if (scanned) {
                // Names from earlier scans are carried over and updated, so an input that went
                // away can still be named.
                auto names = std::move(shared->devices.input_names);
                shared->devices = std::move(scanned).value();
                for (const auto& d : shared->devices.inputs) names[d.id] = d.name;
                shared->devices.input_names = std::move(names);
                shared->devices.scanned = true;
            } else {
                log::err("VOKARI_VENUE devices: " + scanned.error().message);
            }
            // Failed scans count too; they leave the previous devices in place.
            ++shared->serial;
        }
        // Called without the lock, so the callback may read devices() or serial().
        if (shared->scanned) shared->scanned();
    }
}

}  // namespace vokari::venue
