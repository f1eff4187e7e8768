/*
 * Draws the product mark with QPainter from fixed shapes on a 1024 by 1024 canvas, scaled to the
 * size asked for. The layers go back to front: dark tile, light transcript bubble with two bars,
 * then the blue voice bubble with four bars overlapping it. ProductMarkDrawing is the Quick item
 * that paints this mark at its own size.
 */
#include "vokari/ui/product_mark.hpp"

#include "vokari/ui/svg_path.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

namespace vokari::ui {

namespace {

constexpr double kCanvas = 1024;

// An outline from its SVG path data, in the canvas's units.
QPainterPath shape(QStringView svg) { return parse_svg_path(svg).value_or(QPainterPath()); }

// A bar whose ends are fully round.
void bar(QPainter* p, const QRectF& r, const QColor& color) {
    // Half the shorter side gives the round ends: a 300 by 42 bar gets 21, a 36 by 70 one gets 18.
    const double radius = std::min(r.width(), r.height()) / 2;
    p->setPen(Qt::NoPen);
    p->setBrush(color);
    p->drawRoundedRect(r, radius, radius);
}

}  // namespace

void paint_product_mark(QPainter* p, QSizeF size) {
    // The shorter side sets the scale and the mark is centred along the longer: 2048 by 1024 gives
    // k = 1 and a shift of 512 to the right.
    const double k = std::min(size.width(), size.height()) / kCanvas;
    if (k <= 0) return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->translate((size.width() - kCanvas * k) / 2, (size.height() - kCanvas * k) / 2);
    p->scale(k, k);

    QLinearGradient tile(0, 100, 0, 924);
    tile.setColorAt(0, QColor(0x26, 0x26, 0x26));
    tile.setColorAt(1, QColor(0x11, 0x11, 0x11));
    p->setPen(Qt::NoPen);
    p->setBrush(tile);
    p->drawRoundedRect(QRectF(100, 100, 824, 824), 185, 185);

    // Both outlines are parsed once, on the first paint, and reused.
    static const QPainterPath transcript = shape(
        u"M300 280H600A90 90 0 0 1 690 370V520A90 90 0 0 1 600 610H400L292 694L312 610H300A90 90 0 0 1 210 520V370A90 90 "
        u"0 0 1 300 280Z");
    static const QPainterPath voice = shape(
        u"M490 470H724A90 90 0 0 1 814 560V670A90 90 0 0 1 724 760H712L738 846L626 760H490A90 90 0 0 1 400 670V560A90 90 "
        u"0 0 1 490 470Z");
    p->fillPath(transcript, QColor(0xFA, 0xFA, 0xFA));
    const QColor ink(0x11, 0x11, 0x11);
    bar(p, QRectF(286, 366, 300, 42), ink);
    bar(p, QRectF(286, 444, 84, 42), ink);

    // The outline goes under the fill, so only its outer half shows.
    p->strokePath(voice, QPen(QColor(0x1B, 0x1B, 0x1B), 30, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p->fillPath(voice, QColor(0x2F, 0x6F, 0xEB));
    const QColor white(0xFF, 0xFF, 0xFF);
    // The four bars differ in height but share the centre y = 615, the middle of the bubble's body
    // (470 to 760).
    bar(p, QRectF(500, 580, 36, 70), white);
    bar(p, QRectF(566, 540, 36, 150), white);
    bar(p, QRectF(632, 560, 36, 110), white);
    bar(p, QRectF(698, 585, 36, 60), white);
    p->restore();
}

ProductMarkDrawing::ProductMarkDrawing(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void ProductMarkDrawing::paint(QPainter* painter) { paint_product_mark(painter, size()); }

}  // namespace vokari::ui
