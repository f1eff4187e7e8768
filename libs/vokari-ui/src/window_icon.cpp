#include "window_icon.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vokari::ui {

namespace {

// A rounded speech bubble with its tail at the lower left (or right when `tail_right`).
QPainterPath bubble(QRectF body, bool tail_right) {
    QPainterPath path;
    path.addRoundedRect(body, 56, 56);
    QPainterPath tail;
    const double x = tail_right ? body.right() - 110 : body.left() + 70;
    tail.moveTo(x, body.bottom() - 20);
    tail.lineTo(tail_right ? x + 70 : x - 30, body.bottom() + 70);
    tail.lineTo(x + 40, body.bottom() - 20);
    tail.closeSubpath();
    return path.united(tail);
}

}  // namespace

QImage window_icon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 1024.0, size / 1024.0);

    QLinearGradient back(0, 100, 0, 924);
    back.setColorAt(0, QColor(0x26, 0x26, 0x26));
    back.setColorAt(1, QColor(0x11, 0x11, 0x11));
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(100, 100, 824, 824), 185, 185);

    // Behind: the transcript, white with two dark text bars.
    const QColor outline(0x1B, 0x1B, 0x1B);
    p.setPen(QPen(outline, 16));
    p.setBrush(Qt::white);
    p.drawPath(bubble(QRectF(210, 250, 420, 300), false));
    p.setPen(Qt::NoPen);
    p.setBrush(outline);
    p.drawRoundedRect(QRectF(270, 340, 280, 36), 18, 18);
    p.drawRoundedRect(QRectF(270, 420, 190, 36), 18, 18);

    // In front: the translated voice, blue with four white level bars.
    p.setPen(QPen(outline, 16));
    p.setBrush(QColor(0x2F, 0x6F, 0xEB));
    p.drawPath(bubble(QRectF(400, 470, 420, 300), true));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const double heights[] = {90, 170, 130, 60};
    for (int i = 0; i < 4; ++i) {
        const double h = heights[i];
        p.drawRoundedRect(QRectF(490 + i * 75, 620 - h / 2, 40, h), 20, 20);
    }
    return image;
}

}  // namespace vokari::ui
