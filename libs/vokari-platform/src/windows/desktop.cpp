#include "vokari/platform/desktop.hpp"

namespace vokari::platform {

Desktop current_desktop() { return Desktop::Windows; }

}  // namespace vokari::platform
