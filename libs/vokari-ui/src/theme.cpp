/*
 * Gives each named colour of the interface in a dark and a light variant. The getters compute
 * their colour at each call from the one dark-mode flag, mostly through pick(), so nothing is
 * cached and a switch needs only the flag and its signal. Related shades repeat their hue as
 * literals, so a change of hue has to be carried through them by hand.
 */
#include "vokari/ui/theme.hpp"

#include <QQmlEngine>

namespace vokari::ui {

namespace {

// Colours are written 0xRRGGBBAA here, as the design palette gives them.
QColor from_rgba(quint32 v) {
    // Passed whole, the number would be read by QColor as 0xAARRGGBB. Split here, 0x5A8CF01A
    // becomes red 90, green 140, blue 240 and alpha 26, about 10% opaque.
    return QColor(int((v >> 24) & 0xff), int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff));
}

}  // namespace

Theme::Theme(QObject* parent) : QObject(parent) {}

// Returns the engine's own singleton, the same object QML uses. The type must be registered as
// Vokari.Ui 1.0 first, as the id is looked up by that name.
Theme* Theme::instance(QQmlEngine* engine) {
    const int id = qmlTypeId("Vokari.Ui", 1, 0, "Theme");
    return engine->singletonInstance<Theme*>(id);
}

// The flag changes before the signal, so whoever reads a colour in response gets the new variant.
void Theme::set_dark_mode(bool dark) {
    if (dark == dark_mode_) return;
    dark_mode_ = dark;
    emit dark_mode_changed();
}

// The dark value comes first. Both are plain numbers, so the compiler won't notice a swapped pair.
QColor Theme::pick(quint32 dark_rgba, quint32 light_rgba) const {
    return from_rgba(dark_mode_ ? dark_rgba : light_rgba);
}

