#pragma once
// Where the control a popup opened from lies in the window. The popup holds one, given the
// control, and places itself by its rectangle; the rectangle follows the control and every item
// that holds it, so an open popup stays at its control while a layout moves it.
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vokari::ui {

class OpenerItem : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* item READ item WRITE set_item NOTIFY item_changed FINAL)
    Q_PROPERTY(QRectF rect READ rect NOTIFY rect_changed FINAL)

public:
    explicit OpenerItem(QObject* parent = nullptr) : QObject(parent) {}

    QQuickItem* item() const { return item_; }
    // Empty (0, 0, 0, 0) while no control is held or the control is gone.
    QRectF rect() const { return rect_; }
    void set_item(QQuickItem* item);

signals:
    void item_changed();
    void rect_changed();

private:
    void watch();
    void measure();

    QPointer<QQuickItem> item_;
    QRectF rect_;
    std::vector<QMetaObject::Connection> watches_;
};

}  // namespace vokari::ui
