/*
 * Builds the speak cable opener: each call runs cable_lookup() anew and passes it the queue.
 */
#include "devices/virtual_mic.hpp"

#include "devices/cable_lookup.hpp"

namespace vokari::devices {

audio::SpeakCableOpener speak_cable_opener() {
    return [](const std::shared_ptr<audio::PlaybackQueue>& queue) { return cable_lookup().open_speak_cable_output(queue); };
}

}  // namespace vokari::devices
