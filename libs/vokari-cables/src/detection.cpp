/*
 * Works out which cable drivers are present, what state each cable is in and which endpoint ids
 * form its pair. Detection collects the device nodes that carry a cable hardware id, then lists
 * the endpoints once, and judges both cables against that same snapshot. An endpoint belongs to a
 * cable when the driver's node is among its ancestors in the device tree. Routes are filled from
 * whatever pair the evaluation returns, so a filled route does not by itself mean the cable is
 * ready; the state must be read as well.
 */
#include "vokari/cables/detection.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace vokari::cables {
namespace {

using audio::AudioDevice;
using audio::DeviceDirection;
using platform::DeviceIdList;

constexpr const char* kDuplicate = "Duplicate driver devices; check Device Manager";
constexpr const char* kNotStarted = "Driver is not started; check Device Manager and restart Windows";
constexpr const char* kAmbiguous = "Ambiguous cable endpoints; check Device Manager";

// A status that cannot be read counts as not started, and so does a node that reports a problem
// code even while its started flag is set.
bool node_started(platform::DeviceTree& tree, platform::DevNode node) {
    auto st = tree.status(node);
    return st && st->problem == 0 && (st->status & platform::kDnStarted) != 0;
}

}  // namespace

bool matches_cable_hardware_id(const CableDevice& device, std::string_view hardware_id) {
    return is_cable_hardware_id(device.hardware_id, hardware_id);
}

// Climbs at most eight parents from the endpoint's node and compares each with the device; the
// endpoint's own node is not compared. A device that is the direct parent matches on the first
// pass, a ninth ancestor is not reached.
bool endpoint_under_device(platform::DeviceTree& tree, std::string_view endpoint_id, platform::DevNode device) {
    auto node = tree.locate(platform::endpoint_instance_id(endpoint_id));
    if (!node) return false;
    for (int i = 0; i < 8; ++i) {
        node = tree.parent(*node);
        if (!node) return false;
        if (*node == device) return true;
    }
    return false;
}

// Filters only the render side of VB-CABLE; whatever else comes in is kept. A form factor that
// cannot be read drops the endpoint. The id is compared exactly here, case included, so callers
// pass the constant itself.
bool keep_vbcable_render_endpoint(platform::DeviceTree& tree, std::string_view hardware_id,
                                  const AudioDevice& endpoint) {
    if (hardware_id != kVbCableHardwareId || endpoint.direction != DeviceDirection::Output) return true;
    auto form = tree.endpoint_form_factor(endpoint.id);
    return form && *form == platform::kFormFactorSpeakers;
}

// The order of the checks decides what is reported when several apply: absent, duplicate, restart,
// not started, endpoints incomplete, ambiguous, rates differ, ready.
CableEvaluation evaluate_cable(platform::DeviceTree& tree, const std::vector<CableDevice>& devices,
                               const std::vector<AudioDevice>& endpoints, std::string_view hardware_id) {
    using Kind = CableState::Kind;
    using Fault = CableState::Fault;
    std::vector<const CableDevice*> mine;
    for (const auto& d : devices) {
        if (matches_cable_hardware_id(d, hardware_id)) mine.push_back(&d);
    }
    if (mine.empty()) return {CableState::of(Kind::NotInstalled), std::nullopt};
    if (mine.size() > 1) return {CableState::attention(kDuplicate, Fault::DuplicateDevices), std::nullopt};
    const CableDevice& device = *mine.front();

    // A device waiting for a restart says so even when it is not started.
    if (auto st = tree.status(device.device)) {
        // Either sign is enough, the problem code or the status flag. An unreadable status falls
        // through to the started check.
        if (st->problem == platform::kProblemNeedRestart || (st->status & platform::kDnNeedRestart) != 0) {
            return {CableState::of(Kind::RestartRequired), std::nullopt};
        }
    }
    if (!device.started) return {CableState::attention(kNotStarted, Fault::NotStarted), std::nullopt};

    std::vector<const AudioDevice*> render, capture;
    for (const auto& e : endpoints) {
        if (!endpoint_under_device(tree, e.id, device.device)) continue;
        if (!keep_vbcable_render_endpoint(tree, hardware_id, e)) continue;
        // An endpoint without exactly two channels is passed over, so a 16-channel one beside the
        // stereo one does not make the cable ambiguous.
        if (e.channels != 2) continue;
        (e.direction == DeviceDirection::Output ? render : capture).push_back(&e);
    }
    // Tested before ambiguity: two render endpoints and no capture endpoint give NotReady.
    if (render.empty() || capture.empty()) return {CableState::of(Kind::NotReady), std::nullopt};
    if (render.size() > 1 || capture.size() > 1) return {CableState::attention(kAmbiguous, Fault::AmbiguousEndpoints), std::nullopt};

    const AudioDevice& r = *render.front();
    const AudioDevice& c = *capture.front();
    std::pair<std::string, std::string> pair{r.id, c.id};
    // Only Hi-Fi Cable must agree on a rate; 44100 / 48000 needs attention, and so does 0 / 0. The
    // pair is still returned, because the format set-up needs the ids to repair exactly this
    // state.
    if (hardware_id == kHifiCableHardwareId && (r.rate == 0 || r.rate != c.rate)) {
        CableState differ = CableState::attention(
            fmt::format("Hi-Fi Cable sample rates differ ({} / {} Hz); set both ends to stereo 48 kHz in mmsys.cpl",
                        r.rate, c.rate),
            Fault::SampleRatesDiffer);
        differ.render_rate = r.rate;
        differ.capture_rate = c.rate;
        return {std::move(differ), std::move(pair)};
    }
    return {CableState::of(Kind::Ready), std::move(pair)};
}

