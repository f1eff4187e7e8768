#pragma once
// What a start that waits for its audio was based on, taken at the click: the deferred start goes
// ahead only if none of it changed meanwhile. Shared by the start click and the device catalogue's
// deferred start; UI thread only.
#include <string>

namespace vokari::controller {

struct StartAttempt {
    int provider = 0;
    bool managed = true;
    std::string route;  // the audio preferences, as described at the click
};

}  // namespace vokari::controller
