// The postpaid-voice confirmation as a user meets it on the real window, with the window's own
// reactions running: a saved postpaid voice chosen by a click in the voice list that drops from
// the console's voice chip, or from the keyboard. The confirmation must hold the keyboard from the
// moment it shows: the focus on "Cancel", Tab between its two buttons only, and nothing behind it.
#include "window_test.hpp"

#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/voices_controller.hpp"

#include <QQuickWindow>

#include <functional>

namespace vokari::ui {
namespace {

class PostpaidFocusTest : public test::WindowTest {
protected:
    void open_window(bool english) {
        open(QSize(980, 760), [english](const MainWindow& w) {
            w.set_startup_state_loaded(true);
            w.set_signed_in(true);
            w.set_english_ui(english);
            w.set_qwen_voice_pages_enabled(true);
            w.set_doubao_voice_options({QStringLiteral("实时克隆输入声音"), QStringLiteral("女声 · VV"),
                                        QStringLiteral("男声 · 京腔侃爷"), QStringLiteral("会议主持人 · 后付费")});
            w.set_doubao_voice_ids({QString(), QString(), QString(), QStringLiteral("S_paid")});
        });
        // As the application answers a postpaid voice not yet approved.
        QObject::connect(&win().devices_controller(), &DevicesController::saved_voice_requested, win().window(),
                         [weak = win().as_weak()](ServiceProvider, const QString& id) {
                             auto w = weak.upgrade();
                             if (!w) return;
                             w->voices_controller().ask_postpaid_voice_fee(id, QStringLiteral("会议主持人 · 后付费"));
                         });
        settle();
    }
    // The dialog's item holding the keyboard, or why none does.
    std::string focus_in_dialog() const {
        QQuickItem* focused = win().window()->activeFocusItem();
        QQuickItem* dialog = find("PostpaidVoiceConfirmDialog");
        if (!dialog) return "no dialog";
        auto* popup = dialog->property("dialog_popup").value<QObject*>();
        auto* content = popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
        for (QQuickItem* up = focused; up; up = up->parentItem())
            if (up == content) return focused->objectName().toStdString();
        std::string path;
        for (QQuickItem* up = focused; up; up = up->parentItem())
            if (!up->objectName().isEmpty()) path += up->objectName().toStdString() + " < ";
        return "outside the dialog: " + (path.empty() ? std::string("nothing") : path);
    }
};

TEST_F(PostpaidFocusTest, TheConfirmationChosenFromTheVoiceListHoldsTheKeyboard) {
    const struct {
        const char* name;
        bool english;
        bool by_keyboard;
    } cases[] = {{"clicked, Chinese", false, false}, {"clicked, English", true, false}, {"by the keys", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open_window(c.english);
        click("voice_picker");
        ASSERT_NE(find("ListOverlay"), nullptr) << "the voice list did not open";
        if (c.by_keyboard) {
            for (int i = 0; i < 3; ++i) QTest::keyClick(win().window(), Qt::Key_Down);
            QTest::keyClick(win().window(), Qt::Key_Return);
        } else {
            QQuickItem* list = find("ListOverlay");
            auto* popup = list->property("dialog_popup").value<QObject*>();
            auto* content = popup->property("contentItem").value<QQuickItem*>();
            QQuickItem* row = nullptr;
            std::function<void(QQuickItem*)> look = [&](QQuickItem* item) {
                if (!row && item->property("text").toString() == QStringLiteral("会议主持人 · 后付费") &&
                    item->isVisible())
                    row = item;
                for (QQuickItem* child : item->childItems()) look(child);
            };
            look(content);
            test::click_laid_out(win().window(), row);
        }
        settle();
        ASSERT_NE(find("PostpaidVoiceConfirmDialog"), nullptr) << "no confirmation";
        EXPECT_EQ(find("ListOverlay"), nullptr);
        EXPECT_EQ(focus_in_dialog(), "cancel_button");
        QTest::keyClick(win().window(), Qt::Key_Tab);
        settle();
        EXPECT_EQ(focus_in_dialog(), "confirm_button");
        QTest::keyClick(win().window(), Qt::Key_Tab);
        settle();
        EXPECT_EQ(focus_in_dialog(), "cancel_button");
        // Space on "Cancel" closes it (Escape in the other cases), and the voice stays unchosen.
        QTest::keyClick(win().window(), c.by_keyboard ? Qt::Key_Escape : Qt::Key_Space);
        settle();
        EXPECT_EQ(find("PostpaidVoiceConfirmDialog"), nullptr);
        EXPECT_FALSE(win().state_holder("postpaid_voice_confirm_visible")->property("postpaid_voice_confirm_visible").toBool());
        window_.reset();
    }
}

}  // namespace
}  // namespace vokari::ui
