#include "vokari/ui/box_shadow.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <array>
#include <cmath>
#include <memory>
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

// The radius of each of the three box blurs that together give about the requested deviation.
int box_radius(qreal sigma) {
    const qreal ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    return std::max(1, int(std::lround((ideal - 1) / 2)));
}

}  // namespace

void blur_alpha(QImage& image, qreal sigma) {
    if (sigma <= 0 || image.isNull()) return;
    const int r = box_radius(sigma);
    QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
    const int w = alpha.width(), h = alpha.height();
    std::vector<int> tmp;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) box_line(tmp, alpha.scanLine(y), w, 1, r);
        for (int x = 0; x < w; ++x) box_line(tmp, alpha.bits() + x, h, int(alpha.bytesPerLine()), r);
    }
    image = alpha.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

namespace {

struct ShadowLook {
    QColor color;
    qreal radius = 0;
    qreal blur = 0;
    qreal offset_x = 0;
    qreal offset_y = 0;
    qreal extent = 0;
    qreal dpr = 1;
    bool operator==(const ShadowLook&) const = default;
};

// The shadow of a caster grown by the extent on every side to `pixels` (device pixels), the
// caster itself left clear.
QImage shadow_image(const ShadowLook& look, QSize pixels) {
    const qreal dpr = look.dpr;
    const qreal e = look.extent;
    const QRectF caster(e, e, pixels.width() / dpr - 2 * e, pixels.height() / dpr - 2 * e);
    QImage mask(pixels, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    if (caster.width() <= 0 || caster.height() <= 0) return mask;
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(caster.translated(look.offset_x, look.offset_y), look.radius, look.radius);
    }
    // A blur of b px spreads like a Gaussian of deviation b / 2.
    blur_alpha(mask, look.blur / 2 * dpr);
    {
        QPainter p(&mask);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(mask.rect(), look.color);
        // Nothing under the caster: a translucent caster must not look darker for its shadow.
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(caster, look.radius, look.radius);
    }
    return mask;
}

// The device pixels from an edge of the item within which the shadow still changes along that
// edge: the extent, the offset, the corner and the blur's reach. Past them, to the middle, every
// line across the edge is the same.
int corner_reach(const ShadowLook& look, qreal offset) {
    const qreal sigma = look.blur / 2 * look.dpr;
    const int blur_reach = sigma > 0 ? 3 * box_radius(sigma) : 0;
    return int(std::ceil((look.extent + std::abs(offset) + look.radius) * look.dpr)) + blur_reach + 2;
}

// The shadow drawn as nine patches of one texture: the corners and edges as painted, the middle
// stretched. A shadow large enough for it keeps a texture of its corners only, whatever its size.
// Image nodes, unlike a geometry of its own, draw on every back end.
class ShadowNode : public QSGNode {
public:
    explicit ShadowNode(QQuickWindow* window) {
        for (auto& patch : patches_) {
            patch = window->createImageNode();
            patch->setOwnsTexture(false);
            patch->setFiltering(QSGTexture::Linear);
            appendChildNode(patch);
        }
    }
    ~ShadowNode() override {
        // Before the texture they draw.
        for (auto* patch : patches_) delete patch;
    }
    ShadowNode(const ShadowNode&) = delete;
    ShadowNode& operator=(const ShadowNode&) = delete;

    // A new texture when the look or the painted size changed.
    void set_texture(QQuickWindow* window, const ShadowLook& look, QSize pixels) {
        if (texture_ && look == look_ && pixels == pixels_) return;
        // The patches let go of the old texture before it goes.
        std::unique_ptr<QSGTexture> texture(window->createTextureFromImage(shadow_image(look, pixels)));
        for (auto* patch : patches_) patch->setTexture(texture.get());
        texture_ = std::move(texture);
        look_ = look;
        pixels_ = pixels;
    }

    // Places the patches: `xs`, `ys` the item's coordinates of the patch edges, `us`, `vs` the
    // texture's pixels.
    void place(const std::array<qreal, 4>& xs, const std::array<qreal, 4>& ys, const std::array<qreal, 4>& us,
               const std::array<qreal, 4>& vs) {
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                QSGImageNode* patch = patches_[std::size_t(row * 3 + col)];
                patch->setRect(QRectF(QPointF(xs[col], ys[row]), QPointF(xs[col + 1], ys[row + 1])));
                patch->setSourceRect(QRectF(QPointF(us[col], vs[row]), QPointF(us[col + 1], vs[row + 1])));
            }
        }
    }

private:
    std::unique_ptr<QSGTexture> texture_;
    std::array<QSGImageNode*, 9> patches_{};
    ShadowLook look_;
    QSize pixels_;
};

}  // namespace

BoxShadow::BoxShadow(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
}

void BoxShadow::touch() {
    emit changed();
    update();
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

QSGNode* BoxShadow::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    const qreal e = extent();
    // A clear shadow (a button's that is not primary) keeps no texture at all.
    if (color_.alpha() == 0 || width() <= 2 * e || height() <= 2 * e || !window()) {
        delete old;
        return nullptr;
    }
    auto* node = static_cast<ShadowNode*>(old);
    if (!node) node = new ShadowNode(window());
    const ShadowLook look{color_, radius_, blur_, offset_x_, offset_y_, e, window()->effectiveDevicePixelRatio()};
    const int reach_x = corner_reach(look, offset_x_), reach_y = corner_reach(look, offset_y_);
    const int full_w = int(std::ceil(width() * look.dpr)), full_h = int(std::ceil(height() * look.dpr));
    // Each axis is patched when the item leaves room for a middle line, else painted whole.
    const bool patch_x = full_w > 2 * reach_x + 1, patch_y = full_h > 2 * reach_y + 1;
    const QSize pixels(patch_x ? 2 * reach_x + 1 : full_w, patch_y ? 2 * reach_y + 1 : full_h);
    node->set_texture(window(), look, pixels);
    const auto edges = [&look](bool patched, int reach, qreal size) {
        const qreal border = patched ? reach / look.dpr : size / 2;
        return std::array<qreal, 4>{0, border, size - border, size};
    };
    const auto texture_edges = [](bool patched, int reach, int pixels) {
        const qreal border = patched ? reach : pixels / 2.0;
        return std::array<qreal, 4>{0, border, pixels - border, qreal(pixels)};
    };
    node->place(edges(patch_x, reach_x, width()), edges(patch_y, reach_y, height()),
                texture_edges(patch_x, reach_x, pixels.width()), texture_edges(patch_y, reach_y, pixels.height()));
    return node;
}

}  // namespace vokari::ui
