/*
 * Draws SVG path data as a Quick item, scaled to fit and centred. Setters that change something
 * emit their signal and ask for a repaint; paint() then maps the parsed shape from view-box to
 * item coordinates.
 */
#include "vokari/ui/vector_path.hpp"

#include "vokari/ui/svg_path.hpp"

#include <QHash>
#include <QPainter>
#include <QPen>
#include <QTransform>

namespace vokari::ui {

namespace {

// The drawings are a few dozen constants: each is read once and shared by every item showing it.
// Items live on the UI thread only.
std::optional<QPainterPath> cached_shape(const QString& data) {
    // Failed parses are kept too, so bad data is not parsed again. From 512 entries on nothing is
    // added or dropped: new data is parsed at each call.
    static QHash<QString, std::optional<QPainterPath>> cache;
    auto it = cache.constFind(data);
    if (it != cache.constEnd()) return *it;
    auto parsed = parse_svg_path(data);
    if (cache.size() < 512) cache.insert(data, parsed);
    return parsed;
}

}  // namespace

VectorPath::VectorPath(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void VectorPath::set_path(const QString& data) {
    if (data == source_) return;
    source_ = data;
    auto parsed = cached_shape(data);
    valid_ = parsed.has_value();
    // Unreadable data leaves an empty shape, for which paint() draws nothing.
    shape_ = parsed.value_or(QPainterPath());
    if (!valid_) qWarning("VectorPath: unreadable path data: %s", qPrintable(data));
    emit path_changed();
    update();
}

void VectorPath::set_view_size(QSizeF size) {
    if (size == view_size_) return;
    view_size_ = size;
    emit view_size_changed();
    update();
}

void VectorPath::set_stroke_color(const QColor& c) {
    if (c == stroke_color_) return;
    stroke_color_ = c;
    emit stroke_color_changed();
    update();
}

void VectorPath::set_fill_color(const QColor& c) {
    if (c == fill_color_) return;
    fill_color_ = c;
    emit fill_color_changed();
    update();
}

void VectorPath::set_stroke_width(qreal w) {
    if (w == stroke_width_) return;
    stroke_width_ = w;
    emit stroke_width_changed();
    update();
}

void VectorPath::paint(QPainter* painter) {
    if (shape_.isEmpty() || view_size_.width() <= 0 || view_size_.height() <= 0) return;
    // The smaller ratio keeps the proportions: a 24 by 24 view in a 48 by 30 item gives 1.25, and
    // the 30 wide drawing starts at x = 9.
    const qreal k = std::min(width() / view_size_.width(), height() / view_size_.height());
    if (k <= 0) return;
    QTransform fit;
    // QTransform applies the later call first, so points are scaled and then moved by item pixels.
    fit.translate((width() - view_size_.width() * k) / 2, (height() - view_size_.height() * k) / 2);
    fit.scale(k, k);
    // Map the geometry, not the painter, so that the pen keeps its width in item pixels.
    const QPainterPath mapped = fit.map(shape_);
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Filled first, so that the stroke's inner half stays visible.
    if (fill_color_.alpha() > 0) painter->fillPath(mapped, fill_color_);
    if (stroke_color_.alpha() > 0 && stroke_width_ > 0) {
        QPen pen(stroke_color_, stroke_width_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->strokePath(mapped, pen);
    }
}

}  // namespace vokari::ui
