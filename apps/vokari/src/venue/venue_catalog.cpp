#include "venue/venue_catalog.hpp"

#include "vokari/core/guarded_thread.hpp"
#include "vokari/core/log.hpp"

namespace vokari::venue {

Result<VenueDevices, std::string> scan_sound_server() {
    VenueDevices out;
    auto inputs = devices::list_input_devices();
    if (!inputs) return Err(inputs.error().message);
    out.inputs = std::move(inputs).value();
    auto outputs = devices::list_output_devices();
    if (!outputs) return Err(outputs.error().message);
    out.outputs = std::move(outputs).value();
    out.default_input = devices::default_input_device_id();
    if (auto all = devices::list_endpoints(false)) {
        for (const auto& d : *all) {
            if (d.is_default) out.default_output = d.id;
        }
    }
    return out;
}

Result<std::unique_ptr<VenueCatalog>, std::string> VenueCatalog::spawn(Scan scan, std::function<void()> scanned) {
    std::unique_ptr<VenueCatalog> catalog(new VenueCatalog());
    catalog->scan_ = scan ? std::move(scan) : Scan(scan_sound_server);
    catalog->scanned_ = std::move(scanned);
    try {
        VenueCatalog* self = catalog.get();
        catalog->thread_ = spawn_guarded("vokari-venue-catalog", [self] { self->run(); },
                                         [](const std::string& text) { log::err("VOKARI_VENUE catalog failed: " + text); });
    } catch (const std::system_error& e) {
        return Err(std::string("venue catalogue thread: ") + e.what());
    }
    return catalog;
}

VenueCatalog::~VenueCatalog() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void VenueCatalog::request() {
    {
        std::lock_guard lock(mutex_);
        pending_ = true;
    }
    wake_.notify_all();
}

VenueDevices VenueCatalog::devices() const {
    std::lock_guard lock(mutex_);
    return devices_;
}

std::uint64_t VenueCatalog::serial() const {
    std::lock_guard lock(mutex_);
    return serial_;
}

void VenueCatalog::run() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return pending_ || stop_; });
            if (stop_) return;
            pending_ = false;
        }
        auto scanned = scan_();
        {
            std::lock_guard lock(mutex_);
            if (scanned) {
                auto names = std::move(devices_.input_names);
                devices_ = std::move(scanned).value();
                for (const auto& d : devices_.inputs) names[d.id] = d.name;
                devices_.input_names = std::move(names);
                devices_.scanned = true;
            } else {
                log::err("VOKARI_VENUE devices: " + scanned.error());
            }
            ++serial_;
        }
        if (scanned_) scanned_();
    }
}

}  // namespace vokari::venue