Result<CableDetection, Error> detect_virtual_cables(platform::DeviceTree& tree, const EndpointLister& list) {
    std::optional<std::vector<std::string>> ids;
    // SizeFailed ends detection at once; another outcome that is not Ok is tried again, three
    // attempts in all.
    for (int attempt = 0; attempt < 3 && !ids; ++attempt) {
        DeviceIdList got = tree.present_device_ids();
        if (got.outcome == DeviceIdList::Outcome::SizeFailed) {
            return Err(ErrorCode::CableDetect, "Cannot enumerate Windows audio driver identities");
        }
        if (got.outcome == DeviceIdList::Outcome::Ok) ids = std::move(got.ids);
    }
    if (!ids) return Err(ErrorCode::CableDetect, "Audio devices changed during detection; refresh again");

    std::vector<CableDevice> devices;
    for (const auto& id : *ids) {
        if (id.empty()) continue;
        auto node = tree.locate(id);
        // A device that went away after the ids were read is skipped and does not fail the
        // detection.
        if (!node) continue;
        for (const auto& hw : tree.hardware_ids(*node)) {
            if (is_any_cable_hardware_id(hw)) devices.push_back({hw, *node, node_started(tree, *node)});
        }
    }

    auto endpoints = list();
    if (!endpoints) return Err(endpoints.error());

    CableDetection out;
    CableEvaluation vb = evaluate_cable(tree, devices, *endpoints, kVbCableHardwareId);
    CableEvaluation hifi = evaluate_cable(tree, devices, *endpoints, kHifiCableHardwareId);
    if (vb.pair) {
        out.routes.speak_render_id = vb.pair->first;
        out.routes.speak_capture_id = vb.pair->second;
    }
    if (hifi.pair) {
        out.routes.listen_render_id = hifi.pair->first;
        out.routes.listen_capture_id = hifi.pair->second;
    }
    // Moved only now, since both evaluations read the list; the pairs hold their own copies of the
    // ids.
    out.endpoints = std::move(*endpoints);
    out.vbcable = std::move(vb.state);
    out.hifi = std::move(hifi.state);
    return out;
}

std::string cable_fingerprint(const CableDetection& d) {
    if (!d.vbcable.ready() || !d.hifi.ready()) return {};
    std::vector<std::string> parts;
    for (const auto& e : d.endpoints) {
        if (d.routes.contains_endpoint(e.id)) parts.push_back(fmt::format("{}:{}:{}", e.id, e.rate, e.channels));
    }
    // Sorting makes the text independent of the listing order, so two detections compare equal
    // while ids, rates and channels are the same, as in "a:48000:2|b:48000:2".
    std::sort(parts.begin(), parts.end());
    return fmt::format("{}", fmt::join(parts, "|"));
}

}  // namespace vokari::cables
