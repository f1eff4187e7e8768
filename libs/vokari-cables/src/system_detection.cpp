#include "vokari/cables/detection.hpp"

#include "vokari/cables/cable_names.hpp"

// The detection on the running system: the configuration manager's tree and the shared audio
// controller's endpoints.
namespace vokari::cables {

using audio::AudioDevice;
using audio::DeviceDirection;

Result<std::vector<AudioDevice>, Error> list_all_endpoints() {
    auto controller = audio::AudioController::shared();
    if (!controller) return Err(controller.error());
    auto capture = controller->list_devices(DeviceDirection::Input);
    if (!capture) return Err(capture.error());
    auto render = controller->list_devices(DeviceDirection::Output);
    if (!render) return Err(render.error());
    std::vector<AudioDevice> all = std::move(*capture);
    all.insert(all.end(), std::make_move_iterator(render->begin()), std::make_move_iterator(render->end()));
    // The sound server lists each sink's monitor as a capture device; it is no endpoint of its own.
    if (auto tree = platform::open_device_tree()) {
        std::erase_if(all, [&](const AudioDevice& d) { return !tree->locate(platform::endpoint_instance_id(d.id)); });
    }
    return all;
}

Result<CableDetection, Error> detect_virtual_cables() {
    auto tree = platform::open_device_tree();
    // Only the sound server's tree can be missing: the configuration manager always opens.
    if (!tree) return Err(ErrorCode::SoundServerUnreachable, kSoundServerUnreachable);
    return detect_virtual_cables(*tree, [] { return list_all_endpoints(); });
}

}  // namespace vokari::cables