QColor Theme::accent() const { return pick(0x5A8CF0FF, 0x2F6FEBFF); }
// Hover and press move away from the background: lighter than the accent in the dark theme, darker
// in the light one, with press going further than hover.
QColor Theme::accent_pressed() const { return pick(0x77A2F4FF, 0x255AC0FF); }
QColor Theme::accent_hover() const { return pick(0x6A98F3FF, 0x2963D2FF); }
QColor Theme::on_accent() const { return pick(0x0E1A33FF, 0xFFFFFFFF); }
// The accent's hue at alpha 1A, about 10%. The outline (4D, 30%) and the disabled accent (A6, 65%)
// repeat the same hue and must follow a change of accent().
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
// The text colour at 5%, and at 9% for the pressed overlay: it lightens what lies below in the
// dark theme and darkens it in the light one.
QColor Theme::hover_overlay() const { return pick(0xECECEC0D, 0x1111110D); }
QColor Theme::accent_disabled() const { return pick(0x5A8CF0A6, 0x2F6FEBA6); }
QColor Theme::text_faint() const { return pick(0xECECEC38, 0x11111138); }
QColor Theme::text_muted() const { return pick(0xA1A1A1FF, 0x6B6B6BFF); }
QColor Theme::scrim() const { return pick(0x00000099, 0x11111161); }
QColor Theme::pressed_overlay() const { return pick(0xECECEC17, 0x11111117); }
QColor Theme::border_strong() const { return pick(0xECECEC4D, 0x1111114D); }
QColor Theme::icon_secondary() const { return pick(0xD1D1D1FF, 0x636363FF); }
// Tied to icon_secondary(), so changing that one recolours these texts too.
QColor Theme::text_tertiary() const { return icon_secondary(); }
QColor Theme::text_disabled() const { return pick(0x9F9F9FFF, 0x8B8B8BFF); }
QColor Theme::text_placeholder() const { return pick(0x949494FF, 0x767676FF); }
QColor Theme::surface() const { return pick(0x2C2C2CFF, 0xFCFCFCFF); }
QColor Theme::surface_alt() const { return pick(0x313131FF, 0xF4F4F4FF); }
// In the light theme it follows input_background(), which is white there; only the dark shade is
// its own.
QColor Theme::surface_raised() const { return dark_mode_ ? from_rgba(0x373737FF) : input_background(); }
QColor Theme::shadow() const { return pick(0x00000066, 0x11111114); }
QColor Theme::background_sunken() const { return pick(0x101010FF, 0xF1F1F1FF); }
QColor Theme::success() const { return pick(0x3EC46DFF, 0x17A34AFF); }
QColor Theme::success_tint() const { return pick(0x3EC46D1F, 0x17A34A1F); }
QColor Theme::input_background() const { return pick(0x2A2A2AFF, 0xFFFFFFFF); }
QColor Theme::warning() const { return pick(0xE8C14AFF, 0xEAB308FF); }
// Leaves the warning hue in the light theme, where bright yellow letters would hardly show on pale
// surfaces.
QColor Theme::warning_text() const { return pick(0xE8C14AFF, 0x7F6423FF); }
QColor Theme::warning_tint() const { return pick(0xE8C14A29, 0xEAB30829); }
// Texts in the accent, success and danger hues: darker in the light theme (lighter in the dark
// one) than the marks of those hues, so that they read 4.5:1 on the hues' own tints too.
QColor Theme::accent_text() const { return pick(0x7FA6F4FF, 0x255AC0FF); }
QColor Theme::success_text() const { return pick(0x3EC46DFF, 0x127A3AFF); }
QColor Theme::danger_text() const { return pick(0xF06363FF, 0xB91C1CFF); }
// Opaque, so that the ring stands 3:1 against every surface it is drawn over; the accent at partial
// alpha did not.
QColor Theme::focus_ring() const { return pick(0x5A8CF0FF, 0x2F6FEBFF); }
// The edge that marks a chosen segment or a control against a surface of nearly its own shade.
QColor Theme::control_outline() const { return pick(0x8C8C8CFF, 0x808080FF); }
// Equal to border() today but written separately, so it does not follow a change there.
QColor Theme::slider_track() const { return pick(0x363636FF, 0xE5E5E5FF); }
// The landing's own palette: the light values are its design, the dark ones follow the window's.
QColor Theme::landing_background() const { return pick(0x1F1F1FFF, 0xF8FAFCFF); }
QColor Theme::landing_surface() const { return pick(0x2A2A2AFF, 0xFFFFFFFF); }
QColor Theme::landing_surface_alt() const { return pick(0x262626FF, 0xF9FBFFFF); }
QColor Theme::landing_text() const { return pick(0xECECECFF, 0x161B22FF); }
QColor Theme::landing_text_secondary() const { return pick(0xA7B1BFFF, 0x536174FF); }
QColor Theme::landing_text_accent() const { return pick(0x8FB2F5FF, 0x234E9EFF); }
QColor Theme::landing_placeholder() const { return pick(0x9AA3B0FF, 0x647185FF); }
QColor Theme::landing_rule() const { return pick(0x363636FF, 0xDCE3ECFF); }
QColor Theme::landing_input_border() const { return pick(0x7D8794FF, 0x7A8799FF); }
QColor Theme::landing_hover() const { return pick(0x2F3846FF, 0xE7EEF9FF); }
QColor Theme::landing_selected() const { return pick(0x263450FF, 0xEDF3FFFF); }
QColor Theme::landing_bubble() const { return pick(0x333A44FF, 0xE9EDF2FF); }
QColor Theme::landing_bubble_border() const { return pick(0x3A4D70FF, 0xCCDAF1FF); }
QColor Theme::landing_level_idle() const { return pick(0x3D5480FF, 0xC7D8F6FF); }
QColor Theme::landing_brand_hover() const { return pick(0x6A98F3FF, 0x245BC4FF); }
// The accent's hue again, at 16% in the dark theme but only 6% in the light one.
QColor Theme::landing_brand_tint() const { return pick(0x5A8CF029, 0x2F6FEB10); }
QColor Theme::landing_shadow() const { return pick(0x00000066, 0x1E3E6E08); }

}  // namespace vokari::ui
