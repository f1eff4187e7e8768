#include "caption_list_model.hpp"
#include "live_text.hpp"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <vector>

using vokari::ui::CaptionChange;
using vokari::ui::CaptionChanges;
using vokari::ui::CaptionFeed;
using vokari::ui::CaptionListModel;
using vokari::ui::LiveCaption;
using vokari::ui::LiveRows;
using vokari::ui::match_snapshot;

namespace {

LiveCaption row(const char* text, bool mine = false, const char* translation = "") {
    return {QString::fromUtf8(text), QString::fromUtf8(translation), mine};
}

QVariant as_rows(const std::vector<LiveCaption>& rows) {
    QVariantList list;
    for (const auto& r : rows)
        list.push_back(QVariantMap{{"original", r.original}, {"translation", r.translation}, {"mine", r.mine}});
    return list;
}

std::vector<LiveCaption> numbered(int from, int to) {
    std::vector<LiveCaption> out;
    for (int i = from; i < to; ++i) out.push_back({QString::number(i), QStringLiteral("t"), i % 3 == 0});
    return out;
}

// One caption's changes: `added` rows and updated ones, of session `session`.
CaptionChanges added(std::uint64_t session, std::size_t row, const char* text = nullptr) {
    const QString original = text ? QString::fromUtf8(text) : QString::number(row);
    return {{{row, original, QStringLiteral("t"), QStringLiteral("10:%1").arg(row), row % 3 == 0, true}}, row + 1, session};
}
CaptionChanges updated(std::uint64_t session, std::size_t row, std::size_t count, const char* text) {
    return {{{row, QString::fromUtf8(text), QStringLiteral("t"), QStringLiteral("10:%1").arg(row), row % 3 == 0, false}},
            count, session};
}
CaptionChanges rows_up_to(std::uint64_t session, std::size_t from, std::size_t to) {
    CaptionChanges out{{}, to, session};
    for (std::size_t r = from; r < to; ++r) out.rows.push_back(added(session, r).rows[0]);
    return out;
}

struct NoSteps final : vokari::ui::LiveRowsObserver {};

QStringList originals(const LiveRows& rows) {
    QStringList out;
    for (const auto& r : rows.rows) out.push_back(r.original);
    return out;
}

}  // namespace

TEST(LiveRows, FollowTheSessionsRowsAndKeepTheLastTwoHundred) {
    struct Case {
        const char* what;
        std::vector<CaptionChanges> steps;
        std::size_t base;
        QStringList first_and_last;  // the first and last rows held (empty: none held)
        int count;
    };
    const std::vector<Case> cases = {
        {"rows one by one", {rows_up_to(1, 0, 3)}, 0, {"0", "2"}, 3},
        {"past 200 the oldest leave", {rows_up_to(1, 0, 260)}, 60, {"60", "259"}, 200},
        {"a held row changes in place", {rows_up_to(1, 0, 5), updated(1, 2, 5, "two"), updated(1, 0, 5, "zero")}, 0, {"zero", "4"}, 5},
        {"a change to a row gone from the front is dropped", {rows_up_to(1, 0, 210), updated(1, 3, 210, "old")}, 10, {"10", "209"}, 200},
        {"a shorter replacement takes rows back", {rows_up_to(1, 0, 6), updated(1, 2, 3, "cut")}, 0, {"0", "cut"}, 3},
        {"taken back below the rows held", {rows_up_to(1, 0, 230), updated(1, 5, 6, "x")}, 6, {}, 0},
        {"a row past the end starts from it", {rows_up_to(1, 0, 4), added(1, 9)}, 9, {"9", "9"}, 1},
        {"a later session starts over", {rows_up_to(1, 0, 250), added(2, 0, "new")}, 0, {"new", "new"}, 1},
        {"an ended session's late changes are dropped", {rows_up_to(1, 0, 4), CaptionChanges{{}, 0, 0}, added(1, 4)}, 0, {}, 0},
        {"the session after an end is shown", {rows_up_to(1, 0, 4), CaptionChanges{{}, 0, 0}, added(1, 4), added(2, 0, "next")}, 0, {"next", "next"}, 1},
    };
    for (const auto& c : cases) {
        LiveRows rows;
        NoSteps none;
        for (const auto& step : c.steps) rows.apply(step, none);
        EXPECT_EQ(static_cast<int>(rows.rows.size()), c.count) << c.what;
        EXPECT_EQ(rows.times.size(), rows.rows.size()) << c.what;
        if (c.count > 0) {
            EXPECT_EQ(rows.base, c.base) << c.what;
            EXPECT_EQ((QStringList{rows.rows.front().original, rows.rows.back().original}), c.first_and_last) << c.what;
        }
    }
}

