#pragma once
// Reading a Qwen workspace id out of what a user stored: a bare id, or a workspace address.
#include <optional>
#include <string>
#include <string_view>

namespace vokari::qwen_workspace {

// The bare id for a DNS label (1 to 63 of a-z, 0-9 and "-", not starting or ending with "-"),
// or the label in front of the Beijing workspace domain of an https or wss address on port
// 443 without user information; nothing for anything else. Surrounding blanks are ignored.
std::optional<std::string> normalize_workspace_id(std::string_view text);

}  // namespace vokari::qwen_workspace
