#pragma once
// One vector drawing: SVG path data in a view box, fitted uniformly into the item and centred.
// The stroke keeps its width in item pixels whatever the scale. Painted with anti-aliasing, so
// icons look the same on every scene graph back end.
#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui {

class VectorPath : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString path READ path WRITE set_path NOTIFY path_changed)
    Q_PROPERTY(QSizeF view_size READ view_size WRITE set_view_size NOTIFY view_size_changed)
    Q_PROPERTY(QColor stroke_color READ stroke_color WRITE set_stroke_color NOTIFY stroke_color_changed)
    Q_PROPERTY(QColor fill_color READ fill_color WRITE set_fill_color NOTIFY fill_color_changed)
    Q_PROPERTY(qreal stroke_width READ stroke_width WRITE set_stroke_width NOTIFY stroke_width_changed)
    // False when `path` could not be read; nothing is drawn then.
    Q_PROPERTY(bool valid READ valid NOTIFY path_changed)

public:
    explicit VectorPath(QQuickItem* parent = nullptr);

    QString path() const { return source_; }
    void set_path(const QString& data);
    QSizeF view_size() const { return view_size_; }
    void set_view_size(QSizeF size);
    QColor stroke_color() const { return stroke_color_; }
    void set_stroke_color(const QColor& c);
    QColor fill_color() const { return fill_color_; }
    void set_fill_color(const QColor& c);
    qreal stroke_width() const { return stroke_width_; }
    void set_stroke_width(qreal w);
    bool valid() const { return valid_; }

    void paint(QPainter* painter) override;

signals:
    void path_changed();
    void view_size_changed();
    void stroke_color_changed();
    void fill_color_changed();
    void stroke_width_changed();

private:
    QString source_;
    QPainterPath shape_;
    bool valid_ = true;
    QSizeF view_size_{24, 24};
    QColor stroke_color_{Qt::transparent};
    QColor fill_color_{Qt::transparent};
    qreal stroke_width_ = 1.7;
};

}  // namespace vokari::ui
