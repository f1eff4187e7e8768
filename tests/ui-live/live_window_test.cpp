// The live screens on the window made through its facade, as the application drives them.
#include "window_test.hpp"

#include <QAbstractItemModel>

#include <algorithm>
#include <cstdint>
#include <functional>
#include "vokari/ui/language_pickers.hpp"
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

// Rows `from` to `to` - 1 of a session, as the captions that add them after the last one.
void add_rows(const MainWindow& w, int from, int to, std::uint64_t session = 7100) {
    CaptionChanges changes{{}, static_cast<std::size_t>(to), session};
    for (int i = from; i < to; ++i)
        changes.rows.push_back({static_cast<std::size_t>(i), QStringLiteral("caption %1 with a few words").arg(i),
                                QStringLiteral("译文 %1").arg(i), QStringLiteral("10:00:%1").arg(i % 60, 2, 10, QChar('0')),
                                i % 2 == 0, true, {}});
    w.apply_caption_changes(changes);
}

// The caption list reads the platform as the window has it now: set after the window was made, the
// Windows scroll bar shows and the entries leave it room; cleared again, both go.
TEST_F(LiveWindowTest, TheCaptionScrollBarFollowsThePlatformFlag) {
    win().set_session_active(true);
    vokari::ui::show_session_phase(win(), vokari::ui::SessionPhase::Live);
    add_rows(win(), 0, 60);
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
    add_rows(win(), 0, 3);
    settle();
    QQuickItem* stream = find("CaptionStream");
    ASSERT_NE(stream, nullptr);
    for (int n = 4; n <= 40; ++n) add_rows(win(), n - 1, n);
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
    // Each row's time is a role of its own row.
    auto* rows = qobject_cast<QAbstractItemModel*>(model);
    ASSERT_NE(rows, nullptr);
    const int time_role = rows->roleNames().key("time", -1);
    ASSERT_NE(time_role, -1);
    EXPECT_EQ(rows->data(rows->index(0, 0), time_role).toString(), QStringLiteral("10:00:00")) << "row 60";
    EXPECT_EQ(rows->data(rows->index(199, 0), time_role).toString(), QStringLiteral("10:19:00"));

    QQuickItem* list = find("caption_list");
    QQuickItem* header = find("LiveHeader");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(list->clip());
    const QRectF list_area = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    const QRectF header_area = header->mapRectToScene(QRectF(0, 0, header->width(), header->height()));
    EXPECT_GE(list_area.top(), header_area.bottom() - 0.5);
}

// Past the list's 200 rows every new caption pushes the oldest out. Each caption comes as the
// meeting's captions come: its original first, its translation in a later change. The list keeps
// following the newest one, and every entry in sight shows its own row's caption: none stands
// past the end as an empty "Them / Translating" row.
TEST_F(LiveWindowTest, PastTheRowLimitTheListFollowsTheNewestCaption) {
    win().set_session_active(true);
    vokari::ui::show_session_phase(win(), vokari::ui::SessionPhase::Live);
    win().clear_live_captions();
    auto caption = [](std::size_t row, bool translated) {
        const QString time = QStringLiteral("10:%1:00").arg(row % 60, 2, 10, QChar('0'));
        return CaptionChanges{{{row, QStringLiteral("caption %1 as said").arg(row),
                                translated ? QStringLiteral("译文 %1").arg(row) : QString(), time, row % 3 == 0, !translated}},
                              row + 1, 7002};
    };
    for (std::size_t row = 0; row < 215; ++row) {
        win().apply_caption_changes(caption(row, false));
        if (row >= 195) settle();
        win().apply_caption_changes(caption(row, true));
        if (row < 195) continue;
        settle();
        QQuickItem* list = find("caption_list");
        ASSERT_NE(list, nullptr);
        QAbstractItemModel* model = qobject_cast<QAbstractItemModel*>(list->property("model").value<QObject*>());
        ASSERT_NE(model, nullptr);
        const int count = model->rowCount();
        ASSERT_EQ(count, static_cast<int>(std::min<std::size_t>(row + 1, 200)));
        const double top = list->property("contentY").toDouble();
        const double bottom = list->property("originY").toDouble() + list->property("contentHeight").toDouble();
        EXPECT_NEAR(top + list->height(), bottom, 1.0) << "the list stopped following at row " << row;
        int newest_shown = -1;
        for (QQuickItem* item : list->property("contentItem").value<QQuickItem*>()->childItems()) {
            if (item->objectName() != QStringLiteral("CaptionEntry") || !item->isVisible()) continue;
            if (item->y() + item->height() <= top || item->y() >= top + list->height()) continue;
            const int index = item->property("row_index").toInt();
            ASSERT_LT(index, count) << "an entry past the end at row " << row;
            const std::size_t said = row + 1 - static_cast<std::size_t>(count - index);
            EXPECT_EQ(item->property("row_original").toString(), QStringLiteral("caption %1 as said").arg(said));
            EXPECT_EQ(item->property("row_translation").toString(), QStringLiteral("译文 %1").arg(said));
            newest_shown = std::max(newest_shown, index);
        }
        EXPECT_EQ(newest_shown, count - 1) << "the newest caption is out of sight at row " << row;
    }
}

