#pragma once
// A shared generation counter: a 64-bit cell that its owner raises to invalidate the audio of
// an earlier run. The session commands hold one per meeting direction; the microphone input
// holds one per selection.
#include <atomic>
#include <cstdint>
#include <memory>

namespace vokari::audio {

using GenerationCell = std::shared_ptr<std::atomic<std::uint64_t>>;

inline GenerationCell make_generation_cell(std::uint64_t value = 0) {
    return std::make_shared<std::atomic<std::uint64_t>>(value);
}

inline bool holds(const GenerationCell& cell, std::uint64_t generation) {
    return cell && cell->load(std::memory_order_acquire) == generation;
}

}  // namespace vokari::audio
