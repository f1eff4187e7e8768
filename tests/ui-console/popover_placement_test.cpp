// Where the console's popovers open against the controls that open them, on the real window at the
// smallest size, at 1920 x 1080 and after a resize from one to the other, as a user opens them: the ear monitor's card, the voice list
// and the three cards of the guided tour. Each stands beside its control (just above or below it,
// overlapping it sideways) and inside the window.
#include "window_test.hpp"
#include "vokari/ui/navigation_controller.hpp"

#include <QQuickWindow>

namespace vokari::ui {
namespace {

class PopoverPlacementTest : public test::WindowTest {
protected:
    void open_at(QSize size) {
        open(size, [](const MainWindow& w) {
            w.set_startup_state_loaded(true);
            w.set_signed_in(true);
        });
    }
    QRectF scene_rect(QQuickItem* item) const {
        return QRectF(item->mapToScene(QPointF(0, 0)), QSizeF(item->width(), item->height()));
    }
    // An item of a dialog, whose content stands in its popup in the window's overlay.
    QQuickItem* find_in_dialog(const char* dialog, const char* name) const {
        QQuickItem* host = find(dialog);
        QObject* popup = host ? host->property("dialog_popup").value<QObject*>() : nullptr;
        QQuickItem* content = popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
        return content ? find_in(content, QString::fromLatin1(name)) : nullptr;
    }
    // Beside: sideways they overlap, and the gap between them up or down is at most `gap`.
    static void expect_beside(const QRectF& popover, const QRectF& anchor, const QSizeF& window, double gap,
                              const std::string& what) {
        SCOPED_TRACE(what);
        EXPECT_GT(std::min(popover.right(), anchor.right()) - std::max(popover.left(), anchor.left()), 0)
            << "popover x " << popover.left() << " to " << popover.right() << ", control x " << anchor.left() << " to "
            << anchor.right();
        const double above = anchor.top() - popover.bottom();
        const double below = popover.top() - anchor.bottom();
        EXPECT_TRUE((above >= -1 && above <= gap) || (below >= -1 && below <= gap))
            << "popover y " << popover.top() << " to " << popover.bottom() << ", control y " << anchor.top() << " to "
            << anchor.bottom();
        EXPECT_TRUE(QRectF(QPointF(0, 0), window).contains(popover)) << "outside the window";
    }
};

TEST_F(PopoverPlacementTest, PopoversOpenBesideTheirControls) {
    // The last: opened small and then made large, as a user maximises the window.
    const std::pair<QSize, QSize> sizes[] = {{QSize(980, 760), QSize(980, 760)},
                                             {QSize(1920, 1080), QSize(1920, 1080)},
                                             {QSize(980, 760), QSize(1920, 1080)}};
    for (const auto& [first, size] : sizes) {
        for (const bool english : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1x%2 from %3x%4 %5")
                             .arg(size.width()).arg(size.height()).arg(first.width()).arg(first.height())
                             .arg(english ? "en" : "zh").toStdString());
            open_at(first);
            win().set_english_ui(english);
            settle();
            if (size != first) {
                win().window()->resize(size);
                ASSERT_TRUE(QQuickTest::qWaitForPolish(win().window(), 20'000));
                settle();
            }
            const QSizeF window(size);

            click("ear_monitor_button");
            QQuickItem* card = find("monitor_card");
            ASSERT_NE(card, nullptr) << "the monitor card did not open";
            expect_beside(scene_rect(card), scene_rect(find("ear_monitor_button")), window, 24, "monitor");
            QTest::keyClick(win().window(), Qt::Key_Escape);
            settle();
            ASSERT_EQ(find("monitor_card"), nullptr);

            click("voice_picker");
            QQuickItem* list = find_in_dialog("ListOverlay", "panel");
            ASSERT_NE(list, nullptr) << "the voice list did not open";
            expect_beside(scene_rect(list), scene_rect(find("voice_picker")), window, 24, "voice list");
            // It drops from the chip's left edge, not over the row's other cells to its left.
            EXPECT_NEAR(scene_rect(list).left(), scene_rect(find("voice_picker")).left(), 1);
            QTest::keyClick(win().window(), Qt::Key_Escape);
            settle();

            win().navigation().offer_setup_tips();
            settle();
            // Step 0 points at the setup card's microphone and speaker rows, 1 at the meeting app's
            // note, 2 at the ear monitor.
            const char* anchors[] = {"device_rows", "MeetingNoteRow", "ear_monitor_button"};
            for (int step = 0; step < 3; ++step) {
                ASSERT_TRUE(QQuickTest::qWaitForPolish(win().window(), 20'000));
                settle();
                QQuickItem* bubble = find_in_dialog("GuideTour", "card");
                ASSERT_NE(bubble, nullptr) << "step " << step;
                expect_beside(scene_rect(bubble), scene_rect(find(anchors[step])), window, 24,
                              "tour step " + std::to_string(step));
                // Its notch points at the control too, also where the window's edge holds the card back.
                const QRectF notch = scene_rect(find_in_dialog("GuideTour", "arrow"));
                const QRectF control = scene_rect(find(anchors[step]));
                EXPECT_GE(notch.left(), control.left() - 1) << "step " << step;
                EXPECT_LE(notch.right(), control.right() + 1) << "step " << step;
                click("next_button");
            }
            EXPECT_EQ(find("GuideTour"), nullptr);
            window_.reset();
        }
    }
}

}  // namespace
}  // namespace vokari::ui
