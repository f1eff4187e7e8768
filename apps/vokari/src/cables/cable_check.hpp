#pragma once
// The user's cable check: detect, play the test tones, detect again; when nothing changed in
// between, record the two cables as verified in the settings and publish their routes.
#include <functional>
#include <string>

#include "cables/audio_setup.hpp"
#include "settings/settings.hpp"
#include "vokari/cables/detection.hpp"

namespace vokari::audio_setup {

struct CableCheckSteps {
    std::function<Result<cables::CableDetection, Error>()> detect = [] { return cables::detect_virtual_cables(); };
    std::function<Result<void, Error>(const cables::CableRoutes&)> verify_isolation;  // default: the tone check
    SettingsFileSave save;  // default: written at once
};

// What a passed check found: the second detection and the fingerprint both detections share.
struct CheckedCables {
    cables::CableDetection detection;
    std::string fingerprint;
};

// The worker's part, without the settings: detect, play the tones, detect again. A failure of the
// check itself carries its cables::CableFault.
Result<CheckedCables, Error> check_cables(const CableCheckSteps& steps = {});
// Stores the checked routes and records them as verified (settings locked by the caller or a copy).
void record_cable_check(Settings& settings, const CheckedCables& checked);

// Both parts, then the save and the routes' publishing. Holds the settings lock only from
// storing the routes to publishing them.
Result<void, Error> run_cable_check(const SharedSettings& settings, const CableCheckSteps& steps = {});

}  // namespace vokari::audio_setup
