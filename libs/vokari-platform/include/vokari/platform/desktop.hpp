#pragma once
// Which desktop the program runs on, for the texts that name it (key hints, the audio routes).

namespace vokari::platform {

enum class Desktop { Windows, Linux };

Desktop current_desktop();

}  // namespace vokari::platform
