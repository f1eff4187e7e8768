/*
 * Plays the test tones between two detections and accepts the result only when both detections
 * give the same fingerprint. The detections and the tones run without the settings lock;
 * run_cable_check takes it afterwards and holds it through recording, saving and publishing, so
 * the published routes are those of the settings just saved.
 */
#include "cables/cable_check.hpp"

#include "cables/audio_setup.hpp"
#include "vokari/audio/error.hpp"
#include "vokari/cables/cable_fault.hpp"
#include "vokari/cables/signal_check.hpp"

namespace vokari::audio_setup {

using cables::CableFault;
using cables::cable_fault_error;

Result<CheckedCables, Error> check_cables(const CableCheckSteps& steps) {
    auto first = steps.detect();
    if (!first) return Err(std::move(first).error());
    std::string fingerprint = cables::cable_fingerprint(*first);
    // An empty fingerprint ends the check before any tone is played.
    if (fingerprint.empty()) return Err(cable_fault_error(CableFault::CablesNotReady));
    auto isolated = steps.verify_isolation ? steps.verify_isolation(first->routes)
                                           : cables::verify_cable_isolation(first->routes);
    // A cable the detection just found and the test then misses went in between: that is a
    // change of the devices, not a fault to name by its endpoint id.
    if (!isolated && isolated.error().code == ErrorCode::DeviceMissing) return Err(cable_fault_error(CableFault::DevicesChanged));
    if (!isolated) return Err(std::move(isolated).error());
    auto second = steps.detect();
    if (!second) return Err(std::move(second).error());
    if (cables::cable_fingerprint(*second) != fingerprint) return Err(cable_fault_error(CableFault::DevicesChanged));
    return CheckedCables{std::move(*second), std::move(fingerprint)};
}

void record_cable_check(Settings& s, const CheckedCables& checked) {
    update_audio_routes(s, checked.detection);
    // Comes after update_audio_routes, which takes the speak pair only in automatic mode: the
    // tested routes replace whatever it left, so the mark below belongs to the stored pair.
    s.windows_audio = to_settings_routes(checked.detection.routes);
    s.windows_audio_auto = true;
    s.windows_cables_verified = checked.fingerprint;
}

Result<void, Error> run_cable_check(const SharedSettings& settings, const CableCheckSteps& steps) {
    auto checked = check_cables(steps);
    if (!checked) return Err(std::move(checked).error());
    auto guard = lock_settings(settings);
    Settings& s = *guard;
    record_cable_check(s, *checked);
    if (auto saved = save_settings_file(steps.save, s); !saved) {
        // The mark must not outlive a failed save in memory; returning here also leaves the
        // registry untouched.
        s.windows_cables_verified.clear();
        return Err(std::move(saved).error());
    }
    return publish_audio_routes(routes_to_publish(s, checked->detection));
}

}  // namespace vokari::audio_setup
