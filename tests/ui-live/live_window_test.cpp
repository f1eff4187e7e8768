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

// A running meeting's captions arrive as the changes of each caption: the list takes them in place
// (no rebuild), keeps the last 200 with their own times, and draws inside its own area, never over
// the header above it however many rows have gone by.
TEST_F(LiveWindowTest, AMeetingsCaptionChangesReachTheListInPlace) {
    win().set_session_active(true);
    vokari::ui::show_session_phase(win(), vokari::ui::SessionPhase::Live);
    win().clear_live_captions();
    auto change = [](std::size_t row, bool added, const QString& text) {
        return CaptionChanges{{{row, text, QStringLiteral("译文 %1").arg(row), QStringLiteral("10:%1:00").arg(row % 60, 2, 10, QChar('0')),
                                row % 2 == 0, added}},
                              row + 1, 7001};
    };
    win().apply_caption_changes(change(0, true, QStringLiteral("caption 0")));
    settle();
    QQuickItem* stream = find("CaptionStream");
    ASSERT_NE(stream, nullptr);
    QObject* model = stream->property("rows").value<QObject*>();
    ASSERT_NE(model, nullptr);
    int resets = 0;
    QMetaObject::invokeMethod(model, "resets", Q_RETURN_ARG(int, resets));
    for (std::size_t row = 1; row < 260; ++row) {
        win().apply_caption_changes(change(row, true, QStringLiteral("caption %1").arg(row)));
        win().apply_caption_changes(change(row, false, QStringLiteral("caption %1 with a few more words").arg(row)));
    }
    settle();
    EXPECT_EQ(find("CaptionStream"), stream);
    EXPECT_EQ(model->property("count").toInt(), 200);
    int resets_after = 0;
    QMetaObject::invokeMethod(model, "resets", Q_RETURN_ARG(int, resets_after));
    EXPECT_EQ(resets_after, resets) << "the list was rebuilt";
    const QStringList times = win().state_holder("caption_times")->property("caption_times").toStringList();
    ASSERT_EQ(times.size(), 200);
    EXPECT_EQ(times.back(), QStringLiteral("10:19:00"));

    QQuickItem* list = find("caption_list");
    QQuickItem* header = find("LiveHeader");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(list->clip());
    const QRectF list_area = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    const QRectF header_area = header->mapRectToScene(QRectF(0, 0, header->width(), header->height()));
    EXPECT_GE(list_area.top(), header_area.bottom() - 0.5);
}

}  // namespace
}  // namespace vokari::ui
