/*
 * Gives QML and C++ one object to read colours, durations, radii and spacing from. Only one value
 * can change at run time, the dark_mode flag: writing it goes through set_dark_mode, and every
 * colour property names dark_mode_changed as its notifier, so QML bindings read their getters
 * again when that signal comes. The colours have no setters, so the scheme is the single way to
 * change them from outside. The measures are constant properties read straight from private
 * members, and no binding watches them.
 */
#pragma once
// The window's colour scheme: one switch (`dark_mode`) and the design tokens derived from it.
#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// A forward declaration is enough because the engine appears here only as a pointer; code that
// does more with it includes the QQmlEngine header itself.
class QQmlEngine;

namespace vokari::ui {

// As a QML singleton the object exists once per engine, not once per process, so two engines hold
// two separate dark_mode flags, and switching one leaves the other as it was. No static create
// function is declared, so the engine builds the object with the default constructor and owns it.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool dark_mode READ dark_mode WRITE set_dark_mode NOTIFY dark_mode_changed)

    Q_PROPERTY(QColor accent READ accent NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor accent_pressed READ accent_pressed NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor accent_hover READ accent_hover NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor on_accent READ on_accent NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor accent_tint READ accent_tint NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor window_background READ window_background NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor border READ border NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor divider READ divider NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor danger READ danger NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor danger_border READ danger_border NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor danger_hover READ danger_hover NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor danger_tint READ danger_tint NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor text_secondary READ text_secondary NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor text READ text NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor accent_outline READ accent_outline NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor hover_overlay READ hover_overlay NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor accent_disabled READ accent_disabled NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor text_faint READ text_faint NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor text_muted READ text_muted NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor scrim READ scrim NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor pressed_overlay READ pressed_overlay NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor border_strong READ border_strong NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor icon_secondary READ icon_secondary NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor text_tertiary READ text_tertiary NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor text_disabled READ text_disabled NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor text_placeholder READ text_placeholder NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor surface_alt READ surface_alt NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor surface_raised READ surface_raised NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor background_sunken READ background_sunken NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor success READ success NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor success_tint READ success_tint NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor input_background READ input_background NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor warning READ warning NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor warning_text READ warning_text NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor warning_tint READ warning_tint NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor accent_text READ accent_text NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor success_text READ success_text NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor danger_text READ danger_text NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor focus_ring READ focus_ring NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor control_outline READ control_outline NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor slider_track READ slider_track NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor landing_background READ landing_background NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor landing_surface READ landing_surface NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor landing_surface_alt READ landing_surface_alt NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor landing_text READ landing_text NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor landing_text_secondary READ landing_text_secondary NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor landing_text_accent READ landing_text_accent NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor landing_placeholder READ landing_placeholder NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor landing_rule READ landing_rule NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor landing_input_border READ landing_input_border NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor landing_hover READ landing_hover NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor landing_selected READ landing_selected NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor landing_bubble READ landing_bubble NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor landing_bubble_border READ landing_bubble_border NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor landing_level_idle READ landing_level_idle NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor landing_brand_hover READ landing_brand_hover NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor landing_brand_tint READ landing_brand_tint NOTIFY dark_mode_changed)
    Q_PROPERTY(QColor landing_shadow READ landing_shadow NOTIFY dark_mode_changed)

    // Durations in milliseconds.
    Q_PROPERTY(int duration_slow MEMBER duration_slow_ CONSTANT)
    Q_PROPERTY(int duration_fast MEMBER duration_fast_ CONSTANT)
    Q_PROPERTY(qreal radius_large MEMBER radius_large_ CONSTANT)
    Q_PROPERTY(qreal radius_medium MEMBER radius_medium_ CONSTANT)
    Q_PROPERTY(qreal radius_small MEMBER radius_small_ CONSTANT)
    Q_PROPERTY(qreal space_1 MEMBER space_1_ CONSTANT)
    Q_PROPERTY(qreal space_2 MEMBER space_2_ CONSTANT)
    Q_PROPERTY(qreal space_3 MEMBER space_3_ CONSTANT)
    Q_PROPERTY(qreal space_4 MEMBER space_4_ CONSTANT)
    Q_PROPERTY(qreal space_5 MEMBER space_5_ CONSTANT)
    Q_PROPERTY(qreal space_6 MEMBER space_6_ CONSTANT)
    Q_PROPERTY(qreal space_7 MEMBER space_7_ CONSTANT)
    Q_PROPERTY(qreal size_1 MEMBER size_1_ CONSTANT)
    Q_PROPERTY(qreal size_2 MEMBER size_2_ CONSTANT)
    Q_PROPERTY(qreal size_3 MEMBER size_3_ CONSTANT)
    Q_PROPERTY(qreal size_4 MEMBER size_4_ CONSTANT)
    Q_PROPERTY(qreal size_5 MEMBER size_5_ CONSTANT)
    Q_PROPERTY(qreal size_6 MEMBER size_6_ CONSTANT)

public:
    // The parent must keep its default value: the QML engine constructs the singleton without
    // arguments, and the type would not be constructible for it otherwise.
    explicit Theme(QObject* parent = nullptr);

