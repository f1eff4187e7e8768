#pragma once
// A follower's wake at its stream's end.
#include <functional>

#include "vokari/audio/controller.hpp"

namespace vokari::audio {

// Sets who is told of the stream's end, and tells it at once of an end that came before.
inline void tell_at_end(const AudioStream& stream, const std::function<void()>& listener) {
    const auto& status = stream.status();
    if (!status) return;
    status->ended.set(listener);
    if (status->has_ended()) listener();
}

}  // namespace vokari::audio
