#include "caption_list_model.hpp"
#include "live_text.hpp"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <vector>

using vokari::ui::CaptionListModel;
using vokari::ui::LiveCaption;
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

}  // namespace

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
