#include "cables/cable_check.hpp"

#include "cables/audio_setup.hpp"
#include "vokari/cables/signal_check.hpp"

namespace vokari::audio_setup {

Result<void, std::string> run_cable_check(const SharedSettings& settings, const CableCheckSteps& steps) {
    auto first = steps.detect();
    if (!first) return Err(first.error().message);
    const std::string fingerprint = cables::cable_fingerprint(*first);
    if (fingerprint.empty()) return Err(std::string("Both cables must be ready; check driver status and sample rates"));
    auto isolated = steps.verify_isolation ? steps.verify_isolation(first->routes)
                                           : cables::verify_cable_isolation(first->routes);
    if (!isolated) return Err(isolated.error().message);
    auto second = steps.detect();
    if (!second) return Err(second.error().message);
    if (cables::cable_fingerprint(*second) != fingerprint) {
        return Err(std::string("Audio devices changed during the test; detect again"));
    }

    auto guard = lock_settings(settings);
    Settings& s = *guard;
    auto stored = store_audio_routes(s, *second, steps.save);
    if (!stored) return stored;
    s.windows_audio = to_settings_routes(second->routes);
    s.windows_audio_auto = true;
    s.windows_cables_verified = fingerprint;
    if (auto failed = save_settings_file(steps.save, s)) {
        s.windows_cables_verified.clear();
        return Err(std::move(*failed));
    }
    return apply_audio_routes(s, *second, steps.save);
}

}  // namespace vokari::audio_setup
