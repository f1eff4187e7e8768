// The history page on the real window, fed by the history handlers from a folder of generated
// archive files: an empty folder, one session, 1,000 sessions over five days, and a broken file.
#include "handler_fixture.hpp"
#include "window_test.hpp"

#include <QQuickItem>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "vokari/archive/history.hpp"
#include "vokari/ui/history_controller.hpp"
#include "vokari/ui/window_states.hpp"

namespace {

using namespace handler_test;

constexpr std::int64_t kSecondsPerDay = 86'400;

// One closed meeting that started `ago` seconds before now, with two captions.
archive::Session generated_session(int n, std::int64_t ago) {
    archive::Session s;
    s.mode = vokari::archive::RecordMode{api::SessionMode::Meeting};
    s.source_code = "zh";
    s.target_code = "en";
    s.provider = "Doubao AST 2.0";
    s.direction = "中文 ⇄ English";
    s.started_at = archive::Timestamp::now();
    s.started_at.unix_seconds -= ago;
    s.ended_at = s.started_at;
    s.ended_at->unix_seconds += 300;
    s.id = archive::make_session_id(s.started_at);
    s.captions.push_back({true, "meeting " + std::to_string(n) + " opening", "译文 " + std::to_string(n), 0});
    s.captions.push_back({false, "reply <b>" + std::to_string(n) + "</b>", "", 4000});
    return s;
}

class ArchivePageOnWindow : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        folder = temp_folder("archive-page");
        std::filesystem::create_directories(folder / "sessions");
        // Unreadable: the history skips it, the page never sees it.
        std::ofstream(folder / "sessions" / "broken.json") << "{\"mode\": \"meeting\", ";
        w().window()->resize(1280, 880);
        w().window()->show();
        w().set_startup_state_loaded(true);
        w().set_signed_in(true);
        w().history_controller().set_loading(false);
        w().history_controller().set_search_text(QString());
        w().history_controller().close_session();
        w().set_session_mode(ui::SessionMode::Archive);
    }
    void TearDown() override {
        w().set_session_mode(ui::SessionMode::Meeting);
        w().write_for_test("delete_record_dialog_open", false);
        settle();
        std::filesystem::remove_all(folder);
    }

    // Writes `count` sessions spread over `days` days, then loads the folder as start-up does.
    void load(int count, int days) {
        // A day's sessions lie a minute apart, closer when the run is just after midnight, so
        // that they stay within their calendar day.
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        const std::int64_t since_midnight = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
        const std::int64_t per_day = std::max(1, (count + days - 1) / days);
        const std::int64_t step = std::min<std::int64_t>(60, since_midnight / per_day);
        for (int i = 0; i < count; ++i) {
            const std::int64_t ago = (i % days) * kSecondsPerDay + step * (i / days);
            const auto s = generated_session(i, ago);
            std::ofstream(folder / "sessions" / (s.id + ".json")) << s.to_json();
        }
        // As start-up reads it: the captions stay in the files until a record is opened.
        auto loaded = archive::ArchiveHistory::load(folder / "sessions", {}, archive::CaptionLoad::InFile);
        ASSERT_TRUE(loaded);
        ctx->history = archive::make_shared_history(std::move(loaded).value());
        downloads_dir = folder / "Downloads";
        register_handlers();
    }
    void register_handlers() {
        auto ports = history_ports();
        ports.open_folder = [this](const std::filesystem::path& shown) {
            const std::lock_guard lock(opened_mutex);
            opened.push_back(shown);
            return folder_opens.load();
        };
        ports.success_shown_for = success_shown_for;
        actions::register_history_handlers(w(), std::move(ports));
        settle();
    }

    static QQuickItem* find_in(QQuickItem* item, const QString& name) {
        if (item->objectName() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = find_in(child, name)) return found;
        return nullptr;
    }
    static QQuickItem* find(const char* name) { return find_in(w().window()->contentItem(), QString::fromLatin1(name)); }
    static int count_in(QQuickItem* item, const QString& name) {
        int n = item->objectName() == name && item->isVisible() ? 1 : 0;
        for (QQuickItem* child : item->childItems()) n += count_in(child, name);
        return n;
    }
    static void settle() {
        w().settle_reactions();
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(10);
        }
    }
    static bool wait_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            settle();
        }
        return true;
    }
    static void click(QQuickItem* item) {
        ui::test::click_laid_out(w().window(), item);
        settle();
    }
    static std::vector<ui::SessionListRow> list_rows() { return w().history_controller().shown_sessions(); }
    // Types into the search field as a user does: the field reports the edit with its new text.
    static void type_search(const QString& text) {
        QQuickItem* field = find("archive_search_field");
        ASSERT_NE(field, nullptr);
        QMetaObject::invokeMethod(field, "take_edit", Q_ARG(QVariant, QVariant(text)));
    }

    std::size_t opened_count() {
        const std::lock_guard lock(opened_mutex);
        return opened.size();
    }

    std::filesystem::path folder;
    // The folders the page asked the desktop to show, from the opener's worker thread.
    std::mutex opened_mutex;
    std::vector<std::filesystem::path> opened;
    std::atomic<bool> folder_opens{true};
    std::chrono::milliseconds success_shown_for{1800};
};

