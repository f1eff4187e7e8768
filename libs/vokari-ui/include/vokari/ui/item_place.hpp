#pragma once
// Where an item sits in its window. A popup, callout or list that stands at a control holds one,
// given the control, and places itself by its rectangle. The rectangle follows every move that
// reaches the control: its own, and those of every item that holds it (layouts, anchors,
// animations of a position, scale or rotation, a Flickable's scrolling), so nothing re-measures
// once a frame. A hidden control keeps its place: an overlay shown beside it does not jump.
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vokari::ui {

class ItemPlace : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* item READ item WRITE set_item NOTIFY item_changed FINAL)
    Q_PROPERTY(QRectF rect READ rect NOTIFY rect_changed FINAL)

public:
    explicit ItemPlace(QObject* parent = nullptr) : QObject(parent) {}

    QQuickItem* item() const { return item_; }
    // Empty (0, 0, 0, 0) while no item is held or the item is gone.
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
