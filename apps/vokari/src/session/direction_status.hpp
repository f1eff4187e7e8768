#pragma once
// The session line's text of the two directions' recovery.
#include <array>
#include <cstdint>
#include <string>

#include "vokari/engine/services.hpp"

namespace vokari::wiring {

struct DirectionStatusText {
    std::string text;
    bool warning = false;
};

// Speak first. Records of an older generation and directions without a status give no line; a
// recovered line shows for 4 whole seconds.
DirectionStatusText direction_status_text(const std::array<engine::DirectionStatusRecord, 2>& records,
                                          const std::array<std::uint64_t, 2>& generations, bool english,
                                          engine::Clock::time_point now);

}  // namespace vokari::wiring