TEST_F(ArchivePageOnWindow, AnEmptyFolderWithABrokenFileShowsTheEmptyState) {
    load(0, 1);
    EXPECT_NE(find("HistoryEmptyState"), nullptr);
    EXPECT_EQ(find("ArchivePage"), nullptr);
}

TEST_F(ArchivePageOnWindow, OneSessionOpensExportsTwiceAndDeletesOnlyThroughTheDialog) {
    load(1, 1);
    ASSERT_NE(find("ArchivePage"), nullptr);
    QQuickItem* item = find("ArchiveSessionItem");
    ASSERT_NE(item, nullptr);
    EXPECT_DOUBLE_EQ(item->height(), 95) << "the first session of its day carries the day caption";
    EXPECT_DOUBLE_EQ(item->width(), 283);
    EXPECT_EQ(find("day_caption")->property("text").toString(), QStringLiteral("今天"));
    EXPECT_NE(find("ArchiveSelectHint"), nullptr);

    click(find("touch_area"));
    ASSERT_NE(find("ArchiveRecordView"), nullptr);
    EXPECT_EQ(find("ArchiveSelectHint"), nullptr);
    EXPECT_EQ(find("record_title")->property("text").toString(), QStringLiteral("meeting 0 opening"));
    EXPECT_EQ(count_in(find("ArchiveCaptionList"), QStringLiteral("ArchiveCaptionEntry")), 2);
    // Caption text from outside stays text: the markup shows as typed.
    std::vector<int> formats;
    std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
        if (item->inherits("QQuickText") && item->property("text").toString() == QStringLiteral("reply <b>0</b>"))
            formats.push_back(item->property("textFormat").toInt());
        for (QQuickItem* child : item->childItems()) visit(child);
    };
    visit(find("ArchiveCaptionList"));
    EXPECT_EQ(formats, std::vector<int>{0}) << "shown once, as plain text";

    const std::string id = text(w().history_controller().open_session_id());
    click(find("export_button"));
    const auto first = folder / "Downloads" / ("Vokari-" + id + ".srt");
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_EQ(text(w().history_controller().status_text()), "已导出到 " + first.string());
    EXPECT_TRUE(wait_until([&] { return w().history_controller().status_text().isEmpty(); })) << "a success clears itself";
    click(find("export_button"));
    EXPECT_EQ(text(w().history_controller().status_text()), "已导出到 " + first.string()) << "the same file, written again";

    click(find("delete_button"));
    EXPECT_TRUE(w().state_holder("delete_record_dialog_open")->property("delete_record_dialog_open").toBool());
    EXPECT_TRUE(std::filesystem::exists(folder / "sessions" / (id + ".json"))) << "nothing deleted before the confirmation";
    // The dialog's confirmation.
    w().history_controller().delete_session(QString::fromStdString(id));
    settle();
    EXPECT_EQ(text(w().history_controller().status_text()), "已删除这条记录");
    EXPECT_FALSE(std::filesystem::exists(folder / "sessions" / (id + ".json")));
    EXPECT_NE(find("HistoryEmptyState"), nullptr) << "the history is empty now";
}

// The captions of a listed record are read when it opens: a file removed since the list was
// read leaves an empty record that says why.
TEST_F(ArchivePageOnWindow, ARecordWhoseFileWentSinceTheListSaysSoWhenOpened) {
    load(1, 1);
    for (const auto& entry : std::filesystem::directory_iterator(folder / "sessions")) {
        if (entry.path().extension() == ".json" && entry.path().filename() != "broken.json") std::filesystem::remove(entry.path());
    }
    click(find("touch_area"));
    ASSERT_NE(find("ArchiveRecordView"), nullptr);
    EXPECT_TRUE(wait_until([&] { return text(w().history_controller().status_text()) == "会话不存在"; }));
    EXPECT_EQ(count_in(find("ArchiveCaptionList"), QStringLiteral("ArchiveCaptionEntry")), 0);
}

