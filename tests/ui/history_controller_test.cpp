// The history page's controller without a window: it alone writes the search text, the
// application hears each search after the text is written, and each action asks for itself.
#include "vokari/ui/history_controller.hpp"

#include "../ui-support/model_changes.hpp"
#include "archive_caption_model.hpp"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace vokari::ui {
namespace {

struct SearchStep {
    const char* name;
    QString start;
    bool clear;
    QString typed;
    QString shown;
    int text_changes;
};

// A search rebuilds the lists whether or not the text changed; only a change is announced.
TEST(HistoryControllerTest, SearchWritesTheTextThenAsksForTheLists) {
    const std::vector<SearchStep> steps = {
        {"first letters", "", false, "top", "top", 1},
        {"a keystroke that changes nothing", "topic", false, "topic", "topic", 0},
        {"text deleted to nothing", "t", false, "", "", 1},
        {"clear", "roadmap 2027", true, "", "", 1},
        {"clear with nothing typed", "", true, "", "", 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        HistoryController controller;
        controller.set_search_text(step.start);
        QSignalSpy changes(&controller, &HistoryController::search_text_changed);
        std::vector<QString> seen_at_request;
        QObject::connect(&controller, &HistoryController::search_requested, [&](const QString& text) {
            EXPECT_EQ(text, step.shown);
            seen_at_request.push_back(controller.search_text());
        });

        if (step.clear)
            controller.clear_search();
        else
            controller.search(step.typed);

        EXPECT_EQ(controller.search_text(), step.shown);
        EXPECT_EQ(changes.count(), step.text_changes);
        EXPECT_EQ(seen_at_request, std::vector<QString>{step.shown});
    }
}

// A text shown with the lists that come with it asks for nothing.
TEST(HistoryControllerTest, AShownTextAsksForNoLists) {
    HistoryController controller;
    QSignalSpy changes(&controller, &HistoryController::search_text_changed);
    QSignalSpy requests(&controller, &HistoryController::search_requested);
    controller.set_search_text(QStringLiteral("meeting 12 "));
    controller.set_search_text(QStringLiteral("meeting 12 "));
    EXPECT_EQ(controller.search_text(), "meeting 12 ");
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(requests.count(), 0);
}

// The export's file is the application's to set; the record view hears each change once.
TEST(HistoryControllerTest, TheExportedFileIsToldOncePerChange) {
    HistoryController controller;
    QSignalSpy changes(&controller, &HistoryController::exported_file_changed);
    controller.set_exported_file(QStringLiteral("/home/u/Downloads/a.srt"));
    controller.set_exported_file(QStringLiteral("/home/u/Downloads/a.srt"));
    EXPECT_EQ(controller.exported_file(), "/home/u/Downloads/a.srt");
    controller.set_exported_file(QString());
    EXPECT_EQ(controller.exported_file(), "");
    EXPECT_EQ(changes.count(), 2);
}

// Each action asks once, with the session it names, and asks nothing else.
TEST(HistoryControllerTest, EachActionAsksForItselfOnly) {
    using Signal = void (HistoryController::*)(const QString&);
    using Bare = void (HistoryController::*)();
    struct Case {
        const char* name;
        std::function<void(HistoryController&)> act;
        Signal asked;  // none: a request that names no session
        QString id;
        Bare bare = nullptr;
    };
    const std::vector<Case> cases = {
        {"open", [](HistoryController& c) { c.open_session(QStringLiteral("s-7")); }, &HistoryController::open_requested, "s-7"},
        {"export", [](HistoryController& c) { c.export_session(QStringLiteral("s-8")); }, &HistoryController::export_requested, "s-8"},
        {"delete", [](HistoryController& c) { c.delete_session(QStringLiteral("s-9")); }, &HistoryController::delete_requested, "s-9"},
        {"search", [](HistoryController& c) { c.search(QStringLiteral("q")); }, &HistoryController::search_requested, "q"},
        {"folder", [](HistoryController& c) { c.open_exported_folder(); }, nullptr, "", &HistoryController::open_folder_requested},
        {"the session's end", [](HistoryController& c) { c.finish_open_session(); }, nullptr, "",
         &HistoryController::open_session_finish_requested},
    };
    const std::vector<Bare> bare = {&HistoryController::open_folder_requested, &HistoryController::open_session_finish_requested};
    const std::vector<Signal> all = {&HistoryController::open_requested, &HistoryController::export_requested,
                                     &HistoryController::delete_requested, &HistoryController::search_requested};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryController controller;
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (Signal s : all) spies.push_back(std::make_unique<QSignalSpy>(&controller, s));
        std::vector<std::unique_ptr<QSignalSpy>> bare_spies;
        for (Bare s : bare) bare_spies.push_back(std::make_unique<QSignalSpy>(&controller, s));
        c.act(controller);
        for (std::size_t i = 0; i < all.size(); ++i) {
            const bool mine = all[i] == c.asked;
            ASSERT_EQ(spies[i]->count(), mine ? 1 : 0) << i;
            if (mine) EXPECT_EQ(spies[i]->at(0).at(0).toString(), c.id);
        }
        for (std::size_t i = 0; i < bare.size(); ++i) EXPECT_EQ(bare_spies[i]->count(), bare[i] == c.bare ? 1 : 0) << i;
        EXPECT_EQ(controller.search_text(), c.asked == &HistoryController::search_requested ? c.id : QString());
    }
}

// The record view's session and captions are the application's to write: each change is
// announced once, a repeat of what shows is not, and a closed record keeps no session open while
// the record's rows go with it.
TEST(HistoryControllerTest, TheRecordViewChangesOnlyWhenWhatItShowsDoes) {
    HistoryController controller;
    QAbstractItemModel* captions = controller.open_captions();
    ASSERT_NE(captions, nullptr) << "a list, never an unset value, for the view";
    QAbstractItemModelTester tester(captions, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy opened(&controller, &HistoryController::open_session_changed);
    QSignalSpy inserted(captions, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(captions, &QAbstractItemModel::rowsRemoved);
    QSignalSpy actions(&controller, &HistoryController::open_requested);
    EXPECT_EQ(captions->rowCount(), 0);

    controller.show_session(QStringLiteral("s-1"), QStringLiteral("周会"), QStringLiteral("今天 10:00"), true);
    controller.show_session(QStringLiteral("s-1"), QStringLiteral("周会"), QStringLiteral("今天 10:00"), true);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(controller.open_session_id(), QStringLiteral("s-1"));
    EXPECT_TRUE(controller.open_pair_en_zh());

    const ArchiveCaptionRow row{QStringLiteral("hello"), QStringLiteral("en"), QStringLiteral("zh"),
                                QStringLiteral("10:00:01"), QStringLiteral("你好"), true, false};
    controller.show_captions({row});
    controller.show_captions({row});
    ASSERT_EQ(inserted.count(), 1);
    ASSERT_EQ(captions->rowCount(), 1);
    const QHash<int, QByteArray> names = captions->roleNames();
    const auto field = [&](const QByteArray& name) { return captions->index(0, 0).data(names.key(name)); };
    EXPECT_EQ(field("translation").toString(), QStringLiteral("你好"));
    EXPECT_TRUE(field("mine").toBool());
    EXPECT_EQ(field("source_language").toString(), QStringLiteral("en"));
    EXPECT_EQ(field("time").toString(), QStringLiteral("10:00:01"));
    EXPECT_FALSE(field("venue").toBool());

    controller.close_session();
    controller.clear_captions();
    controller.clear_captions();
    EXPECT_TRUE(controller.open_session_id().isEmpty());
    EXPECT_EQ(opened.count(), 2);
    EXPECT_EQ(inserted.count() + removed.count(), 1) << "the closed record's rows went once, with it";
    EXPECT_EQ(captions->rowCount(), 0);
    EXPECT_TRUE(controller.shown_captions().empty());
    EXPECT_EQ(actions.count(), 0) << "writing what shows asks the application for nothing";
}

// The open record's captions change in place: a caption that gets its translation is told as
// changed, captions that come or go at the end as inserted or removed, and only another record
// starts the list over.
TEST(HistoryControllerTest, TheOpenRecordsCaptionsChangeInPlace) {
    const auto caption = [](const char* original, const char* translation = "") {
        return ArchiveCaptionRow{QString::fromUtf8(original), QString(), QString(), QStringLiteral("10:00:00"),
                                 QString::fromUtf8(translation), false, false};
    };
    const auto rows = [&](std::initializer_list<const char*> originals) {
        std::vector<ArchiveCaptionRow> out;
        for (const char* o : originals) out.push_back(caption(o));
        return out;
    };
    struct Step {
        const char* name;
        QString session;  // the record shown
        std::vector<ArchiveCaptionRow> rows;
        int inserted;  // rows told as inserted
        int removed;   // rows told as removed
        int changed;   // rows told as changed
        int resets;
    };
    std::vector<ArchiveCaptionRow> translated = rows({"a", "b", "c"});
    translated[1] = caption("b", "乙");
    std::vector<ArchiveCaptionRow> two_changed = rows({"a", "b", "c", "d"});
    two_changed[1] = caption("b", "乙");
    two_changed[2] = caption("c", "丙");
    const std::vector<Step> steps = {
        {"a record's first rows", "s-1", rows({"a", "b", "c"}), 3, 0, 0, 0},
        {"the same rows again", "s-1", rows({"a", "b", "c"}), 0, 0, 0, 0},
        {"one caption translated", "s-1", translated, 0, 0, 1, 0},
        {"captions at the end", "s-1", rows({"a", "b", "c", "d", "e"}), 2, 0, 1, 0},
        {"a run of changed captions and fewer", "s-1", two_changed, 0, 1, 2, 0},
        {"every caption gone", "s-1", {}, 0, 4, 0, 0},
        {"the rows come back", "s-1", rows({"a"}), 1, 0, 0, 0},
        {"another record", "s-2", rows({"x", "y"}), 2, 0, 0, 1},
        {"another record before its rows", "s-3", {}, 0, 0, 0, 1},
    };
    HistoryController controller;
    QAbstractItemModel* model = controller.open_captions();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const ModelChanges told(model);
        controller.show_session(step.session, QStringLiteral("t"), QStringLiteral("10:00"), false);
        controller.show_captions(step.rows);
        EXPECT_EQ(controller.shown_captions(), step.rows);
        EXPECT_EQ(told.inserted_rows(), step.inserted);
        EXPECT_EQ(told.removed_rows(), step.removed);
        EXPECT_EQ(told.changed_rows(), step.changed);
        EXPECT_LE(told.changed.count(), 1) << "a run of changed rows is told at once";
        EXPECT_EQ(told.resets(), step.resets);
    }
}

// A line that names a cause goes with the cause; any other line stays, whatever its words.
TEST(HistoryControllerTest, TheStatusLineGoesOnlyWithItsOwnCause) {
    using Kind = HistoryController::StatusKind;
    const struct {
        const char* name;
        QString shown;
        Kind kind;
        QString after;
    } cases[] = {
        {"its cause gone", QStringLiteral("会话记录不可用：磁盘已满"), Kind::RecordsUnavailable, QString()},
        {"another action's result", QStringLiteral("已删除这条记录"), Kind::Other, QStringLiteral("已删除这条记录")},
        {"another line in the same words", QStringLiteral("会话记录不可用：磁盘已满"), Kind::Other,
         QStringLiteral("会话记录不可用：磁盘已满")},
        {"nothing shown", QString(), Kind::Other, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryController controller;
        controller.show_status(c.shown, c.kind);
        controller.clear_status_of(Kind::RecordsUnavailable);
        EXPECT_EQ(controller.status_text(), c.after);
    }
    // a later line of another kind is not taken by the earlier cause
    HistoryController controller;
    controller.show_status(QStringLiteral("会话记录不可用：磁盘已满"), Kind::RecordsUnavailable);
    controller.show_status(QStringLiteral("已删除这条记录"));
    controller.clear_status_of(Kind::RecordsUnavailable);
    EXPECT_EQ(controller.status_text(), QStringLiteral("已删除这条记录"));
}

// The session lists are the controller's models: the application's next rows change them in place,
// so a search or a deletion tells the views only the rows that go or come, and an equal list
// tells them nothing.
TEST(HistoryControllerTest, TheSessionListsFollowTheNextRowsInPlace) {
    const auto row = [](const char* id, bool first) {
        return SessionListRow{QStringLiteral("今天"), QString::fromLatin1(id), QString(), QStringLiteral("周会"), first};
    };
    HistoryController controller;
    auto* model = qobject_cast<QAbstractItemModel*>(qvariant_cast<QObject*>(controller.property("sessions")));
    ASSERT_NE(model, nullptr);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);

    controller.show_sessions({row("a", true), row("b", false), row("c", false)});
    controller.show_sessions({row("a", true), row("c", false), row("d", false)});
    controller.show_sessions({row("a", true), row("c", false), row("d", false)});
    EXPECT_EQ(inserted.count(), 2) << "the first three, then d";
    EXPECT_EQ(removed.count(), 1) << "b alone";
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(controller.shown_sessions(), (std::vector<SessionListRow>{row("a", true), row("c", false), row("d", false)}));
    EXPECT_TRUE(controller.shown_recent_sessions().empty()) << "the sidebar's list is its own";
}

// The usage records follow each new list in place by their ids: a record kept keeps its row, one
// whose texts changed is told as changed, and every refresh shows each card collapsed again by
// putting back the expanded flag of the rows that had it, not by starting the list over. The
// roles carry the four texts of each record and its flag.
TEST(HistoryControllerTest, UsageRecordsFollowEachListInPlaceByTheirIds) {
    const auto record = [](int n, const QString& total = {}) {
        return UsageRow{QStringLiteral("s%1/speak/qwen").arg(n), total.isEmpty() ? QString("%1 Token").arg(n) : total,
                        QStringLiteral("输入: 1 · 输出: 2"), QStringLiteral("2026-12-19 07:00 · 我说"),
                        QStringLiteral("千问 · 1.00 分钟")};
    };
    HistoryController controller;
    auto* model = qobject_cast<QAbstractItemModel*>(qvariant_cast<QObject*>(controller.property("usage")));
    ASSERT_NE(model, nullptr);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QHash<int, QByteArray> roles = model->roleNames();
    const auto field = [&](int row, const QByteArray& name) { return model->data(model->index(row, 0), roles.key(name)); };
    const auto expand = [&](int row) { QMetaObject::invokeMethod(model, "toggle_expanded", Q_ARG(int, row)); };
    QSignalSpy counted(model, SIGNAL(count_changed()));

    const struct {
        const char* name;
        std::vector<UsageRow> rows;
        std::vector<int> expanded_before;  // rows the user opened before the refresh
        int inserted;
        int removed;
        int changed;
    } steps[] = {
        {"the first records", {record(1), record(2)}, {}, 2, 0, 0},
        {"the same records", {record(1), record(2)}, {}, 0, 0, 0},
        {"the same records, one card open", {record(1), record(2)}, {1}, 0, 0, 1},
        {"a newer record comes first, both cards open", {record(3), record(1), record(2)}, {0, 1}, 1, 0, 2},
        {"a record's total grows, another goes", {record(3), record(1, QStringLiteral("9 Token"))}, {}, 0, 1, 1},
        {"none left", {}, {}, 0, 2, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        for (int row : step.expanded_before) expand(row);
        for (int row : step.expanded_before) ASSERT_TRUE(field(row, "expanded").toBool());
        const ModelChanges told(model);
        controller.show_usage(step.rows);
        EXPECT_EQ(controller.shown_usage(), step.rows);
        EXPECT_EQ(told.inserted_rows(), step.inserted);
        EXPECT_EQ(told.removed_rows(), step.removed);
        EXPECT_EQ(told.changed_rows(), step.changed);
        EXPECT_EQ(told.resets(), 0);
        for (int row = 0; row < model->rowCount(); ++row) EXPECT_FALSE(field(row, "expanded").toBool()) << row;
        if (step.rows.size() >= 2) {
            EXPECT_EQ(field(1, "detail_text").toString(), QStringLiteral("输入: 1 · 输出: 2"));
            EXPECT_EQ(field(1, "time_text").toString(), QStringLiteral("2026-12-19 07:00 · 我说"));
            EXPECT_EQ(field(0, "summary_text").toString(), QStringLiteral("千问 · 1.00 分钟"));
            EXPECT_EQ(field(1, "total_text").toString(), step.rows[1].total_text);
        }
    }
    EXPECT_EQ(counted.count(), 4) << "two, three, two, none";
    expand(0);
    expand(-1);
    EXPECT_EQ(model->rowCount(), 0) << "no row to open";
}

// A list of the cards made anew shows each card collapsed: only the cards that were open are
// told, and nothing else of the records changes.
TEST(HistoryControllerTest, AListMadeAnewClosesOnlyTheOpenCards) {
    HistoryController controller;
    auto* model = qobject_cast<QAbstractItemModel*>(qvariant_cast<QObject*>(controller.property("usage")));
    ASSERT_NE(model, nullptr);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    std::vector<UsageRow> rows;
    for (int n = 0; n < 4; ++n) {
        rows.push_back({QStringLiteral("s%1/listen/doubao").arg(n), QStringLiteral("%1 Token").arg(n), {}, {}, {}});
    }
    controller.show_usage(rows);
    const int expanded = model->roleNames().key("expanded");
    for (int row : {1, 3}) QMetaObject::invokeMethod(model, "toggle_expanded", Q_ARG(int, row));
    for (const int open_before : {2, 0}) {
        SCOPED_TRACE(open_before);
        QSignalSpy told(model, &QAbstractItemModel::dataChanged);
        QMetaObject::invokeMethod(model, "collapse_all");
        ASSERT_EQ(told.count(), open_before);
        for (int i = 0; i < told.count(); ++i) {
            EXPECT_EQ(told.at(i).at(0).toModelIndex().row(), 1 + 2 * i);
            EXPECT_EQ(told.at(i).at(2).value<QList<int>>(), QList<int>{expanded});
        }
        for (int row = 0; row < model->rowCount(); ++row) EXPECT_FALSE(model->data(model->index(row, 0), expanded).toBool());
        EXPECT_EQ(controller.shown_usage(), rows);
    }
}

}  // namespace
}  // namespace vokari::ui

