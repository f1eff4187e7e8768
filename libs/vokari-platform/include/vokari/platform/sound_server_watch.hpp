#pragma once
// News of the sound server's devices: told when a device comes or goes or another becomes the
// default, and when the server goes away or answers again, so that the program looks at its
// devices then rather than at its next scan. On Linux a subscription to the sound server that
// connects again while the server is gone; on Windows there is none (nullptr): the streams'
// faults and the scans' timers tell there.
#include <functional>
#include <memory>

namespace vokari::platform {

class SoundServerWatch {
public:
    virtual ~SoundServerWatch() = default;
    // Whether the watch also tells once its first subscription is in effect: a follower that
    // looked before then learns that what changed meanwhile is past.
    enum class First { Quiet, Told };
    // `told` runs on the watch's own thread, once per change (a burst may tell several times).
    static std::unique_ptr<SoundServerWatch> start(std::function<void()> told, First first = First::Quiet);
};

}  // namespace vokari::platform