// The record view says where an export went and offers its folder for as long as the success
// text shows, and no longer: the text and the offer go together.
TEST_F(ArchivePageOnWindow, AnExportSaysWhereItsFileIsAndOffersItsFolderWhileItsTextShows) {
    success_shown_for = std::chrono::hours(1);  // the offer is used long before the text would go
    load(2, 1);
    click(find("touch_area"));
    ASSERT_NE(find("ArchiveRecordView"), nullptr);
    EXPECT_FALSE(find("open_folder_button")->isVisible()) << "nothing exported yet";
    const std::string id = text(w().history_controller().open_session_id());
    click(find("export_button"));
    const auto file = folder / "Downloads" / ("Vokari-" + id + ".srt");
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(text(w().history_controller().status_text()), "已导出到 " + file.string());
    // The record view says where the file went, in either language.
    const struct {
        bool english;
        std::string line;
        const char* button;
    } languages[] = {
        {false, "已导出到 " + file.string(), "打开文件夹"},
        {true, "Exported to " + file.string(), "Open folder"},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.english);
        w().set_english_ui(l.english);
        settle();
        EXPECT_TRUE(find("exported_file_line")->isVisible());
        EXPECT_EQ(find("exported_file_line")->property("text").toString().toStdString(), l.line);
        EXPECT_EQ(find("open_folder_button")->property("text").toString(), QString::fromUtf8(l.button));
    }

    click(find("open_folder_button"));
    ASSERT_TRUE(wait_until([&] { return opened_count() == 1; }));
    EXPECT_EQ(opened[0], folder / "Downloads");
    // A desktop without a file manager: the page says so and where the folder is; that text
    // takes the export's place, and its offer with it.
    folder_opens = false;
    click(find("open_folder_button"));
    ASSERT_TRUE(wait_until([&] { return text(w().history_controller().status_text()).starts_with("The folder"); }));
    EXPECT_EQ(text(w().history_controller().status_text()), "The folder could not be opened: " + (folder / "Downloads").string());
    settle();
    EXPECT_FALSE(find("open_folder_button")->isVisible());
    EXPECT_FALSE(find("exported_file_line")->isVisible());

    // Another session has its own record: no offer for the file of the first.
    click(find("touch_area"));
    w().history_controller().open_session(QString::fromStdString(text(w().history_controller().open_session_id())));
    settle();
    EXPECT_FALSE(find("open_folder_button")->isVisible());
    click(find("export_button"));
    EXPECT_TRUE(find("open_folder_button")->isVisible());

    // At its usual moment the success text clears itself, and the line and the offer go with it.
    success_shown_for = std::chrono::milliseconds(1800);
    register_handlers();
    click(find("export_button"));
    EXPECT_TRUE(wait_until([&] { return w().history_controller().status_text().isEmpty(); }));
    EXPECT_FALSE(find("open_folder_button")->isVisible());
    EXPECT_FALSE(find("exported_file_line")->isVisible());
    EXPECT_TRUE(text(w().history_controller().exported_file()).empty());

    click(find("export_button"));
    w().history_controller().delete_session(w().history_controller().open_session_id());
    settle();
    EXPECT_TRUE(text(w().history_controller().exported_file()).empty()) << "a deleted record takes its offer with it";
    w().set_english_ui(false);
}

// An export asked for while the opened record's rows are still being read keeps its line and its
// offer when the rows come: the rows clear only a note of their own.
TEST_F(ArchivePageOnWindow, AnExportBeforeTheRowsCameKeepsItsLineWhenTheyCome) {
    success_shown_for = std::chrono::hours(1);
    load(1, 1);
    ASSERT_EQ(list_rows().size(), 1u);
    const QString id = list_rows()[0].id;
    w().history_controller().open_session(id);
    w().history_controller().export_session(id);
    ASSERT_TRUE(wait_until([&] {
        QQuickItem* list = find("ArchiveCaptionList");
        return list != nullptr && count_in(list, QStringLiteral("ArchiveCaptionEntry")) == 2;
    }));
    const auto file = folder / "Downloads" / ("Vokari-" + text(id) + ".srt");
    EXPECT_EQ(text(w().history_controller().status_text()), "已导出到 " + file.string());
    EXPECT_EQ(text(w().history_controller().exported_file()), file.string());
    EXPECT_TRUE(find("open_folder_button")->isVisible());
}

