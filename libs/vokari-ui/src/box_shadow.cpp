#include "vokari/ui/box_shadow.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <cmath>
#include <vector>

namespace vokari::ui {

namespace {

// One running-sum box blur of width 2r+1 along a line of `n` values spaced by `stride`.
void box_line(std::vector<int>& tmp, uchar* data, int n, int stride, int r) {
    if (r <= 0 || n <= 0) return;
    tmp.resize(size_t(n));
    for (int i = 0; i < n; ++i) tmp[size_t(i)] = data[size_t(i) * size_t(stride)];
    const int window = 2 * r + 1;
    long sum = 0;
    for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < n) ? tmp[size_t(i)] : 0;
    for (int i = 0; i < n; ++i) {
        data[size_t(i) * size_t(stride)] = uchar((sum + window / 2) / window);
        const int out = i - r, in = i + r + 1;
        if (out >= 0) sum -= tmp[size_t(out)];
        if (in < n) sum += tmp[size_t(in)];
    }
}

}  // namespace

void blur_alpha(QImage& image, qreal sigma) {
    if (sigma <= 0 || image.isNull()) return;
    // Box widths whose three passes give about the requested deviation.
    const qreal ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    const int r = std::max(1, int(std::lround((ideal - 1) / 2)));
    QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
    const int w = alpha.width(), h = alpha.height();
    std::vector<int> tmp;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) box_line(tmp, alpha.scanLine(y), w, 1, r);
        for (int x = 0; x < w; ++x) box_line(tmp, alpha.bits() + x, h, int(alpha.bytesPerLine()), r);
    }
    image = alpha.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

BoxShadow::BoxShadow(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    touch();
}

void BoxShadow::touch() {
    // A clear shadow (a button's that is not primary) has no content: no image of its size in
    // memory, none in the GPU's. It is marked dirty before its content goes, so that the scene
    // graph drops the node it drew last.
    const bool shows = color_.alpha() > 0;
    if (shows) setFlag(ItemHasContents, true);
    if (flags() & ItemHasContents) update();
    if (!shows) setFlag(ItemHasContents, false);
    emit changed();
}

void BoxShadow::set_color(const QColor& c) {
    if (c == color_) return;
    color_ = c;
    touch();
}

void BoxShadow::set_radius(qreal r) {
    if (r == radius_) return;
    radius_ = r;
    touch();
}

void BoxShadow::set_blur(qreal b) {
    if (b == blur_) return;
    blur_ = b;
    touch();
}

void BoxShadow::set_offset_x(qreal v) {
    if (v == offset_x_) return;
    offset_x_ = v;
    touch();
}

void BoxShadow::set_offset_y(qreal v) {
    if (v == offset_y_) return;
    offset_y_ = v;
    touch();
}

qreal BoxShadow::extent() const {
    return std::ceil(blur_ * 1.5 + std::max(std::abs(offset_x_), std::abs(offset_y_)));
}

void BoxShadow::paint(QPainter* painter) {
    if (color_.alpha() == 0) return;
    const qreal e = extent();
    const QRectF caster(e, e, width() - 2 * e, height() - 2 * e);
    if (caster.width() <= 0 || caster.height() <= 0) return;

    // Work in device pixels so the blur is as wide on screen at any scale.
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    QImage mask(QSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr))), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(caster.translated(offset_x_, offset_y_), radius_, radius_);
    }
    // A blur of b px spreads like a Gaussian of deviation b / 2.
    blur_alpha(mask, blur_ / 2 * dpr);
    {
        QPainter p(&mask);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(mask.rect(), color_);
        // Nothing under the caster: a translucent caster must not look darker for its shadow.
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(caster, radius_, radius_);
    }
    mask.setDevicePixelRatio(dpr);
    painter->drawImage(QPointF(0, 0), mask);
}

}  // namespace vokari::ui
