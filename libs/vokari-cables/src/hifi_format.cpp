/*
 * Starts from a fresh detection and takes the least intrusive path that ends in stereo 48 kHz. A
 * cable that is ready in that format only has its engine checked; one whose stored formats are
 * already right is verified without a write; otherwise the first format both ends support is
 * written and verified. Both ends' formats are read before the first write, because the rollback
 * depends on them. Success returns a detection that describes the cable as it now stands.
 */
#include "vokari/cables/hifi_format.hpp"

#include <thread>

#include <fmt/format.h>

#include "vokari/audio/error.hpp"
#include "vokari/cables/cable_fault.hpp"

namespace vokari::cables {
namespace {

using platform::WaveFormat;

// The set-up's own failure; a platform step's failure goes on with its own code.
Unexpected<Error> fail(std::string text) { return Err(ErrorCode::HifiFormatFailed, std::move(text)); }
Unexpected<Error> fail(Error error) { return Err(std::move(error)); }


bool stereo_48k(const WaveFormat& f) { return f.rate() == 48000 && f.channels() == 2; }

// Judges only endpoints that are in the list: if neither id is listed the answer is true, so
// callers also check that the cable is ready.
bool listen_endpoints_stereo_48k(const CableDetection& d) {
    for (const auto& e : d.endpoints) {
        if ((e.id == d.routes.listen_render_id || e.id == d.routes.listen_capture_id) &&
            (e.rate != 48000 || e.channels != 2)) {
            return false;
        }
    }
    return true;
}

// Reads both formats because a write takes both, so a restoration needs the pair.
Result<EndpointFormats, Error> read_endpoint_formats(platform::FormatPolicy& policy, const std::string& id) {
    auto device = policy.device_format(id);
    if (!device) return Err(device.error());
    auto mix = policy.mix_format(id);
    if (!mix) return Err(mix.error());
    return EndpointFormats{std::move(*device), std::move(*mix)};
}

// Goes from the stored format to the running engine to a new detection, and stops at the first
// that fails. It writes nothing itself; undoing a change is the caller's part.
Result<CableDetection, Error> verify_hifi_format(platform::FormatPolicy& policy, const HifiFormatSteps& steps,
                                                const std::string ids[2]) {
    for (int i = 0; i < 2; ++i) {
        auto f = policy.device_format(ids[i]);
        if (!f) return fail(f.error());
        if (!stereo_48k(*f)) return fail("Device format readback did not match stereo 48 kHz");
    }
    auto engine = steps.check_engine({ids[0], ids[1]});
    if (!engine) return fail(engine.error());
    auto again = steps.detect();
    if (!again) return again;
    // The same two ids must come back, so a cable that was reinstalled or swapped meanwhile is not
    // reported as configured.
    if (again->routes.listen_render_id != ids[0] || again->routes.listen_capture_id != ids[1] ||
        !again->hifi.ready() || !listen_endpoints_stereo_48k(*again)) {
        return fail("Hi-Fi Cable changed during setup; detect again");
    }
    return again;
}

Result<CableDetection, Error> apply_hifi_format(platform::FormatPolicy& policy, const HifiFormatSteps& steps,
                                               const std::string ids[2], const WaveFormat& chosen,
                                               const EndpointFormats saved[2]) {
    std::optional<Error> error;
    int written = 0;  // endpoints written to, or whose write failed
    for (int i = 0; i < 2 && !error; ++i) {
        // Counted before the write, so an endpoint whose write failed is restored too. If the
        // second write fails, both are restored; if the first fails, the second endpoint is left
        // alone.
        ++written;
        // Each end keeps its own mix format layout and changes only its rate, while the device
        // format is the same for both.
        auto set = policy.set_format(ids[i], chosen, retarget_to_48k(saved[i].mix_format));
        if (!set) error = audio::with_context("Set audio format: ", std::move(set).error());
    }
    if (!error) {
        // Gives the system time to take up the new format before it is read back, 250 ms by
        // default.
        std::this_thread::sleep_for(steps.settle);
        auto verified = verify_hifi_format(policy, steps, ids);
        if (verified) return verified;
        error = std::move(verified).error();
    }
    // The first failure keeps its code; a failed restoration adds to its words.
    for (int i = written - 1; i >= 0; --i) {
        // Runs in reverse order of writing, and a failure on one endpoint does not keep the other
        // from being restored. A restoration counts only when both formats read back equal to the
        // saved ones.
        std::string failure;
        if (auto set = policy.set_format(ids[i], saved[i].device_format, saved[i].mix_format); !set) {
            failure = "Set audio format: " + set.error().message;
        } else if (auto back = read_endpoint_formats(policy, ids[i]); !back) {
            failure = back.error().message;
        } else if (!(back->device_format == saved[i].device_format && back->mix_format == saved[i].mix_format)) {
            failure = "Original format readback differs";
        }
        if (!failure.empty()) error->message += fmt::format("; restoration failed for endpoint {}: {}", i, failure);
    }
    return fail(std::move(*error));
}

}  // namespace

WaveFormat retarget_to_48k(WaveFormat format) {
    format.set_rate(48000);
    // The byte rate has to follow the sample rate: a block of 4 bytes gives 4 × 48000 = 192000
    // bytes per second.
    format.set_avg_bytes(format.block_align() * 48000u);
    return format;
}

std::vector<WaveFormat> pcm_candidates(const WaveFormat& render_device_format) {
    return {retarget_to_48k(render_device_format), WaveFormat::pcm(2, 48000, 16), WaveFormat::pcm(2, 48000, 24),
            WaveFormat::pcm(2, 48000, 32)};
}

Result<CableDetection, Error> configure_hifi_format(const std::optional<CableRoutes>& routes,
                                                   const HifiFormatSteps& steps) {
    auto detection = steps.detect();
    if (!detection) return detection;
    const CableRoutes& found = detection->routes;
    // Compared before anything is opened or written, so a different cable than the one selected is
    // never changed.
    if (routes && (found.listen_render_id != routes->listen_render_id ||
                   found.listen_capture_id != routes->listen_capture_id)) {
        return fail("Selected Hi-Fi Cable changed; detect the intended endpoints again");
    }
    if (found.listen_render_id.empty() || found.listen_capture_id.empty()) {
        return Err(cable_fault_error(CableFault::HifiEndpointsNotReady));
    }
    const std::string ids[2] = {found.listen_render_id, found.listen_capture_id};

    // Returns the first detection as it is, without opening the policy.
    if (detection->hifi.ready() && listen_endpoints_stereo_48k(*detection)) {
        auto engine = steps.check_engine({ids[0], ids[1]});
        if (!engine) return fail(engine.error());
        return detection;
    }

    auto policy = steps.open_policy();
    if (!policy) return fail(audio::with_context("Automatic audio configuration is unavailable: ", std::move(policy).error()));
    EndpointFormats saved[2];
    for (int i = 0; i < 2; ++i) {
        auto f = read_endpoint_formats(**policy, ids[i]);
        if (!f) return fail(f.error());
        saved[i] = std::move(*f);
    }
    // Retargeting changes rates, not channels, so a mix format that is not stereo now would not be
    // stereo afterwards either.
    for (const auto& s : saved) {
        if (s.device_format.channels() != 2 || s.mix_format.channels() != 2) {
            return fail("Hi-Fi Cable must expose two stereo endpoints");
        }
    }
    // Reached when the formats are right but the detection did not show it, for instance while the
    // cable was not ready. Nothing is written, so there is nothing to restore on failure.
    if (stereo_48k(saved[0].device_format) && stereo_48k(saved[0].mix_format) && stereo_48k(saved[1].device_format) &&
        stereo_48k(saved[1].mix_format)) {
        return verify_hifi_format(**policy, steps, ids);
    }
    // Done for both ends before formats are probed; a failure here returns with no format written
    // yet.
    for (const auto& id : ids) {
        if (auto active = (*policy)->activate(id); !active) return fail(active.error());
    }
    // The order is the preference, and both ends must support the same entry: if render takes 16
    // and 24 bits but capture only 24, the 24-bit format is chosen.
    for (const auto& candidate : pcm_candidates(saved[0].device_format)) {
        if ((*policy)->supports(ids[0], candidate) && (*policy)->supports(ids[1], candidate)) {
            return apply_hifi_format(**policy, steps, ids, candidate, saved);
        }
    }
    return fail("No common stereo 48 kHz format is supported");
}

}  // namespace vokari::cables
