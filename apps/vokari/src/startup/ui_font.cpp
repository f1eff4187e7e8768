/*
 * Chooses the interface's font family and hands it to the window's navigation controller. The
 * platform's face and the toolkit's family pass through the same check, so the window gets either
 * a decodable name or the fallback.
 */
#include "startup/ui_font.hpp"

#include "vokari/platform/ui_font.hpp"
#include "vokari/ui/interface_font.hpp"
#include "vokari/ui/navigation_controller.hpp"

#include <QFont>
#include <QFontDatabase>
#include <QString>

namespace vokari::actions {

std::string face_name_or_default(std::u16string_view units) {
    // Cutting may split a surrogate pair: a high half left at index 31 has no partner, and the
    // fallback is returned.
    units = units.substr(0, std::min<std::size_t>(units.size(), 32));
    if (const auto zero = units.find(u'\0'); zero != std::u16string_view::npos) units = units.substr(0, zero);
    // Strict decoding: a lone surrogate makes the name unusable rather than mangled.
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return std::string(kFallbackUiFont);
            // Skips the low half just checked; the next pass would otherwise take it for a lone
            // one.
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return std::string(kFallbackUiFont);
        }
    }
    const QString name = QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
    if (name.trimmed().isEmpty()) return std::string(kFallbackUiFont);
    return name.toStdString();
}

std::string system_ui_font() {
    if (auto face = platform::system_message_font_face()) return face_name_or_default(*face);
    const QString family = ui::interface_font_family(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    // The view borrows family's buffer, so family must outlive this call.
    return face_name_or_default(std::u16string_view(reinterpret_cast<const char16_t*>(family.utf16()),
                                                    static_cast<std::size_t>(family.size())));
}

void apply_ui_font(const ui::MainWindow& window) {
    window.navigation().show_interface_font(QString::fromStdString(system_ui_font()));
}

}  // namespace vokari::actions
