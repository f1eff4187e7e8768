#pragma once
// Start-up's virtual microphone follower: the audio library's follower thread, opening the
// speak cable through the cable code's lookup.
#include <memory>

#include "vokari/audio/virtual_mic.hpp"
#include "vokari/core/result.hpp"

namespace vokari::devices {

// The opener each pass asks the cable lookup installed at that moment.
audio::SpeakCableOpener speak_cable_opener();

}  // namespace vokari::devices
