#pragma once
// The face name of the system's message font, as the system stores it.
#include <optional>
#include <string>

namespace vokari::platform {

// The raw UTF-16 units of the face name field (zero-terminated within it, at most 32 units), or
// none where the system keeps no such setting or cannot be asked.
std::optional<std::u16string> system_message_font_face();

}  // namespace vokari::platform