// The list holds only the entries in sight besides its current one, at the newest caption and
// scrolled back alike (rows made ahead would be hidden, yet drawn over at every frame of a
// session), and each entry shows its own row's time.
TEST_F(LiveWindowTest, TheListHoldsOnlyTheEntriesInSight) {
    win().set_session_active(true);
    vokari::ui::show_session_phase(win(), vokari::ui::SessionPhase::Live);
    win().clear_live_captions();
    auto time_of = [](std::size_t row) { return QStringLiteral("10:%1:%2").arg(row / 60 % 60, 2, 10, QChar('0')).arg(row % 60, 2, 10, QChar('0')); };
    for (std::size_t row = 0; row < 230; ++row) {
        win().apply_caption_changes(CaptionChanges{{{row, QStringLiteral("caption %1 as said").arg(row), QStringLiteral("译文 %1").arg(row),
                                                     time_of(row), row % 3 == 0, true}},
                                                   row + 1, 7003});
    }
    settle();
    QQuickItem* list = find("caption_list");
    ASSERT_NE(list, nullptr);
    const double content_height = list->property("contentHeight").toDouble();
    ASSERT_GT(content_height, 3 * list->height());
    const double origin = list->property("originY").toDouble();
    for (const double share : {1.0, 0.5, 0.0}) {
        const double top = origin + share * (content_height - list->height());
        list->setProperty("contentY", top);
        settle();
        const double shown_top = list->property("contentY").toDouble();
        int held = 0;
        for (QQuickItem* item : list->property("contentItem").value<QQuickItem*>()->childItems()) {
            if (item->objectName() != QStringLiteral("CaptionEntry") || !item->isVisible()) continue;
            ++held;
            if (item == list->property("currentItem").value<QQuickItem*>()) continue;
            EXPECT_LT(item->y(), shown_top + list->height()) << "an entry below the view at " << share;
            EXPECT_GT(item->y() + item->height(), shown_top) << "an entry above the view at " << share;
            const int index = item->property("row_index").toInt();
            const std::size_t said = 230 - 200 + static_cast<std::size_t>(index);
            QQuickItem* block = nullptr;
            for (QQuickItem* child : item->childItems()) {
                if (child->objectName() == QStringLiteral("CaptionBlock")) block = child;
            }
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(block->property("time_text").toString(), time_of(said)) << "row " << said;
        }
        EXPECT_GT(held, 1) << share;
    }
}

// The caption list keeps no current row, through new captions, a new session after a clear and
// one that starts with several rows at once:
// a current row is moved from inside every layout of the list, which asks for another layout and
// so draws a second, empty frame after each caption.
TEST_F(LiveWindowTest, TheCaptionListKeepsNoCurrentRow) {
    win().set_session_active(true);
    vokari::ui::show_session_phase(win(), vokari::ui::SessionPhase::Live);
    win().clear_live_captions();
    auto caption = [](std::size_t row, std::size_t session) {
        return CaptionChanges{{{row, QStringLiteral("caption %1").arg(row), QStringLiteral("译文 %1").arg(row),
                                QStringLiteral("10:00:%1").arg(row % 60, 2, 10, QChar('0')), row % 2 == 0, true}},
                              row + 1, session};
    };
    const std::function<void()> steps[] = {
        [&] { for (std::size_t row = 0; row < 12; ++row) win().apply_caption_changes(caption(row, 7010)); },
        [&] {
            win().clear_live_captions();
            for (std::size_t row = 0; row < 3; ++row) win().apply_caption_changes(caption(row, 7011));
        },
        [&] { add_rows(win(), 0, 5, 7012); },
    };
    for (std::size_t step = 0; step < std::size(steps); ++step) {
        steps[step]();
        settle();
        QQuickItem* list = find("caption_list");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->property("currentIndex").toInt(), -1) << "step " << step;
        EXPECT_EQ(list->property("currentItem").value<QQuickItem*>(), nullptr) << "step " << step;
    }
}

