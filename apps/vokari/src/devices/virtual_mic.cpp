#include "devices/virtual_mic.hpp"

#include "devices/cable_lookup.hpp"

namespace vokari::devices {

audio::SpeakCableOpener speak_cable_opener() {
    return [](const std::shared_ptr<audio::PlaybackQueue>& queue) { return cable_lookup().open_speak_cable_output(queue); };
}

Result<std::shared_ptr<audio::VirtualMicFollower>, Error> spawn_virtual_mic_follow(
    std::shared_ptr<audio::PlaybackQueue> queue) {
    auto follower = audio::VirtualMicFollower::spawn(speak_cable_opener(), std::move(queue));
    if (!follower) return Err(std::move(follower).error());
    return std::make_shared<audio::VirtualMicFollower>(std::move(follower).value());
}

}  // namespace vokari::devices
