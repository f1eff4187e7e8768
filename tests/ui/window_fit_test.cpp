// The window as `run` opens it on the screen it finds: inside the screen's available area, with
// the control bar's Start button on screen. CTest runs it on several offscreen screens (small
// ones at 100 % and 125 %, a laptop's at 150 %, and a large one).
#include "window_test.hpp"

#include <QScreen>

#include "vokari/ui/window_math.hpp"

#include <algorithm>

namespace vokari::ui {
namespace {

class WindowFitTest : public test::WindowTest {
protected:
    void open_fitted(bool english) {
        auto made = MainWindow::create([english](const MainWindow& w) {
            w.set_startup_state_loaded(true);
            w.set_signed_in(true);
            w.set_english_ui(english);
        });
        ASSERT_TRUE(made.has_value()) << made.error().message;
        window_.emplace(std::move(made).value());
        win().fit_to_screen();
        win().window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win().window()));
        ASSERT_TRUE(QQuickTest::qWaitForPolish(win().window(), 20'000));
        settle();
    }
    QRect area() const { return win().window()->screen()->availableGeometry(); }
    QRect on_screen(const char* name) const {
        QQuickItem* item = find(name);
        if (!item) return {};
        const QPointF top_left = item->mapToGlobal(QPointF(0, 0));
        return QRectF(top_left, QSizeF(item->width(), item->height())).toAlignedRect();
    }
};

TEST_F(WindowFitTest, OpensInsideTheScreenWithStartVisible) {
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Chinese");
        open_fitted(english);
        QQuickWindow* w = win().window();
        const QRect screen = area();
        // The workspace is laid out for 980 px and more: CTest gives every run a screen at least
        // that wide (the offscreen platform's own is 800 px), so a narrower one is a setup fault.
        ASSERT_GE(screen.width(), 980) << "run on a screen narrower than the workspace's layout";
        SCOPED_TRACE(QStringLiteral("screen %1x%2, scale %3")
                         .arg(screen.width()).arg(screen.height()).arg(w->devicePixelRatio()).toStdString());
        // Where the screen has room the window keeps its own size; where it has none it takes
        // the screen's, and the minimum follows, so the user cannot drag it back over the edge.
        const QMargins frame = w->frameMargins();
        EXPECT_EQ(w->width(), std::min(1280, screen.width() - frame.left() - frame.right()));
        EXPECT_EQ(w->height(), std::min(880, screen.height() - frame.top() - frame.bottom()));
        EXPECT_LE(w->minimumWidth(), screen.width());
        EXPECT_LE(w->minimumHeight(), screen.height());
        EXPECT_TRUE(screen.contains(w->frameGeometry())) << "window at y " << w->frameGeometry().y() << " to " << w->frameGeometry().bottom();

        const QRect start = on_screen("session_button");
        ASSERT_FALSE(start.isEmpty()) << "no Start button";
        EXPECT_TRUE(screen.contains(start)) << "Start at y " << start.y() << " to " << start.bottom();
        const QRect header = on_screen("LiveHeader");
        EXPECT_TRUE(screen.contains(header.topLeft()));
        window_.reset();
    }
}

// A window manager's frame counts against the screen: the window fits with its title bar and
// borders, centred as a whole, and never starts above or left of the free area.
TEST(WindowFitRule, TheFramedWindowFitsTheFreeArea) {
    struct Case {
        const char* name;
        QRect area;
        QMargins frame;
        QSize wanted;
        QSize size;
        QPoint position;
    };
    const Case cases[] = {
        {"no frame, too tall", {0, 0, 1280, 720}, {}, {1280, 880}, {1280, 720}, {0, 0}},
        {"a title bar on a 1280x720 screen", {0, 0, 1280, 720}, {1, 20, 1, 1}, {1280, 880}, {1278, 699}, {0, 0}},
        {"room to spare", {0, 0, 1920, 1080}, {4, 24, 4, 4}, {1280, 880}, {1280, 880}, {316, 86}},
        {"a panel above the free area", {0, 32, 1366, 736}, {2, 22, 2, 2}, {1280, 880}, {1280, 712}, {41, 32}},
        {"a frame larger than the area", {0, 0, 100, 20}, {1, 20, 1, 1}, {1280, 880}, {98, 1}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowFit fit = fit_window(c.area, c.frame, c.wanted);
        EXPECT_EQ(fit.size, c.size);
        EXPECT_EQ(fit.frame_position, c.position);
        if (fit.size.height() > 1) {
            EXPECT_TRUE(c.area.contains(QRect(fit.frame_position, fit.size.grownBy(c.frame))));
        }
    }
}

}  // namespace
}  // namespace vokari::ui
