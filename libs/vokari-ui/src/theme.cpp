#include "vokari/ui/theme.hpp"

#include <QQmlEngine>

namespace vokari::ui {

namespace {

// Colours are written 0xRRGGBBAA here, as the design palette gives them.
QColor from_rgba(quint32 v) {
    return QColor(int((v >> 24) & 0xff), int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff));
}

}  // namespace

Theme::Theme(QObject* parent) : QObject(parent) {}

Theme* Theme::instance(QQmlEngine* engine) {
    const int id = qmlTypeId("Vokari.Ui", 1, 0, "Theme");
    return engine->singletonInstance<Theme*>(id);
}

void Theme::set_dark_mode(bool dark) {
    if (dark == dark_mode_) return;
    dark_mode_ = dark;
    emit dark_mode_changed();
}

QColor Theme::pick(quint32 dark_rgba, quint32 light_rgba) const {
    return from_rgba(dark_mode_ ? dark_rgba : light_rgba);
}

QColor Theme::accent() const { return pick(0x5A8CF0FF, 0x2F6FEBFF); }
QColor Theme::accent_pressed() const { return pick(0x77A2F4FF, 0x255AC0FF); }
QColor Theme::accent_hover() const { return pick(0x6A98F3FF, 0x2963D2FF); }
QColor Theme::on_accent() const { return pick(0x0E1A33FF, 0xFFFFFFFF); }
QColor Theme::accent_tint() const { return pick(0x5A8CF01A, 0x2F6FEB1A); }
QColor Theme::window_background() const { return pick(0x1F1F1FFF, 0xFAFAFAFF); }
QColor Theme::border() const { return pick(0x363636FF, 0xE5E5E5FF); }
QColor Theme::divider() const { return pick(0x2D2D2DFF, 0xEDEDEDFF); }
QColor Theme::danger() const { return pick(0xF06363FF, 0xDC2626FF); }
QColor Theme::danger_border() const { return pick(0xF063634D, 0xDC26264D); }
QColor Theme::danger_hover() const { return pick(0xF27673FF, 0xC12825FF); }
QColor Theme::danger_tint() const { return pick(0xF063631A, 0xDC26261A); }
QColor Theme::text_secondary() const { return pick(0xCCCCCCFF, 0x2B2B2BFF); }
QColor Theme::text() const { return pick(0xECECECFF, 0x111111FF); }
QColor Theme::accent_outline() const { return pick(0x5A8CF04D, 0x2F6FEB4D); }
QColor Theme::hover_overlay() const { return pick(0xECECEC0D, 0x1111110D); }
QColor Theme::accent_disabled() const { return pick(0x5A8CF0A6, 0x2F6FEBA6); }
QColor Theme::text_faint() const { return pick(0xECECEC38, 0x11111138); }
QColor Theme::text_muted() const { return pick(0xA1A1A1FF, 0x6B6B6BFF); }
QColor Theme::scrim() const { return pick(0x00000099, 0x11111161); }
QColor Theme::pressed_overlay() const { return pick(0xECECEC17, 0x11111117); }
QColor Theme::border_strong() const { return pick(0xECECEC4D, 0x1111114D); }
QColor Theme::icon_secondary() const { return pick(0xD1D1D1FF, 0x636363FF); }
QColor Theme::text_tertiary() const { return icon_secondary(); }
QColor Theme::text_disabled() const { return pick(0x9F9F9FFF, 0x8B8B8BFF); }
QColor Theme::surface() const { return pick(0x2C2C2CFF, 0xFCFCFCFF); }
QColor Theme::surface_alt() const { return pick(0x313131FF, 0xF4F4F4FF); }
QColor Theme::surface_raised() const { return dark_mode_ ? from_rgba(0x373737FF) : input_background(); }
QColor Theme::shadow() const { return pick(0x00000066, 0x11111114); }
QColor Theme::background_sunken() const { return pick(0x101010FF, 0xF1F1F1FF); }
QColor Theme::success() const { return pick(0x3EC46DFF, 0x17A34AFF); }
QColor Theme::success_tint() const { return pick(0x3EC46D1F, 0x17A34A1F); }
QColor Theme::input_background() const { return pick(0x2A2A2AFF, 0xFFFFFFFF); }
QColor Theme::warning() const { return pick(0xE8C14AFF, 0xEAB308FF); }
QColor Theme::warning_text() const { return pick(0xE8C14AFF, 0x7F6423FF); }
QColor Theme::warning_tint() const { return pick(0xE8C14A29, 0xEAB30829); }

}  // namespace vokari::ui
