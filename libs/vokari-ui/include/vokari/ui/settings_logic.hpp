#pragma once
// The rules of the settings window that are more than a binding: the panel's size, the rows'
// heights, the volume slider's rounding and label, and the about line.
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui::settings_logic {

// The panel: min(W - 80, 780) by min(H - 70, 580), centred.
double panel_width(double window_width);
double panel_height(double window_height);

// A settings row: a 21 px title at y 12, a description under it (height 0 when there is none) and
// a control at the right: max(23 + description, control) + 25, or control + 25 without one.
double setting_row_height(double description_height, bool has_description, double control_height);
// A read-only row: 45 without a description, else description + 47; 1 more with its divider.
double info_row_height(double description_height, bool has_description, bool divider);

// The volume slider's value as the stored percentage: nearest integer, halves away from zero,
// limited to the int range; not a number gives 0.
int volume_from_slider(double value);
// "静音" / "Muted" at 0, else the number in its shortest form and "%".
QString volume_label(double volume, bool english);

// "版本 <version> · 设置文件 <path>", or its English form.
QString version_line(bool english, const QString& version, const QString& settings_path);

}  // namespace vokari::ui::settings_logic

namespace vokari::ui {

class SettingsLogic : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE double panel_width(double w) const { return settings_logic::panel_width(w); }
    Q_INVOKABLE double panel_height(double h) const { return settings_logic::panel_height(h); }
    Q_INVOKABLE double setting_row_height(double d, bool has_description, double control) const {
        return settings_logic::setting_row_height(d, has_description, control);
    }
    Q_INVOKABLE double info_row_height(double d, bool has_description, bool divider) const {
        return settings_logic::info_row_height(d, has_description, divider);
    }
    Q_INVOKABLE QString volume_label(double v, bool english) const { return settings_logic::volume_label(v, english); }
    Q_INVOKABLE QString version_line(bool english, const QString& version, const QString& path) const {
        return settings_logic::version_line(english, version, path);
    }
};

}  // namespace vokari::ui
