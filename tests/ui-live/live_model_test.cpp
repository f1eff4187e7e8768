#include "caption_list_model.hpp"
#include "live_text.hpp"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

using vokari::ui::CaptionChange;
using vokari::ui::CaptionChanges;
using vokari::ui::CaptionFeed;
using vokari::ui::CaptionListModel;
using vokari::ui::LiveRows;

namespace {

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

[[maybe_unused]] QStringList originals(const LiveRows& rows) {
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
    EXPECT_EQ(model.count(), 0) << "no captions on screen: the list is not shown";
    model.set_shown(true);
    ASSERT_EQ(model.count(), 1);

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    for (std::size_t r = 1; r < 260; ++r) {
        feed.apply(added(1, r));
        feed.apply(updated(1, r, r + 1, "grown"));
    }
    // Told again that the captions are shown: the feed's rows stay.
    model.set_shown(true);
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
    // A time that changes alone changes its row alone.
    changed.clear();
    feed.apply(CaptionChanges{{{250, QStringLiteral("grown"), QStringLiteral("t"), QStringLiteral("11:00"), 250 % 3 == 0, false}}, 260, 1});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 250 - 60);
    EXPECT_EQ(model.data(model.index(250 - 60), CaptionListModel::TimeRole).toString(), QStringLiteral("11:00"));

    // The captions hidden, then a new start: the list empties and the feed's next session shows.
    model.set_shown(false);
    EXPECT_EQ(model.count(), 0);
    feed.apply(CaptionChanges{{}, 0, 0});
    feed.apply(added(2, 0, "again"));
    model.set_shown(true);
    ASSERT_EQ(model.count(), 1);
    EXPECT_EQ(model.data(model.index(0), CaptionListModel::OriginalRole).toString(), QStringLiteral("again"));
}

// A list made once captions are running (the stream appears with the first row) shows them all.
TEST(CaptionListModel, ALateListShowsWhatTheFeedHolds) {
    CaptionFeed feed;
    feed.apply(rows_up_to(1, 0, 230));
    CaptionListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.set_shown(true);
    model.set_feed(&feed);
    ASSERT_EQ(model.count(), 200);
    EXPECT_EQ(model.data(model.index(0), CaptionListModel::OriginalRole).toString(), QStringLiteral("30"));
    EXPECT_EQ(model.data(model.index(0), CaptionListModel::TimeRole).toString(), QStringLiteral("10:30"));
    // Without a feed there is nothing to show.
    model.set_feed(nullptr);
    EXPECT_EQ(model.count(), 0);
    EXPECT_EQ(model.data(model.index(0), CaptionListModel::TimeRole), QVariant());
}

// What one caption's changes do to the list shown: the rows they name, and no more.
TEST(CaptionListModel, EachCaptionTouchesOnlyItsRows) {
    struct Case {
        const char* what;
        std::vector<CaptionChanges> before;  // the rows shown first
        CaptionChanges step;
        int inserted, removed, changed, resets;
        QStringList first_and_last;  // the rows shown after it (empty: none)
    };
    const auto speaker_changed = [] {
        CaptionChanges c = updated(1, 1, 2, "1");
        c.rows[0].mine = !c.rows[0].mine;
        return c;
    };
    const std::vector<Case> cases = {
        {"a row appended", {rows_up_to(1, 0, 2)}, added(1, 2, "c"), 1, 0, 0, 0, {"0", "c"}},
        {"the newest row grows and is translated", {rows_up_to(1, 0, 2)}, updated(1, 1, 2, "1 more"), 0, 0, 1, 0, {"0", "1 more"}},
        {"the oldest row falls off the 200", {rows_up_to(1, 0, 200)}, added(1, 200), 1, 1, 0, 0, {"1", "200"}},
        {"a row's speaker changed", {rows_up_to(1, 0, 2)}, speaker_changed(), 0, 0, 1, 0, {"0", "1"}},
        {"another session", {rows_up_to(1, 0, 3)}, added(2, 0, "x"), 1, 0, 0, 1, {"x", "x"}},
        {"the session ended", {rows_up_to(1, 0, 1)}, CaptionChanges{{}, 0, 0}, 0, 0, 0, 1, {}},
        {"rows taken from the end", {rows_up_to(1, 0, 3)}, CaptionChanges{{}, 2, 1}, 0, 1, 0, 0, {"0", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CaptionFeed feed;
        CaptionListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.set_feed(&feed);
        model.set_shown(true);
        for (const auto& step : c.before) feed.apply(step);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        feed.apply(c.step);
        EXPECT_EQ(inserted.count(), c.inserted);
        EXPECT_EQ(removed.count(), c.removed);
        EXPECT_EQ(changed.count(), c.changed);
        EXPECT_EQ(resets.count(), c.resets);
        if (c.first_and_last.isEmpty()) {
            EXPECT_EQ(model.count(), 0);
        } else {
            ASSERT_GT(model.count(), 0);
            EXPECT_EQ((QStringList{model.data(model.index(0), CaptionListModel::OriginalRole).toString(),
                                   model.data(model.index(model.count() - 1), CaptionListModel::OriginalRole).toString()}),
                      c.first_and_last);
        }
    }
}

TEST(CaptionListModel, ChangesInPlaceAcrossTwoHundredCaptions) {
    CaptionFeed feed;
    CaptionListModel model;
    model.set_feed(&feed);
    model.set_shown(true);
    feed.apply(added(1, 0));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    for (std::size_t r = 1; r < 260; ++r) feed.apply(added(1, r));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(model.count(), 200);
    EXPECT_EQ(inserted.count(), 259);
    EXPECT_EQ(removed.count(), 60);
    EXPECT_EQ(model.data(model.index(0), CaptionListModel::OriginalRole).toString(), QStringLiteral("60"));
    EXPECT_EQ(model.data(model.index(199), CaptionListModel::OriginalRole).toString(), QStringLiteral("259"));
    EXPECT_EQ(model.resets(), 0);
}

TEST(CaptionListModel, AGrowingCaptionChangesOneRow) {
    CaptionFeed feed;
    CaptionListModel model;
    model.set_feed(&feed);
    model.set_shown(true);
    feed.apply(rows_up_to(1, 0, 2));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    feed.apply(CaptionChanges{{{1, QStringLiteral("b c"), QStringLiteral("译文"), QStringLiteral("10:1"), false, false}}, 2, 1});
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
