#pragma once
// The drop shadow of a rounded rectangle, painted with a Gaussian-like blur on the CPU so that it
// draws on every scene graph back end (shader effects do not draw on the offscreen platform).
// The item covers the caster grown by `extent` on every side; the caster itself stays clear.
// Only its corners and edges are kept as a texture, the middle stretched, whatever its size.
#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui {

class BoxShadow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QColor color READ color WRITE set_color NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius WRITE set_radius NOTIFY changed)
    Q_PROPERTY(qreal blur READ blur WRITE set_blur NOTIFY changed)
    Q_PROPERTY(qreal offset_x READ offset_x WRITE set_offset_x NOTIFY changed)
    Q_PROPERTY(qreal offset_y READ offset_y WRITE set_offset_y NOTIFY changed)
    // How far the shadow may reach beyond the caster; hosts grow the item by it.
    Q_PROPERTY(qreal extent READ extent NOTIFY changed)

public:
    explicit BoxShadow(QQuickItem* parent = nullptr);

    QColor color() const { return color_; }
    void set_color(const QColor& c);
    qreal radius() const { return radius_; }
    void set_radius(qreal r);
    qreal blur() const { return blur_; }
    void set_blur(qreal b);
    qreal offset_x() const { return offset_x_; }
    void set_offset_x(qreal v);
    qreal offset_y() const { return offset_y_; }
    void set_offset_y(qreal v);
    qreal extent() const;

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

signals:
    void changed();

private:
    void touch();

    QColor color_{Qt::transparent};
    qreal radius_ = 0;
    qreal blur_ = 0;
    qreal offset_x_ = 0;
    qreal offset_y_ = 0;
};

// Blurs the alpha channel of a premultiplied ARGB image in place: three box blurs, which together
// approximate a Gaussian of the given standard deviation (in image pixels).
void blur_alpha(QImage& image, qreal sigma);

}  // namespace vokari::ui
