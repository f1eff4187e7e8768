#include "contrast.hpp"

#include <QCoreApplication>
#include <QFont>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "vokari/ui/theme.hpp"

namespace vokari::ui::gallery {

namespace {

double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double luminance(const QColor& c) {
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// `top` drawn at `alpha` over the opaque `under`, as the scene graph blends.
QColor over(const QColor& top, double alpha, const QColor& under) {
    const auto mix = [alpha](double a, double b) { return a * alpha + b * (1.0 - alpha); };
    return QColor::fromRgbF(float(mix(top.redF(), under.redF())), float(mix(top.greenF(), under.greenF())),
                            float(mix(top.blueF(), under.blueF())));
}

double opacity_of(const QQuickItem* item) {
    double o = 1.0;
    for (const QQuickItem* i = item; i; i = i->parentItem()) o *= i->opacity();
    return o;
}

// Off (disabled), or inside a control that says it takes no input now (a locked field): WCAG
// asks no contrast of inactive components.
bool inactive(const QQuickItem* item) {
    if (!item->isEnabled()) return true;
    for (const QQuickItem* i = item; i; i = i->parentItem())
        if (i->property("inactive_control").toBool()) return true;
    return false;
}

QRectF scene_rect(const QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

// False where a clipping ancestor cuts the point away.
bool unclipped_at(const QQuickItem* item, QPointF p) {
    for (const QQuickItem* i = item->parentItem(); i; i = i->parentItem()) {
        if (i->clip() && !scene_rect(i).contains(p)) return false;
    }
    return true;
}

bool inside_rounded(const QRectF& r, double radius, QPointF p) {
    if (!r.contains(p)) return false;
    radius = std::min(radius, std::min(r.width(), r.height()) / 2);
    if (radius <= 0) return true;
    const double cx = std::clamp(p.x(), r.left() + radius, r.right() - radius);
    const double cy = std::clamp(p.y(), r.top() + radius, r.bottom() - radius);
    return std::hypot(p.x() - cx, p.y() - cy) <= radius;
}

struct Pen {
    double width = 0;
    QColor color;
};

Pen border_of(const QQuickItem* rect) {
    const auto* pen = rect->property("border").value<QObject*>();
    if (!pen) return {};
    return {pen->property("width").toReal(), pen->property("color").value<QColor>()};
}

// The colour a rectangle paints at `p` and how opaque it is there; alpha 0 where it paints nothing.
std::pair<QColor, double> paint_at(const QQuickItem* rect, QPointF p) {
    const QRectF r = scene_rect(rect);
    const double radius = rect->property("radius").toReal();
    if (!inside_rounded(r, radius, p) || !unclipped_at(rect, p)) return {QColor(), 0.0};
    const Pen pen = border_of(rect);
    QColor c = rect->property("color").value<QColor>();
    if (pen.width > 0 && pen.color.alphaF() > 0 && !inside_rounded(r.adjusted(pen.width, pen.width, -pen.width, -pen.width),
                                                                   std::max(0.0, radius - pen.width), p)) {
        c = pen.color;
    }
    return {c, c.alphaF() * opacity_of(rect)};
}

bool is_rectangle(const QQuickItem* item) { return item->inherits("QQuickRectangle"); }

// Every visible item in the order the scene graph paints them: children by z, those under zero
// before their parent.
void paint_order(QQuickItem* item, std::vector<QQuickItem*>& out) {
    if (!item->isVisible() || item->opacity() <= 0.0) return;
    QList<QQuickItem*> kids = item->childItems();
    std::stable_sort(kids.begin(), kids.end(), [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
    for (QQuickItem* k : kids)
        if (k->z() < 0) paint_order(k, out);
    out.push_back(item);
    for (QQuickItem* k : kids)
        if (k->z() >= 0) paint_order(k, out);
}

QString hex(const QColor& c) { return c.name(QColor::HexRgb).toUpper(); }

QString item_name(const QQuickItem* item) {
    QStringList names;
    for (const QQuickItem* i = item; i; i = i->parentItem()) {
        if (!i->objectName().isEmpty()) names.prepend(i->objectName());
    }
    QString name = names.join(QLatin1Char('/'));
    const QString text = item->property("text").toString().simplified();
    if (!text.isEmpty()) name += QStringLiteral(" \"%1\"").arg(text.left(40));
    return name.isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : name;
}

class Painted {
public:
    explicit Painted(QQuickWindow* window) : window_(window) {
        paint_order(window->contentItem(), order_);
        for (std::size_t i = 0; i < order_.size(); ++i) index_.insert(order_[i], int(i));
    }

    const std::vector<QQuickItem*>& items() const { return order_; }

    // What is painted at `p` before `item`, blended down to the window's own colour.
    QColor backdrop(const QQuickItem* item, QPointF p) const {
        QColor c = window_->color();
        c.setAlphaF(1.0);
        const int end = index_.value(item, int(order_.size()));
        for (int i = 0; i < end; ++i) {
            if (!is_rectangle(order_[i])) continue;
            const auto [colour, alpha] = paint_at(order_[i], p);
            if (alpha > 0) c = over(colour, alpha, c);
        }
        return c;
    }

    bool on_screen(QPointF p) const { return QRectF(QPointF(0, 0), QSizeF(window_->size())).contains(p); }

private:
    QQuickWindow* window_;
    std::vector<QQuickItem*> order_;
    QHash<const QQuickItem*, int> index_;
};

// The middle of the glyphs' box, as the text's alignment places it.
QPointF text_centre(const QQuickItem* text) {
    const double w = text->width(), h = text->height();
    const double cw = std::min(w, text->property("contentWidth").toReal());
    const double ch = std::min(h, text->property("contentHeight").toReal());
    const int h_align = text->property("effectiveHorizontalAlignment").isValid()
                            ? text->property("effectiveHorizontalAlignment").toInt()
                            : text->property("horizontalAlignment").toInt();
    const int v_align = text->property("verticalAlignment").toInt();
    double x = (w - cw) / 2, y = (h - ch) / 2;
    if (h_align & Qt::AlignLeft) x = 0;
    if (h_align & Qt::AlignRight) x = w - cw;
    if (v_align & Qt::AlignTop) y = 0;
    if (v_align & Qt::AlignBottom) y = h - ch;
    return text->mapToScene(QPointF(x + cw / 2, y + ch / 2));
}

bool large_text(const QQuickItem* text) {
    const QFont font = text->property("font").value<QFont>();
    const double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
    return px >= 24 || (px >= 18.66 && font.weight() >= QFont::Bold);
}

QString ratio_text(const QString& what, const QColor& fg, const QColor& bg, double need) {
    return QStringLiteral("%1 %2 on %3 is %4:1, under %5:1")
        .arg(what, hex(fg), hex(bg), QString::number(contrast_ratio(fg, bg), 'f', 2), QString::number(need, 'f', 1));
}

// The mark `mark` paints at `p` over what lies under it, and what lies under it; nothing where a
// clip cuts the mark away there.
std::optional<std::pair<QColor, QColor>> mark_at(const Painted& scene, const QQuickItem* mark, QPointF p) {
    if (!scene.on_screen(p)) return std::nullopt;
    const auto [colour, alpha] = paint_at(mark, p);
    if (alpha <= 0.0) return std::nullopt;
    const QColor under = scene.backdrop(mark, p);
    return std::pair{over(colour, alpha, under), under};
}

void check_texts(const Painted& scene, QStringList& out) {
    for (const QQuickItem* item : scene.items()) {
        if (!item->inherits("QQuickText") && !item->inherits("QQuickTextInput") && !item->inherits("QQuickTextEdit"))
            continue;
        if (inactive(item) || item->property("text").toString().trimmed().isEmpty()) continue;
        const QColor colour = item->property("color").value<QColor>();
        const double opacity = opacity_of(item);
        // Controls that are off take no part (as WCAG has it for inactive components), nor does
        // what is drawn faded as off.
        if (opacity < 0.5 || item->width() <= 0 || item->height() <= 0) continue;
        const double alpha = colour.alphaF() * opacity;
        if (alpha <= 0.0) continue;
        const QPointF p = text_centre(item);
        if (!scene.on_screen(p) || !unclipped_at(item, p)) continue;
        const QColor under = scene.backdrop(item, p);
        const QColor drawn = over(colour, alpha, under);
        const double need = large_text(item) ? 3.0 : 4.5;
        if (contrast_ratio(drawn, under) < need) out << QStringLiteral("%1: %2").arg(item_name(item), ratio_text(QStringLiteral("text"), drawn, under, need));
    }
}

// The box that marks out an editable field or a drop-down: the drop-down's background, or the
// nearest bordered rectangle around a text input that takes typing.
const QQuickItem* field_box(const QQuickItem* item) {
    if (item->inherits("QQuickComboBox")) {
        const auto* background = item->property("background").value<QQuickItem*>();
        return background && is_rectangle(background) && background->isVisible() ? background : nullptr;
    }
    if (!(item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) || item->property("readOnly").toBool())
        return nullptr;
    const QQuickItem* box = item->parentItem();
    for (int up = 0; box && up < 3; ++up, box = box->parentItem()) {
        if (is_rectangle(box) && border_of(box).width > 0) return box;
    }
    return nullptr;
}

// Focus rings, icons, field edges, chosen segments and sliders: the marks by which a user sees
// where the keyboard is, what a button does, where to type, which option is on and how far a value
// goes.
void check_marks(const Painted& scene, QStringList& out) {
    const auto fail = [&out](const QQuickItem* item, const QString& what, const std::pair<QColor, QColor>& seen) {
        if (contrast_ratio(seen.first, seen.second) < 3.0)
            out << QStringLiteral("%1: %2").arg(item_name(item), ratio_text(what, seen.first, seen.second, 3.0));
    };
    for (QQuickItem* item : scene.items()) {
        // Controls drawn faded as off, as the text check has it.
        if (inactive(item) || opacity_of(item) < 0.5) continue;
        const QString name = item->objectName();
        if (is_rectangle(item) && (name.contains(QLatin1String("focus_ring")) || name.endsWith(QLatin1String("_mode_ring")))) {
            const Pen pen = border_of(item);
            if (pen.width <= 0 || pen.color.alphaF() <= 0) continue;
            // The middle of the first side that is not clipped away.
            const QRectF r = scene_rect(item);
            const double in = pen.width / 2;
            for (const QPointF p : {QPointF(r.center().x(), r.top() + in), QPointF(r.center().x(), r.bottom() - in),
                                    QPointF(r.left() + in, r.center().y()), QPointF(r.right() - in, r.center().y())}) {
                if (const auto seen = mark_at(scene, item, p)) {
                    fail(item, QStringLiteral("focus ring"), *seen);
                    break;
                }
            }
        } else if (item->property("drawings").isValid() && item->property("known").toBool()) {
            // A line icon: the glyph of an icon button, or the mark beside a label.
            const QColor colour = item->property("color").value<QColor>();
            const QPointF p = scene_rect(item).center();
            if (!scene.on_screen(p) || !unclipped_at(item, p) || colour.alphaF() <= 0) continue;
            const QColor under = scene.backdrop(item, p);
            fail(item, QStringLiteral("icon"), {over(colour, colour.alphaF() * opacity_of(item), under), under});
        } else if (const QQuickItem* box = field_box(item)) {
            // A field's edge or fill is all that shows where to type while it is empty. The edge
            // is read on the first side that shows: a field scrolled half under its viewport's
            // top keeps its lower edge, and only the page would lie under a cut-away top.
            const QRectF r = scene_rect(box);
            std::optional<std::pair<QColor, QColor>> edge;
            for (const QPointF p : {QPointF(r.center().x(), r.top() + 0.5), QPointF(r.center().x(), r.bottom() - 0.5),
                                    QPointF(r.left() + 0.5, r.center().y()), QPointF(r.right() - 0.5, r.center().y())}) {
                if ((edge = mark_at(scene, box, p))) break;
            }
            const auto fill = mark_at(scene, box, r.center());
            const double best = std::max(edge ? contrast_ratio(edge->first, edge->second) : 0.0,
                                         fill ? contrast_ratio(fill->first, fill->second) : 0.0);
            if ((edge || fill) && best < 3.0) {
                const auto& seen = edge ? *edge : *fill;
                out << QStringLiteral("%1: %2").arg(item_name(item), ratio_text(QStringLiteral("field edge"), seen.first, seen.second, 3.0));
            }
        } else if (item->property("chosen").toBool()) {
            auto* pill = item->findChild<QQuickItem*>(QStringLiteral("pill"));
            auto* outline = item->findChild<QQuickItem*>(QStringLiteral("outline"));
            const auto fill = pill ? mark_at(scene, pill, scene_rect(pill).center()) : std::nullopt;
            if (!fill) continue;
            double best = contrast_ratio(fill->first, fill->second);
            if (outline && outline->isVisible()) {
                const QRectF r = scene_rect(outline);
                if (const auto edge = mark_at(scene, outline, QPointF(r.center().x(), r.top() + 0.5)))
                    best = std::max(best, contrast_ratio(edge->first, edge->second));
            }
            if (best < 3.0)
                out << QStringLiteral("%1: %2").arg(item_name(item), ratio_text(QStringLiteral("chosen segment"), fill->first, fill->second, 3.0));
        } else if (item->inherits("QQuickSlider")) {
            auto* track = item->property("background").value<QQuickItem*>();
            auto* handle = item->property("handle").value<QQuickItem*>();
            if (track) {
                for (QQuickItem* fill : track->childItems()) {
                    if (!is_rectangle(fill) || !fill->isVisible() || fill->width() < 1) continue;
                    if (const auto seen = mark_at(scene, fill, scene_rect(fill).center())) fail(item, QStringLiteral("slider value"), *seen);
                    break;
                }
            }
            if (handle && is_rectangle(handle) && handle->isVisible()) {
                // Just inside the knob's top edge, where the page and not the groove lies under it.
                const QRectF r = scene_rect(handle);
                if (const auto seen = mark_at(scene, handle, QPointF(r.center().x(), r.top() + 1.0)))
                    fail(item, QStringLiteral("slider handle"), *seen);
            }
        }
    }
}

void press(QQuickWindow* window, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &up);
    QCoreApplication::processEvents();
}

}  // namespace

double contrast_ratio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QStringList contrast_failures(QQuickWindow* window) {
    QStringList out;
    {
        const Painted scene(window);
        check_texts(scene, out);
        check_marks(scene, out);
    }
    // A ring shows only on the focused control: every stop of the Tab chain once, until the
    // chain comes round (a dialog's chain is shorter than the window's).
    QSet<const QQuickItem*> seen;
    for (int stop = 0; stop < 300; ++stop) {
        press(window, Qt::Key_Tab);
        const QQuickItem* focused = window->activeFocusItem();
        if (!focused || seen.contains(focused)) break;
        seen.insert(focused);
        check_marks(Painted(window), out);
    }
    out.removeDuplicates();
    return out;
}

int contrast_look(const MainWindow& w, const QString& prefix, const Scene& scene, const QString& look, int settle_ms,
                  QSize smallest, bool settled) {
    QQuickWindow* window = w.window();
    const QSize size = window->size();
    if (smallest.width() > 0 && smallest.height() > 0) window->resize(size.boundedTo(smallest));
    window->requestActivate();
    if (settled && window->size() == size) {
        QCoreApplication::processEvents();
    } else {
        settle(settle_ms);
    }
    // The focus the look had before the Tab chain, so that whatever runs next on the same screen
    // sees it as it was.
    QPointer<QQuickItem> focused = window->activeFocusItem();
    const QStringList found = contrast_failures(window);
    if (settled && focused) focused->forceActiveFocus();
    for (const QString& f : found) std::printf("%s-%s-%s: %s\n", qPrintable(prefix), qPrintable(scene.name), qPrintable(look), qPrintable(f));
    return int(found.size());
}

int check_contrast(const MainWindow& w, const QString& prefix, const std::vector<Scene>& scenes, int settle_ms,
                   QSize smallest) {
    int failures = 0;
    for (const auto& scene : scenes) {
        each_look(w, scene, [&](const QString& look) {
            failures += contrast_look(w, prefix, scene, look, settle_ms, smallest, false);
            return true;
        });
    }
    print_contrast_total(failures, scenes.size());
    return failures == 0 ? 0 : 1;
}

void print_contrast_total(int failures, std::size_t scenes) {
    std::printf("%d contrast failures over %zu scenes\n", failures, scenes);
}

}  // namespace vokari::ui::gallery