TEST_F(ArchivePageOnWindow, AThousandSessionsGroupByDayAndSearchWithoutTheUiThreadWaiting) {
    load(1000, 5);
    ASSERT_EQ(list_rows().size(), 1000u);
    int days = 0;
    for (const auto& r : list_rows()) days += r.first_of_day ? 1 : 0;
    EXPECT_EQ(days, 5);
    QQuickItem* list = find("session_list");
    ASSERT_NE(list, nullptr);
    EXPECT_LT(count_in(list, QStringLiteral("ArchiveSessionItem")), 40) << "only the rows in view exist";
    EXPECT_TRUE(find("ArchivePage")->property("list_overflows").toBool());

    // A worker holds the history: a keystroke must not wait for it, and the search runs once the
    // history is free, with the text typed by then.
    std::atomic<bool> locked = false;
    std::atomic<bool> release = false;
    std::thread holder([&] {
        auto guard = archive::lock_history(*ctx->history);
        locked = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!locked) std::this_thread::yield();
    type_search(QStringLiteral("m"));
    type_search(QStringLiteral("me"));
    type_search(QStringLiteral("meeting 1"));
    EXPECT_EQ(list_rows().size(), 1000u) << "the list is not rebuilt inside the keystroke";
    release = true;
    holder.join();
    EXPECT_TRUE(wait_until([&] { return list_rows().size() < 1000u; }));

    // With the history free every edit's rows come from the worker as soon as it is done.
    type_search(QStringLiteral("m"));
    EXPECT_TRUE(wait_until([&] { return list_rows().size() == 1000u; }));
    type_search(QStringLiteral("meeting 12 "));
    EXPECT_EQ(text(w().history_controller().search_text()), "meeting 12 ");
    // The archive trims the text: "meeting 12" matches sessions 12 and 120 to 129.
    EXPECT_TRUE(wait_until([&] { return list_rows().size() == 11u; }));
    std::set<QString> titles;
    for (const auto& r : list_rows()) titles.insert(r.title);
    EXPECT_EQ(list_rows().size(), 11u);
    EXPECT_TRUE(titles.count(QStringLiteral("meeting 12 opening")));
    EXPECT_FALSE(titles.count(QStringLiteral("meeting 13 opening")));

    type_search(QStringLiteral("no such words"));
    ASSERT_TRUE(wait_until([&] { return list_rows().empty(); }));
    QQuickItem* panel = find("ArchiveNoMatchPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(find("no_match_message")->property("text").toString(), QStringLiteral("没有与“no such words”匹配的记录"));
    click(find("clear_search_button"));
    EXPECT_EQ(text(w().history_controller().search_text()), "");
    EXPECT_TRUE(wait_until([&] { return list_rows().size() == 1000u && find("ArchiveNoMatchPanel") == nullptr; }));
}

// A session the history gained without a refresh of the lists (a run that closed its record on
// its own) is in both lists after the next search: the page's for the text and the short list of
// the newest, which stays unfiltered.
TEST_F(ArchivePageOnWindow, ASearchRefreshesTheRecentListAsWell) {
    load(6, 1);
    ASSERT_EQ(w().history_controller().shown_recent_sessions().size(), 5u);
    archive::Session added = generated_session(99, 0);
    added.started_at.unix_seconds += 1;  // the newest
    added.id = archive::make_session_id(added.started_at);
    added.mode = vokari::archive::RecordMode{api::SessionMode::Venue};
    {
        auto guard = archive::lock_history(*ctx->history);
        guard->sessions.insert(guard->sessions.begin(), added);
    }
    const auto ids = [](const std::vector<ui::SessionListRow>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(text(r.id));
        return out;
    };
    for (const char* query : {"meeting 99", "meeting 3", ""}) {
        SCOPED_TRACE(query);
        type_search(QString::fromUtf8(query));
        const bool finds_it = std::string_view(query) != "meeting 3";
        const auto found = [&] {
            const auto listed = ids(list_rows());
            return std::count(listed.begin(), listed.end(), added.id) == (finds_it ? 1 : 0) &&
                   (std::string_view(query) != "" || listed.size() == 7u);
        };
        EXPECT_TRUE(wait_until(found)) << "the search's rows come from a worker";
        const auto recent = ids(w().history_controller().shown_recent_sessions());
        ASSERT_EQ(recent.size(), 5u) << "the short list does not follow the search";
        EXPECT_EQ(recent.front(), added.id);
        const auto listed = ids(list_rows());
        EXPECT_EQ(std::count(listed.begin(), listed.end(), added.id), finds_it ? 1 : 0);
    }
    EXPECT_EQ(list_rows().size(), 7u);
    EXPECT_EQ(text(list_rows().front().title), "会场口译 · meeting 99 opening");
}

// While start-up still reads the history, the page shows its frame (the search field over an
// empty list, the hint on the right) and claims neither that there is nothing nor that nothing
// matched; once read and empty, it says so.
TEST_F(ArchivePageOnWindow, AHistoryStillBeingReadShowsTheFrameAndNoEmptyState) {
    w().history_controller().set_loading(true);
    load(0, 1);
    EXPECT_EQ(find("HistoryEmptyState"), nullptr);
    ASSERT_NE(find("ArchivePage"), nullptr);
    EXPECT_NE(find("archive_search_field"), nullptr);
    EXPECT_NE(find("ArchiveSelectHint"), nullptr);
    EXPECT_EQ(find("ArchiveNoMatchPanel"), nullptr);
    w().history_controller().set_loading(false);
    settle();
    EXPECT_NE(find("HistoryEmptyState"), nullptr);
    EXPECT_EQ(find("ArchivePage"), nullptr);
}

}  // namespace
