#pragma once
// The interface font: the system's message font, "Segoe UI" when the system gives none.
#include <string>
#include <string_view>

#include "vokari/ui/main_window.hpp"

namespace vokari::actions {

inline constexpr std::string_view kFallbackUiFont = "Segoe UI";

// A face name given as UTF-16 units: up to the first zero and at most 32 units; one that cannot
// be decoded, is empty or only white space gives the fallback. Not trimmed otherwise.
std::string face_name_or_default(std::u16string_view units);

// The system's message font by the rule above; where the system has none, the toolkit's
// general font, or a family that writes Chinese too where that one writes Latin only.
std::string system_ui_font();

// Shows the interface in the system font.
void apply_ui_font(const ui::MainWindow& window);

}  // namespace vokari::actions
