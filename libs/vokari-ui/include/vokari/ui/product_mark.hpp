#pragma once
// The product's mark as one drawing: a dark tile, a light transcript bubble and a blue voice
// bubble in front with four sound bars, on a 1024-unit canvas fitted into the item. Painted with
// anti-aliasing in one texture, so that its small rounded bars keep their shape on every scene
// graph back end, the software one included.
#include <QQuickPaintedItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace vokari::ui {

// Paints the mark fitted into, and centred in, `size` (the window's icon is the same drawing).
void paint_product_mark(QPainter* painter, QSizeF size);

class ProductMarkDrawing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ProductMarkDrawing(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;
};

}  // namespace vokari::ui
