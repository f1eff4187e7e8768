/*
 * Draws the product mark over a cleared, transparent square, since a new QImage starts with
 * uninitialised pixels.
 */
#include "window_icon.hpp"

#include "vokari/ui/product_mark.hpp"

#include <QPainter>

namespace vokari::ui {

QImage window_icon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint_product_mark(&p, QSizeF(size, size));
    return image;
}

}  // namespace vokari::ui
