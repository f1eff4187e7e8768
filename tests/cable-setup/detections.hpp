#pragma once
// Cable detections as the tests script them: VB-CABLE's pair "vb-out"/"vb-in", Hi-Fi Cable's
// "hf-out"/"hf-in".
#include <cstdint>

#include "vokari/cables/detection.hpp"

namespace vokari::cable_fixtures {

using cables::CableDetection;
using cables::CableState;
using Kind = CableState::Kind;

inline CableDetection detection(Kind vb, Kind hifi) {
    CableDetection d;
    d.vbcable = CableState::of(vb);
    d.hifi = CableState::of(hifi);
    if (vb == Kind::Ready) d.routes.speak_render_id = "vb-out", d.routes.speak_capture_id = "vb-in";
    if (hifi == Kind::Ready) d.routes.listen_render_id = "hf-out", d.routes.listen_capture_id = "hf-in";
    return d;
}

// Both cables ready, with their endpoints listed (what a fingerprint is taken from).
inline CableDetection ready_pair(std::uint32_t hifi_rate = 48000) {
    CableDetection d = detection(Kind::Ready, Kind::Ready);
    d.endpoints = {{"vb-in", "", 48000, 2, audio::DeviceDirection::Input, false},
                   {"hf-in", "", hifi_rate, 2, audio::DeviceDirection::Input, false},
                   {"vb-out", "", 48000, 2, audio::DeviceDirection::Output, false},
                   {"hf-out", "", hifi_rate, 2, audio::DeviceDirection::Output, false}};
    return d;
}

}  // namespace vokari::cable_fixtures
