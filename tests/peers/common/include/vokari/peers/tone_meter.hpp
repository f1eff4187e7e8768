#pragma once
// How much of a stretch of audio is one tone: the fakes' translated speech is a pure tone, so a
// listener's test asks this of what a sink played.
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace vokari::peers {

struct ToneReading {
    double mean_energy = 0;  // per sample, of full scale 1
    double share = 0;        // the tone's part of the energy, 0 to about 1
};

inline ToneReading read_tone(const std::int16_t* samples, std::size_t count, double hz, double rate) {
    const double w = 2 * M_PI * hz / rate;
    double s_prev = 0, s_prev2 = 0, energy = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = samples[i] / 32768.0;
        energy += x * x;
        const double s = x + 2 * std::cos(w) * s_prev - s_prev2;
        s_prev2 = s_prev;
        s_prev = s;
    }
    if (count == 0 || energy <= 0) return {};
    const double power = s_prev2 * s_prev2 + s_prev * s_prev - 2 * std::cos(w) * s_prev * s_prev2;
    return {energy / static_cast<double>(count), power / (energy * static_cast<double>(count) / 2)};
}

}  // namespace vokari::peers
