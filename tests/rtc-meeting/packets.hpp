#pragma once
// The engine's 10 ms input packets as the meeting tests build them: 160 samples of 16 kHz mono.
#include <cstdint>
#include <functional>
#include <vector>

#include "vokari/providers/provider.hpp"

namespace vokari::account::rtc::testing {

// Sample i of the packet is `sample(i)`, written little-endian.
inline providers::PcmPacket input_packet(const std::function<std::int16_t(int)>& sample) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 160; ++i) {
        const auto value = std::uint16_t(sample(i));
        bytes.push_back(std::uint8_t(value & 0xff));
        bytes.push_back(std::uint8_t(value >> 8));
    }
    return {providers::make_pcm(std::move(bytes)), 16000, 1};
}

}  // namespace vokari::account::rtc::testing
