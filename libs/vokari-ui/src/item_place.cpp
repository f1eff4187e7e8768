#include "vokari/ui/item_place.hpp"

namespace vokari::ui {

void ItemPlace::set_item(QQuickItem* item) {
    if (item_ == item) {
        measure();
        return;
    }
    item_ = item;
    watch();
    emit item_changed();
    measure();
}

// An item knows nothing of its holders' moves: each holder up to the window's root is watched,
// and the chain again whenever one of them is put elsewhere. A Flickable scrolls by moving its
// content item, a holder like any other.
void ItemPlace::watch() {
    for (const auto& c : watches_) disconnect(c);
    watches_.clear();
    if (!item_) return;
    watches_.push_back(connect(item_, &QObject::destroyed, this, [this] {
        watch();
        emit item_changed();
        measure();
    }));
    watches_.push_back(connect(item_, &QQuickItem::widthChanged, this, &ItemPlace::measure));
    watches_.push_back(connect(item_, &QQuickItem::heightChanged, this, &ItemPlace::measure));
    for (QQuickItem* p = item_; p; p = p->parentItem()) {
        watches_.push_back(connect(p, &QQuickItem::xChanged, this, &ItemPlace::measure));
        watches_.push_back(connect(p, &QQuickItem::yChanged, this, &ItemPlace::measure));
        watches_.push_back(connect(p, &QQuickItem::scaleChanged, this, &ItemPlace::measure));
        watches_.push_back(connect(p, &QQuickItem::rotationChanged, this, &ItemPlace::measure));
        watches_.push_back(connect(p, &QQuickItem::parentChanged, this, [this] {
            watch();
            measure();
        }));
    }
}

void ItemPlace::measure() {
    const QRectF next = item_ ? item_->mapRectToScene(QRectF(0, 0, item_->width(), item_->height())) : QRectF();
    if (next == rect_) return;
    rect_ = next;
    emit rect_changed();
}

}  // namespace vokari::ui