// The header at the smallest window: every chip inside the column, none under another, and the
// status pill's label whole, in both languages. Route languages that do not fit beside the chips
// take a second line rather than pushing the account chip and the status out of sight.
class SmallestHeaderTest : public test::WindowTest {
protected:
    void SetUp() override {
        open(QSize(980, 760), [](const MainWindow& w) {
            w.set_startup_state_loaded(true);
            w.set_signed_in(true);
            w.set_account_name(QStringLiteral("Lin Chen"));
        });
    }
    QRectF in_header(QQuickItem* item) const {
        QQuickItem* header = find("LiveHeader");
        return QRectF(item->mapToItem(header, QPointF(0, 0)), QSizeF(item->width(), item->height()));
    }
};

// The route languages as the program lists them: each named in Chinese, in English and in itself.
std::vector<languages::SpeechLanguage> route_languages() {
    return {{"zh", QStringLiteral("中文"), "Chinese", QStringLiteral("中文")},
            {"en", QStringLiteral("英语"), "English", "English"},
            {"ja", QStringLiteral("日语"), "Japanese", QStringLiteral("日本語")}};
}

TEST_F(SmallestHeaderTest, EveryChipFitsTheColumn) {
    struct Case {
        const char* name;
        bool english;
        bool routes;
        bool running;
        const char* account;
        bool venue = false;
    };
    const Case cases[] = {
        {"route languages, English", true, true, false, "Lin Chen"},
        {"route languages, Chinese", false, true, false, "Lin Chen"},
        {"route languages, English, running", true, true, true, "Lin Chen"},
        {"one pair, English", true, false, false, "Lin Chen"},
        {"one pair, Chinese", false, false, false, "Lin Chen"},
        {"one pair, English, running", true, false, true, "Lin Chen"},
        {"one pair, Chinese, running", false, false, true, "Lin Chen"},
        {"one pair, English, a long account name", true, false, false, "Alexandra Montgomery-Whitfield"},
        {"one pair, Chinese, a long account name, running", false, false, true, "Alexandra Montgomery-Whitfield"},
        // No target language yet: the chip's own prompt is what it must make room for.
        {"venue, English", true, false, false, "Lin Chen", true},
        {"venue, Chinese", false, false, false, "Lin Chen", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win().set_english_ui(c.english);
        win().set_account_name(QString::fromUtf8(c.account));
        win().set_session_active(false);
        vokari::ui::show_session_phase(win(), vokari::ui::SessionPhase::Idle);
        win().set_session_mode(c.venue ? SessionMode::Venue : SessionMode::Meeting);
        if (c.routes) {
            win().set_service_provider(ServiceProvider::Qwen);
            languages::apply_qwen_language_pickers(
                win(), route_languages(), 3,
                {"en", "zh", "zh", "en"});
        } else {
            win().set_service_provider(ServiceProvider::Doubao);
            win().set_slot_languages_active(false);
        }
        if (c.running) {
            win().set_session_active(true);
            vokari::ui::show_session_phase(win(), vokari::ui::SessionPhase::Live);
            win().set_session_elapsed_text(QStringLiteral("03:27"));
        }
        settle();
        ASSERT_TRUE(QQuickTest::qWaitForPolish(win().window(), 20'000));
        QQuickItem* header = find("LiveHeader");
        ASSERT_NE(header, nullptr);
        EXPECT_FALSE(header->property("content_width").toDouble() > header->width()) << "the header scrolls";
        // The pair keeps its captions ("I speak", "They speak"), which say which side is whose.
        EXPECT_FALSE(header->property("compact_languages").toBool()) << "the pair dropped I speak / They speak";
        std::vector<std::pair<std::string, QRectF>> chips;
        for (const char* name : {"service_chip", "account_chip", "status_pill_slot"})
            chips.emplace_back(name, in_header(find(name)));
        chips.emplace_back("languages", in_header(find(c.routes ? "LanguageSidesRow" : "LanguageSwapChip")));
        for (const auto& [name, rect] : chips) {
            EXPECT_GE(rect.left(), 0) << name;
            EXPECT_LE(rect.right(), header->width()) << name << " ends at " << rect.right();
            EXPECT_LE(rect.bottom(), header->height()) << name;
            for (const auto& [other, other_rect] : chips)
                if (other != name) EXPECT_FALSE(rect.intersects(other_rect)) << name << " over " << other;
        }
        // Every text is whole and inside its own element: the status never elides, a language
        // never; only a long account name may.
        std::vector<QQuickItem*> texts;
        const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            if (!item->isVisible()) return;
            if (item->inherits("QQuickText") && !item->property("text").toString().isEmpty()) texts.push_back(item);
            for (QQuickItem* child : item->childItems()) collect(child);
        };
        collect(header);
        ASSERT_GE(texts.size(), 4u);
        for (QQuickItem* text : texts) {
            const std::string what = text->objectName().toStdString() + ": " + text->property("text").toString().toStdString();
            if (text->objectName() != QLatin1String("account_chip_label"))
                EXPECT_LE(text->implicitWidth(), text->width() + 0.5) << what;
            EXPECT_GE(text->x(), -0.5) << what;
            EXPECT_LE(text->x() + text->width(), text->parentItem()->width() + 0.5) << what << " overflows its element";
        }
        QQuickItem* account = find("account_chip_label");
        EXPECT_GT(account->width(), 30) << "the account chip is gone";
    }
}

// With the pair on a second line of its own for room, the language picker still drops below the
// chip that opened it.
// The route chips name each language in the interface language, as the pair's chips do, and
// follow a switch of it; the picker's list keeps each language's own name.
TEST_F(SmallestHeaderTest, TheRouteChipsNameLanguagesInTheInterfaceLanguage) {
    win().set_service_provider(ServiceProvider::Qwen);
    languages::apply_qwen_language_pickers(win(), route_languages(), 3, {"zh", "en", "ja", "zh"});
    const struct {
        bool english;
        QStringList names;
    } cases[] = {{true, {"Chinese", "English", "Japanese", "Chinese"}},
                 {false, {QStringLiteral("中文"), QStringLiteral("英语"), QStringLiteral("日语"), QStringLiteral("中文")}},
                 {true, {"Chinese", "English", "Japanese", "Chinese"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english ? "English" : "Chinese");
        win().set_english_ui(c.english);
        settle();
        QQuickItem* row = find("LanguageSidesRow");
        ASSERT_NE(row, nullptr);
        QStringList shown(4);
        const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            if (item->objectName() == QLatin1String("LanguageSideChip")) {
                const int side = item->property("side").toInt();
                QQuickItem* button = find_in(item, QStringLiteral("side_button"));
                if (side >= 0 && side < 4 && button) shown[side] = button->property("value").toString();
            }
            for (QQuickItem* child : item->childItems()) collect(child);
        };
        collect(row);
        EXPECT_EQ(shown, c.names);
    }
    EXPECT_EQ(win().state_holder("slot_input_language_rows")->property("slot_input_language_rows").toStringList(),
              (QStringList{QStringLiteral("中文"), "English", QStringLiteral("日本語")}));
}

TEST_F(SmallestHeaderTest, TheLanguagePickerStandsUnderItsChip) {
    win().set_english_ui(true);
    settle();
    ASSERT_TRUE(QQuickTest::qWaitForPolish(win().window(), 20'000));
    ASSERT_TRUE(find("LiveHeader")->property("pair_on_second_line").toBool());
    for (const char* chip : {"self_language_button", "other_language_button"}) {
        SCOPED_TRACE(chip);
        click(chip);
        QQuickItem* panel = find("language_picker_panel");
        ASSERT_NE(panel, nullptr);
        const QRectF at(panel->mapToScene(QPointF(0, 0)), QSizeF(panel->width(), panel->height()));
        QQuickItem* button = find(chip);
        const QRectF from(button->mapToScene(QPointF(0, 0)), QSizeF(button->width(), button->height()));
        EXPECT_NEAR(at.left(), from.left(), 24) << "panel at x " << at.left() << ", chip at " << from.left();
        EXPECT_GE(at.top(), from.bottom() - 1);
        EXPECT_LE(at.top(), from.bottom() + 24);
        QTest::keyClick(win().window(), Qt::Key_Escape);
        settle();
    }
}

}  // namespace
}  // namespace vokari::ui

