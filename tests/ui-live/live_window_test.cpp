// The live screens on the window made through its facade, as the application drives them.
#include "window_test.hpp"
#include "vokari/ui/session_phase.hpp"

namespace vokari::ui {
namespace {

class LiveWindowTest : public test::WindowTest {
protected:
    void SetUp() override {
        open(QSize(1280, 880), [](const MainWindow& w) {
            w.set_startup_state_loaded(true);
            w.set_signed_in(true);
        });
    }
};

std::vector<CaptionRow> many_rows(int n) {
    std::vector<CaptionRow> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({QStringLiteral("caption %1 with a few words").arg(i), QStringLiteral("译文 %1").arg(i), i % 2 == 0});
    return rows;
}

// The caption list reads the platform as the window has it now: set after the window was made, the
// Windows scroll bar shows and the entries leave it room; cleared again, both go.
TEST_F(LiveWindowTest, TheCaptionScrollBarFollowsThePlatformFlag) {
    win().set_session_active(true);
    vokari::ui::show_session_phase(win(), vokari::ui::SessionPhase::Live);
    win().set_caption_rows(many_rows(60));
    settle();
    QQuickItem* stream = find("CaptionStream");
    ASSERT_NE(stream, nullptr);
    const double list_width = stream->property("list_width").toDouble();
    ASSERT_TRUE(stream->property("viewport_overflows").toBool());
    EXPECT_EQ(find("CaptionStreamScrollBar"), nullptr);

    win().set_windows_platform(true);
    settle();
    QQuickItem* bar = find("CaptionStreamScrollBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_DOUBLE_EQ(bar->x(), list_width - 15);
    EXPECT_DOUBLE_EQ(bar->width(), 15);
    QQuickItem* entry = find("CaptionEntry");
    ASSERT_NE(entry, nullptr);
    EXPECT_DOUBLE_EQ(entry->width(), list_width - 15);

    win().set_windows_platform(false);
    settle();
    EXPECT_EQ(find("CaptionStreamScrollBar"), nullptr);
    EXPECT_DOUBLE_EQ(find("CaptionEntry")->width(), list_width);
}

// A caption update through the facade changes the list in place: the stream and its entries stay.
TEST_F(LiveWindowTest, CaptionUpdatesKeepTheStream) {
    win().set_session_active(true);
    win().set_caption_rows(many_rows(3));
    settle();
    QQuickItem* stream = find("CaptionStream");
    ASSERT_NE(stream, nullptr);
    for (int n = 4; n <= 40; ++n) win().set_caption_rows(many_rows(n));
    settle();
    EXPECT_EQ(find("CaptionStream"), stream);
    QObject* model = stream->property("rows").value<QObject*>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->property("count").toInt(), 40);
}

}  // namespace
}  // namespace vokari::ui
