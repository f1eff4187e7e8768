/*
 * Provides no watch on Windows: start returns null, dropping its callback uncalled.
 */
#include "vokari/platform/sound_server_watch.hpp"

namespace vokari::platform {

std::unique_ptr<SoundServerWatch> SoundServerWatch::start(std::function<void()>, First) { return nullptr; }

}  // namespace vokari::platform
