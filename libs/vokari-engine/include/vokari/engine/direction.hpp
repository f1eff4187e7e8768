#pragma once
// The engine's names for a meeting's two directions.
#include "vokari/api/direction.hpp"

namespace vokari::engine {

using api::Direction;
inline constexpr Direction kSpeak = Direction::Speak;
inline constexpr Direction kListen = Direction::Listen;

}  // namespace vokari::engine