    // The instance that the QML of `engine` sees (created on first use).
    static Theme* instance(QQmlEngine* engine);

    // The whole scheme as one flag: true for dark, false for light. A binding that reads the
    // property is run again on dark_mode_changed, while C++ that keeps the result has to connect
    // to that signal itself.
    bool dark_mode() const { return dark_mode_; }
    // The WRITE side of the property, so an assignment to dark_mode in QML arrives here just as a
    // C++ call does. The colour properties hang on the signal for this flag, which makes this
    // setter the one entry point for a change of scheme.
    void set_dark_mode(bool dark);

    // Each colour getter from here down backs the property of the same name and returns a QColor
    // by value. For example, a binding on accent calls accent(), and calls it again after
    // dark_mode_changed. A copy kept in C++ does not follow a switch, so fetch it again then. A
    // new colour needs both the getter and a property line with READ and this NOTIFY; without the
    // NOTIFY, bindings would keep the old scheme's colour.
    QColor accent() const;
    QColor accent_pressed() const;
    QColor accent_hover() const;
    QColor on_accent() const;
    QColor accent_tint() const;
    QColor window_background() const;
    QColor border() const;
    QColor divider() const;
    QColor danger() const;
    QColor danger_border() const;
    QColor danger_hover() const;
    QColor danger_tint() const;
    QColor text_secondary() const;
    QColor text() const;
    QColor accent_outline() const;
    QColor hover_overlay() const;
    QColor accent_disabled() const;
    QColor text_faint() const;
    QColor text_muted() const;
    QColor scrim() const;
    QColor pressed_overlay() const;
    QColor border_strong() const;
    QColor icon_secondary() const;
    QColor text_tertiary() const;
    QColor text_disabled() const;
    // A field's hint while it is empty: fainter than any text a field holds, still 4.5:1 on it.
    QColor text_placeholder() const;
    QColor surface() const;
    QColor surface_alt() const;
    QColor surface_raised() const;
    QColor shadow() const;
    QColor background_sunken() const;
    QColor success() const;
    QColor success_tint() const;
    QColor input_background() const;
    QColor warning() const;
    QColor warning_text() const;
    QColor warning_tint() const;
    QColor accent_text() const;
    QColor success_text() const;
    QColor danger_text() const;
    QColor focus_ring() const;
    QColor control_outline() const;
    QColor slider_track() const;
    // The landing colours are properties apart from the general ones, so QML reading
    // landing_surface does not read surface. They follow the same flag and the same signal.
    QColor landing_background() const;
    QColor landing_surface() const;
    QColor landing_surface_alt() const;
    QColor landing_text() const;
    QColor landing_text_secondary() const;
    QColor landing_text_accent() const;
    QColor landing_placeholder() const;
    QColor landing_rule() const;
    QColor landing_input_border() const;
    QColor landing_hover() const;
    QColor landing_selected() const;
    QColor landing_bubble() const;
    QColor landing_bubble_border() const;
    QColor landing_level_idle() const;
    QColor landing_brand_hover() const;
    QColor landing_brand_tint() const;
    QColor landing_shadow() const;

signals:
    // Shared by dark_mode and all the colour properties, so one emission refreshes every binding
    // on any of them. It carries no value: a C++ listener reads dark_mode() or the colour it
    // needs.
    void dark_mode_changed();

private:
    // The dark scheme's colour comes first, the light one's second. Both have the same type, so
    // swapped arguments still compile and would exchange the two schemes for that colour. The
    // unsigned type holds packed values with the top bit set, which an int could not.
    QColor pick(quint32 dark_rgba, quint32 light_rgba) const;

    // The light scheme applies until set_dark_mode is called with true.
    bool dark_mode_ = false;
    // The measures from here on are exposed with MEMBER and CONSTANT, which makes them read-only
    // to QML. Their values must stay as initialised: a later change would send no signal, and
    // bindings already evaluated would keep the old number.
    int duration_slow_ = 200;
    int duration_fast_ = 150;
    qreal radius_large_ = 16;
    qreal radius_medium_ = 12;
    qreal radius_small_ = 8;
    // Steps 1 to 6 are 4 times their number, so space_5 is 20, but step 7 is 32 and not 28; do not
    // compute a space from its number.
    qreal space_1_ = 4, space_2_ = 8, space_3_ = 12, space_4_ = 16, space_5_ = 20, space_6_ = 24, space_7_ = 32;
    // The numbers in these names are not an order of size: size_1 is the largest at 32, size_2 is
    // 16, size_3 is 20 and size_6 is the smallest at 12. Look the value up before replacing one
    // with its neighbour.
    qreal size_1_ = 32, size_2_ = 16, size_3_ = 20, size_4_ = 14, size_5_ = 24, size_6_ = 12;
};

}  // namespace vokari::ui
