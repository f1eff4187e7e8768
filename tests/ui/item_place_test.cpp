// Where an item sits in its window, without a window: the rectangle follows the item and every
// item that holds it, however they move, and empties when the item goes.
#include "vokari/ui/item_place.hpp"

#include "offscreen_app.hpp"

#include <QQmlComponent>
#include <QQmlEngine>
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

class ItemPlaceTest : public ::testing::TestWithParam<Moved> {};

// The control at (30, 40) inside a holder at (100, 10), itself inside an outer item at (5, 5).
TEST_P(ItemPlaceTest, ItsRectangleFollowsTheControlAndItsHolders) {
    QQuickItem outer;
    outer.setPosition({5, 5});
    QQuickItem inner(&outer);
    inner.setParentItem(&outer);
    inner.setPosition({100, 10});
    auto control = std::make_unique<QQuickItem>();
    control->setParentItem(&inner);
    control->setPosition({30, 40});
    control->setSize({120, 32});
    ItemPlace place;
    QSignalSpy moved(&place, &ItemPlace::rect_changed);
    EXPECT_EQ(place.rect(), QRectF());
    place.set_item(control.get());
    EXPECT_EQ(place.item(), control.get());
    EXPECT_EQ(place.rect(), QRectF(135, 55, 120, 32));
    EXPECT_EQ(moved.count(), 1);
    GetParam().move(outer, inner, *control);
    EXPECT_EQ(place.rect(), GetParam().rect) << GetParam().what;
    EXPECT_EQ(moved.count(), 2) << GetParam().what;
    control.reset();
    EXPECT_EQ(place.item(), nullptr);
    EXPECT_EQ(place.rect(), QRectF());
}

INSTANTIATE_TEST_SUITE_P(
    Moves, ItemPlaceTest,
    ::testing::Values(
        Moved{"the control moves", [](QQuickItem&, QQuickItem&, QQuickItem& c) { c.setX(60); }, QRectF(165, 55, 120, 32)},
        Moved{"the control grows", [](QQuickItem&, QQuickItem&, QQuickItem& c) { c.setHeight(40); }, QRectF(135, 55, 120, 40)},
        Moved{"its holder moves", [](QQuickItem&, QQuickItem& h, QQuickItem&) { h.setY(200); }, QRectF(135, 245, 120, 32)},
        Moved{"the outermost item moves", [](QQuickItem& o, QQuickItem&, QQuickItem&) { o.setX(300); }, QRectF(430, 55, 120, 32)},
        Moved{"the control is put elsewhere", [](QQuickItem& o, QQuickItem&, QQuickItem& c) { c.setParentItem(&o); },
              QRectF(35, 45, 120, 32)},
        // Scaled twice about the holder's top left corner: (30, 40) lands at (60, 80).
        Moved{"its holder is scaled",
              [](QQuickItem&, QQuickItem& h, QQuickItem&) {
                  h.setTransformOrigin(QQuickItem::TopLeft);
                  h.setScale(2);
              },
              QRectF(165, 95, 240, 64)},
        // Hiding it moves nothing; it is followed while hidden, for the overlay shown again beside it.
        Moved{"the control is hidden, then its holder moves",
              [](QQuickItem&, QQuickItem& h, QQuickItem& c) {
                  c.setVisible(false);
                  h.setX(0);
              },
              QRectF(35, 55, 120, 32)}));

// A holder the control has left moves no more than the control: the chain watched is the new one.
TEST(ItemPlace, TheItemsWatchedAreTheControlsHoldersNow) {
    QQuickItem first;
    QQuickItem second;
    second.setPosition({0, 500});
    QQuickItem control;
    control.setParentItem(&first);
    control.setSize({10, 10});
    ItemPlace place;
    place.set_item(&control);
    control.setParentItem(&second);
    EXPECT_EQ(place.rect(), QRectF(0, 500, 10, 10));
    QSignalSpy moved(&place, &ItemPlace::rect_changed);
    first.setX(50);
    EXPECT_EQ(moved.count(), 0);
    second.setX(50);
    EXPECT_EQ(place.rect(), QRectF(50, 500, 10, 10));
    place.set_item(nullptr);
    EXPECT_EQ(place.rect(), QRectF());
    second.setX(70);
    EXPECT_EQ(place.rect(), QRectF());
}

// Moves that the screens' own types make: a scrolled page, a control anchored to a holder that a
// resized window widens. Each scene names the control and the item the change is made on.
struct Scene {
    const char* what;
    const char* qml;
    const char* property;
    double value;
    QRectF before;
    QRectF after;
};

class ItemPlaceScene : public ::testing::TestWithParam<Scene> {};

TEST_P(ItemPlaceScene, ItsRectangleFollowsTheMove) {
    offscreen_app();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(GetParam().qml, QUrl(QStringLiteral("qrc:/scene.qml")));
    std::unique_ptr<QObject> scene(component.create());
    ASSERT_NE(scene, nullptr) << qPrintable(component.errorString());
    auto* control = scene->findChild<QQuickItem*>(QStringLiteral("control"));
    auto* changed = scene->findChild<QObject*>(QStringLiteral("changed"));
    ASSERT_NE(control, nullptr);
    ASSERT_NE(changed, nullptr);
    ItemPlace place;
    place.set_item(control);
    EXPECT_EQ(place.rect(), GetParam().before) << GetParam().what;
    QSignalSpy moved(&place, &ItemPlace::rect_changed);
    ASSERT_TRUE(changed->setProperty(GetParam().property, GetParam().value));
    EXPECT_EQ(place.rect(), GetParam().after) << GetParam().what;
    EXPECT_EQ(moved.count(), 1) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, ItemPlaceScene,
    ::testing::Values(
        Scene{"a page scrolls",
              "import QtQuick\n"
              "Item { Flickable { objectName: 'changed'; x: 10; y: 10; width: 100; height: 100; contentHeight: 500\n"
              "  Item { objectName: 'control'; x: 5; y: 200; width: 50; height: 20 } } }",
              "contentY", 150, QRectF(15, 210, 50, 20), QRectF(15, 60, 50, 20)},
        Scene{"its holder widens",
              "import QtQuick\n"
              "Item { Item { objectName: 'changed'; x: 20; width: 200; height: 40\n"
              "  Item { objectName: 'control'; anchors.right: parent.right; width: 50; height: 20 } } }",
              "width", 300, QRectF(170, 0, 50, 20), QRectF(270, 0, 50, 20)}));

}  // namespace
}  // namespace vokari::ui
