#pragma once
// A meeting's two directions, speak and listen, and the slot of each in arrays kept per
// direction. The enum itself belongs to the wire records.
#include <array>
#include <cstddef>

#include "vokari/api/records.hpp"

namespace vokari::api {

inline constexpr std::array<Direction, 2> kBothDirections{Direction::Speak, Direction::Listen};

constexpr std::size_t index(Direction direction) { return static_cast<std::size_t>(direction); }

constexpr Direction opposite(Direction direction) {
    return direction == Direction::Speak ? Direction::Listen : Direction::Speak;
}

}  // namespace vokari::api
