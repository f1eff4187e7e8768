#pragma once
// The named locks of the audio engine: a waiting locker that finds one poisoned stops the
// program with the lock's name; the real-time paths only try them.
#include <optional>

#include "vokari/core/poison_mutex.hpp"

namespace vokari::audio::detail {

// Writes the message on standard error and aborts.
[[noreturn]] void fatal(const char* message);

template <class T>
typename PoisonMutex<T>::Guard lock_or_die(PoisonMutex<T>& mutex, const char* name) {
    auto guard = mutex.lock();
    if (guard.poisoned()) fatal(name);
    return guard;
}

// Never waits; nothing when the lock is held elsewhere or poisoned.
template <class T>
std::optional<typename PoisonMutex<T>::Guard> try_lock_sound(PoisonMutex<T>& mutex) {
    auto guard = mutex.try_lock();
    if (guard && guard->poisoned()) guard.reset();
    return guard;
}

}  // namespace vokari::audio::detail