// The model follows its feed one step at a time and stays a valid model throughout.
TEST(CaptionListModel, FollowsItsFeedInPlace) {
    CaptionFeed feed;
    CaptionListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.set_feed(&feed);
    feed.apply(added(1, 0, "first"));
    EXPECT_EQ(model.count(), 0) << "no caption rows: the list is not shown";
    model.set_rows(as_rows({row("first", false, "t")}));
    ASSERT_EQ(model.count(), 1);

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    for (std::size_t r = 1; r < 260; ++r) {
        feed.apply(added(1, r));
        feed.apply(updated(1, r, r + 1, "grown"));
    }
    // The window writes its caption rows again now and then: the feed's rows stay.
    model.set_rows(as_rows({row("first", false, "t")}));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserted.count(), 259);
    EXPECT_EQ(removed.count(), 60);
    EXPECT_EQ(changed.count(), 259);
    ASSERT_EQ(model.count(), 200);
    EXPECT_EQ(model.data(model.index(0), CaptionListModel::OriginalRole).toString(), QStringLiteral("grown"));
    EXPECT_EQ(model.data(model.index(199), CaptionListModel::MineRole).toBool(), 259 % 3 == 0);
    // Each row carries its own time, the oldest shown included.
    EXPECT_EQ(model.data(model.index(0), CaptionListModel::TimeRole).toString(), QStringLiteral("10:60"));
    EXPECT_EQ(model.data(model.index(199), CaptionListModel::TimeRole).toString(), QStringLiteral("10:259"));
    EXPECT_TRUE(model.data(model.index(0), CaptionListModel::TimedRole).toBool());
    // A time that changes alone changes its row alone.
    changed.clear();
    feed.apply(CaptionChanges{{{250, QStringLiteral("grown"), QStringLiteral("t"), QStringLiteral("11:00"), 250 % 3 == 0, false}}, 260, 1});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 250 - 60);
    EXPECT_EQ(model.data(model.index(250 - 60), CaptionListModel::TimeRole).toString(), QStringLiteral("11:00"));

    // The captions hidden, then a new start: the list empties and the feed's next session shows.
    model.set_rows(QVariantList{});
    EXPECT_EQ(model.count(), 0);
    feed.apply(CaptionChanges{{}, 0, 0});
    feed.apply(added(2, 0, "again"));
    model.set_rows(as_rows({row("again", false, "t")}));
    ASSERT_EQ(model.count(), 1);
    EXPECT_EQ(model.data(model.index(0), CaptionListModel::OriginalRole).toString(), QStringLiteral("again"));
}

// A list made once captions are running (the stream appears with the first row) shows them all.
TEST(CaptionListModel, ALateListShowsWhatTheFeedHolds) {
    CaptionFeed feed;
    feed.apply(rows_up_to(1, 0, 230));
    CaptionListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.set_rows(as_rows({row("0")}));
    model.set_feed(&feed);
    ASSERT_EQ(model.count(), 200);
    EXPECT_EQ(model.data(model.index(0), CaptionListModel::OriginalRole).toString(), QStringLiteral("30"));
    // Without a feed the snapshot is what it shows, and its rows have no times of their own.
    model.set_feed(nullptr);
    EXPECT_EQ(model.count(), 1);
    EXPECT_FALSE(model.data(model.index(0), CaptionListModel::TimedRole).toBool());
    EXPECT_EQ(model.data(model.index(0), CaptionListModel::TimeRole).toString(), QString());
}

