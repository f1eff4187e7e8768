#include "cables/cable_check.hpp"

#include "cables/audio_setup.hpp"
#include "vokari/audio/error.hpp"
#include "vokari/cables/signal_check.hpp"

namespace vokari::audio_setup {
namespace {

constexpr std::string_view kDevicesChanged = "Audio devices changed during the test; detect again";

}  // namespace

Result<CheckedCables, std::string> check_cables(const CableCheckSteps& steps) {
    auto first = steps.detect();
    if (!first) return Err(first.error().message);
    std::string fingerprint = cables::cable_fingerprint(*first);
    if (fingerprint.empty()) return Err(std::string("Both cables must be ready; check driver status and sample rates"));
    auto isolated = steps.verify_isolation ? steps.verify_isolation(first->routes)
                                           : cables::verify_cable_isolation(first->routes);
    // A cable the detection just found and the test then misses went in between: that is a
    // change of the devices, not a fault to name by its endpoint id.
    if (!isolated && isolated.error().code == audio::kDeviceMissing) return Err(std::string(kDevicesChanged));
    if (!isolated) return Err(isolated.error().message);
    auto second = steps.detect();
    if (!second) return Err(second.error().message);
    if (cables::cable_fingerprint(*second) != fingerprint) return Err(std::string(kDevicesChanged));
    return CheckedCables{std::move(*second), std::move(fingerprint)};
}

void record_cable_check(Settings& s, const CheckedCables& checked) {
    update_audio_routes(s, checked.detection);
    s.windows_audio = to_settings_routes(checked.detection.routes);
    s.windows_audio_auto = true;
    s.windows_cables_verified = checked.fingerprint;
}

Result<void, std::string> run_cable_check(const SharedSettings& settings, const CableCheckSteps& steps) {
    auto checked = check_cables(steps);
    if (!checked) return Err(std::move(checked).error());
    auto guard = lock_settings(settings);
    Settings& s = *guard;
    record_cable_check(s, *checked);
    if (auto saved = save_settings_file(steps.save, s); !saved) {
        s.windows_cables_verified.clear();
        return Err(std::move(saved).error().message);
    }
    return publish_audio_routes(routes_to_publish(s, checked->detection));
}

}  // namespace vokari::audio_setup
