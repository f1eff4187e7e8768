// The control a popup opened from, without a window: its rectangle follows the control and the
// items that hold it, and empties when the control goes.
#include "vokari/ui/opener_item.hpp"

#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace vokari::ui {
namespace {

struct Moved {
    const char* what;
    void (*move)(QQuickItem& outer, QQuickItem& inner, QQuickItem& control);
    QRectF rect;
};

class OpenerItemTest : public ::testing::TestWithParam<Moved> {};

// The control at (30, 40) inside a holder at (100, 10), itself inside an outer item at (5, 5).
TEST_P(OpenerItemTest, ItsRectangleFollowsTheControlAndItsHolders) {
    QQuickItem outer;
    outer.setPosition({5, 5});
    QQuickItem inner(&outer);
    inner.setParentItem(&outer);
    inner.setPosition({100, 10});
    auto control = std::make_unique<QQuickItem>();
    control->setParentItem(&inner);
    control->setPosition({30, 40});
    control->setSize({120, 32});
    OpenerItem opener;
    QSignalSpy moved(&opener, &OpenerItem::rect_changed);
    opener.set_item(control.get());
    EXPECT_EQ(opener.item(), control.get());
    EXPECT_EQ(opener.rect(), QRectF(135, 55, 120, 32));
    EXPECT_EQ(moved.count(), 1);
    GetParam().move(outer, inner, *control);
    EXPECT_EQ(opener.rect(), GetParam().rect) << GetParam().what;
    EXPECT_EQ(moved.count(), 2) << GetParam().what;
    control.reset();
    EXPECT_EQ(opener.item(), nullptr);
    EXPECT_EQ(opener.rect(), QRectF());
}

INSTANTIATE_TEST_SUITE_P(
    Moves, OpenerItemTest,
    ::testing::Values(
        Moved{"the control moves", [](QQuickItem&, QQuickItem&, QQuickItem& c) { c.setX(60); }, QRectF(165, 55, 120, 32)},
        Moved{"the control grows", [](QQuickItem&, QQuickItem&, QQuickItem& c) { c.setHeight(40); }, QRectF(135, 55, 120, 40)},
        Moved{"its holder moves", [](QQuickItem&, QQuickItem& h, QQuickItem&) { h.setY(200); }, QRectF(135, 245, 120, 32)},
        Moved{"the outermost item moves", [](QQuickItem& o, QQuickItem&, QQuickItem&) { o.setX(300); }, QRectF(430, 55, 120, 32)},
        Moved{"the control is put elsewhere", [](QQuickItem& o, QQuickItem&, QQuickItem& c) { c.setParentItem(&o); },
              QRectF(35, 45, 120, 32)}));

// A holder the control has left moves no more than the control: the chain watched is the new one.
TEST(OpenerItem, TheItemsWatchedAreTheControlsHoldersNow) {
    QQuickItem first;
    QQuickItem second;
    second.setPosition({0, 500});
    QQuickItem control;
    control.setParentItem(&first);
    control.setSize({10, 10});
    OpenerItem opener;
    opener.set_item(&control);
    control.setParentItem(&second);
    EXPECT_EQ(opener.rect(), QRectF(0, 500, 10, 10));
    QSignalSpy moved(&opener, &OpenerItem::rect_changed);
    first.setX(50);
    EXPECT_EQ(moved.count(), 0);
    second.setX(50);
    EXPECT_EQ(opener.rect(), QRectF(50, 500, 10, 10));
    opener.set_item(nullptr);
    EXPECT_EQ(opener.rect(), QRectF());
    second.setX(70);
    EXPECT_EQ(opener.rect(), QRectF());
}

}  // namespace
}  // namespace vokari::ui
