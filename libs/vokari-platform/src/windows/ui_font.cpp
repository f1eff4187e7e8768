#include "vokari/platform/ui_font.hpp"

#include <windows.h>

namespace vokari::platform {

std::optional<std::u16string> system_message_font_face() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0)) return std::nullopt;
    const WCHAR* face = metrics.lfMessageFont.lfFaceName;
    constexpr std::size_t kUnits = sizeof metrics.lfMessageFont.lfFaceName / sizeof(WCHAR);
    // The whole field: the caller stops at the first zero and checks the units itself.
    return std::u16string(reinterpret_cast<const char16_t*>(face), kUnits);
}

}  // namespace vokari::platform
