#include "vokari/platform/ui_font.hpp"

namespace vokari::platform {

// Linux keeps no message font of its own; the toolkit's general font stands in for it.
std::optional<std::u16string> system_message_font_face() { return std::nullopt; }

}  // namespace vokari::platform
