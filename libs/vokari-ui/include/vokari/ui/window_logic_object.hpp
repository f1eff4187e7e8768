#pragma once
// The window's derived rules as seen from QML: `WindowLogic.<rule>(inputs...)`. A binding that
// calls one of these lists every property the rule reads as an argument, so it re-evaluates on
// each change of them; lists pass through as they are (string lists or models).
#include "vokari/ui/window_math.hpp"
#include "vokari/ui/window_logic.hpp"

#include <QObject>
#include <QQmlEngine>
#include <QRectF>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui {

class WindowLogic : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit WindowLogic(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE double device_picker_x(vokari::ui::DeviceRole role, const QRectF& anchor) const {
        return window_logic::device_picker_x(role, anchor);
    }
    Q_INVOKABLE double device_picker_y(vokari::ui::DeviceRole role, const QRectF& anchor, double default_y) const {
        return window_logic::device_picker_y(role, anchor, default_y);
    }

    Q_INVOKABLE double node_picker_x(double anchor_x, double window_width) const {
        return window_logic::node_picker_x(anchor_x, window_width);
    }
    Q_INVOKABLE double node_picker_y(const QRectF& anchor, double window_height) const {
        return window_logic::node_picker_y(anchor, window_height);
    }

    Q_INVOKABLE bool content_overflows(double content, double visible) const {
        return window_logic::content_overflows(content, visible);
    }
    Q_INVOKABLE double laid_out_position(const QVariantList& positions, int index) const {
        return window_logic::laid_out_position(positions, index);
    }

    Q_INVOKABLE QString install_overlay_title(bool en) const { return window_logic::install_overlay_title(en); }
    Q_INVOKABLE QString install_overlay_body(bool en, bool windows) const {
        return window_logic::install_overlay_body(en, windows);
    }
};

}  // namespace vokari::ui
