// The frame of the tests that drive the real window through its facade: the window made and shown
// offscreen, items found by name in the visual tree, and the event loop settled between steps.
#pragma once

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <gtest/gtest.h>

#include <optional>

#include "vokari/ui/main_window.hpp"

namespace vokari::ui::test {

// Clicks the centre of `item` as a user would: on the window as last drawn. Positioners, layouts
// and lists place their children when the next frame is prepared, so until then an item can sit
// at its old place, or under one that is about to move away and would take the click.
inline void click_laid_out(QQuickWindow* window, QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(QQuickTest::qWaitForPolish(window, 20'000)) << "the window was not laid out";
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

class WindowTest : public ::testing::Test {
protected:
    static inline const bool offscreen_ = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }();

    // Makes the window; `before_show` sets what must hold before it is first laid out.
    template <class F>
    void open(QSize size, F before_show) {
        auto made = MainWindow::create();
        ASSERT_TRUE(made.has_value()) << made.error().message;
        window_.emplace(std::move(made).value());
        before_show(win());
        window_->window()->resize(size);
        window_->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_->window()));
    }
    void TearDown() override { window_.reset(); }
    const MainWindow& win() const { return *window_; }
    // Searches the visual tree: items made by loaders and repeaters hang there.
    static QQuickItem* find_in(QQuickItem* item, const QString& name) {
        if (item->objectName() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = find_in(child, name)) return found;
        return nullptr;
    }
    QQuickItem* find(const char* name) const {
        return find_in(window_->window()->contentItem(), QString::fromLatin1(name));
    }
    void settle() const {
        win().settle_reactions();
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(10);
        }
    }
    void click(const char* name) const {
        QQuickItem* item = find(name);
        ASSERT_NE(item, nullptr) << name;
        click_laid_out(window_->window(), item);
        settle();
    }
    std::optional<MainWindow> window_;
};

}  // namespace vokari::ui::test