TEST(CaptionSnapshots, ContinueTheRowsShownOrStartAfresh) {
    struct Case {
        const char* what;
        std::vector<LiveCaption> shown, next;
        bool reset;
        int dropped, kept;
    };
    const std::vector<Case> cases = {
        {"first snapshot", {}, {row("a")}, false, 0, 0},
        {"a row appended", {row("a"), row("b")}, {row("a"), row("b"), row("c")}, false, 0, 2},
        {"the newest row grows and is translated", {row("a"), row("b")}, {row("a"), row("b c", false, "B C")}, false, 0, 2},
        {"the oldest row falls off the 200", numbered(0, 200), numbered(1, 201), false, 1, 199},
        {"an older row changed: another session", {row("a"), row("b"), row("c")}, {row("x"), row("b"), row("c")}, true, 0, 0},
        {"the speaker of a row changed", {row("a"), row("b")}, {row("a"), row("b", true)}, true, 0, 0},
        {"emptied", {row("a")}, {}, true, 0, 0},
        {"rows taken from the end", {row("a"), row("b"), row("c")}, {row("a"), row("b")}, false, 0, 2},
    };
    for (const auto& c : cases) {
        const auto sync = match_snapshot(c.shown, c.next);
        EXPECT_EQ(sync.reset, c.reset) << c.what;
        if (!c.reset) {
            EXPECT_EQ(sync.dropped, c.dropped) << c.what;
            EXPECT_EQ(sync.kept, c.kept) << c.what;
        }
    }
}

TEST(CaptionListModel, ChangesInPlaceAcrossTwoHundredSnapshots) {
    CaptionListModel model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    for (int n = 1; n <= 260; ++n) model.set_rows(as_rows(numbered(std::max(0, n - 200), n)));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(model.count(), 200);
    EXPECT_EQ(inserted.count(), 260);
    EXPECT_EQ(removed.count(), 60);
    EXPECT_EQ(model.data(model.index(0), CaptionListModel::OriginalRole).toString(), QStringLiteral("60"));
    EXPECT_EQ(model.data(model.index(199), CaptionListModel::OriginalRole).toString(), QStringLiteral("259"));
}

TEST(CaptionListModel, AGrowingCaptionChangesOneRow) {
    CaptionListModel model;
    model.set_rows(as_rows({row("a"), row("b")}));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.set_rows(as_rows({row("a"), row("b c", false, "译文")}));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(model.data(model.index(1), CaptionListModel::TranslationRole).toString(), QStringLiteral("译文"));
}

TEST(LiveTexts, SecretsNeverReachTheScreen) {
    struct Case {
        const char* text;
        const char* key;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"401: invalid key my-own-key-42", "my-own-key-42", "401: invalid key ***"},
        {"rejected sk-abcdef1234567890", "", "rejected ***"},
        {"Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.x", "", "Authorization: ***"},
        {"GET /v1?api_key=AKIA1234&lang=zh failed", "", "GET /v1?api_key=***&lang=zh failed"},
        {"token abc12345678901234567890xyz expired", "", "token *** expired"},
        {"连接超时，请检查网络", "", "连接超时，请检查网络"},
        {"service unavailable", "abc", "service unavailable"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vokari::ui::redact_secrets(QString::fromUtf8(c.text), QString::fromUtf8(c.key), {}), QString::fromUtf8(c.shown))
            << c.text;
}

TEST(LiveTexts, TheDayLineNamesTheCaptionsOwnDay) {
    struct Case {
        const char* day;
        bool english;
        const char* word;
    };
    const std::vector<Case> cases = {
        {"2026-12-17", false, "今天"}, {"2026-12-17", true, "Today"},   {"", true, "Today"},
        {"2026-12-16", false, "昨天"}, {"2026-12-16", true, "Yesterday"}, {"2026-03-05", false, "3月5日"},
        {"2026-03-05", true, "Mar 5"}, {"2025-12-31", false, "2025年12月31日"}, {"2025-12-31", true, "Dec 31, 2025"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vokari::ui::day_word(QString::fromUtf8(c.day), QStringLiteral("2026-12-17"), c.english), QString::fromUtf8(c.word))
            << c.day;
}
