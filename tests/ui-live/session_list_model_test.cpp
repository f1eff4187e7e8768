// The history's session list follows each new list of rows in place.
#include "session_list_model.hpp"
#include "../label_list_model.hpp"
#include "../ui-support/model_changes.hpp"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vokari::ui::ListedSession;
using vokari::ui::SessionListModel;

namespace {

// Sessions named by one letter each; an upper-case letter is the first of its day, a letter
// followed by '*' has another title.
std::vector<ListedSession> sessions(const std::string& names) {
    // Takes one character per row, so "Ab*c" gives three rows, a, b and c: the star makes no row
    // of its own and only retitles the b before it.
    std::vector<ListedSession> out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == '*') continue;
        // The id is lower-cased, so 'a' and 'A' are the same session with a different first-of-day
        // flag. That is how a step can ask for a changed row instead of a new one.
        const QChar letter = QChar(names[i]).toLower();
        const bool retitled = i + 1 < names.size() && names[i + 1] == '*';
        out.push_back({QStringLiteral("Day"), QString(letter), QStringLiteral("10:00 · 5 min"),
                       retitled ? QStringLiteral("new title") : QStringLiteral("t") + letter,
                       QChar(names[i]).isUpper()});
    }
    return out;
}

// Reads the ids through data() and the role, as a view would, and not through shown().
std::vector<QString> ids(const SessionListModel& model) {
    std::vector<QString> out;
    for (int r = 0; r < model.rowCount(); ++r)
        out.push_back(model.data(model.index(r), SessionListModel::SessionIdRole).toString());
    return out;
}

// One move from a list to the next, with what the model must tell on the way. The three counts are
// in rows, not in signals, so a run may be told in one signal or in several. A step that resets
// expects 0 in all three, since a reset is told by its own signal. In "AbcdeFg" to "AxyeFzg" the
// rows b, c, d go and x, y, z come, which makes 3 and 3, while a, e, f and g stay as they were.
struct Step {
    const char* name;
    std::string from;
    std::string to;
    int removed;   // rows told as removed
    int inserted;  // rows told as inserted
    int changed;   // rows told as changed
    bool reset;
};

}  // namespace

TEST(SessionListModel, BecomesEachNextListTellingOnlyWhatChanged) {
    // In "ZaBc" the new z is 1 inserted row, a loses its first-of-day flag and b gains it, hence 2
    // changed. "Cba" keeps the ids but crosses their order, and "Abb" holds one id twice, so
    // neither can be followed by id in place.
    const std::vector<Step> steps = {
        {"first rows", "", "Abc", 0, 3, 0, false},
        {"search narrows", "AbcDef", "Acf", 3, 0, 0, false},
        {"search widens again", "Acf", "AbcDef", 0, 3, 0, false},
        {"nothing matches", "AbcD", "", 4, 0, 0, false},
        {"a new session on top", "Abc", "ZaBc", 0, 1, 2, false},
        {"the first of a day deleted", "AbDe", "BDe", 1, 0, 1, false},
        {"one retitled", "Abc", "Ab*c", 0, 0, 1, false},
        {"same rows again", "Abc", "Abc", 0, 0, 0, false},
        {"runs come and go in the middle", "AbcdeFg", "AxyeFzg", 3, 3, 0, false},
        {"a new order starts over", "Abc", "Cba", 0, 0, 0, true},
        {"a session twice starts over", "Ab", "Abb", 0, 0, 0, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        SessionListModel model;
        // Attached to the still empty model, so the tester sees both lists arrive. In Fatal mode a
        // signal that disagrees with the rows aborts the whole test program, not just this step.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.show(sessions(step.from));
        // The counter runs over the model's whole life, so the step is judged by the difference,
        // whatever the first list added to it.
        const int resets_before = model.resets();
        // A kept row's persistent index follows it to its new place.
        std::vector<std::pair<QPersistentModelIndex, QString>> kept;
        for (int r = 0; r < model.rowCount(); ++r)
            kept.emplace_back(model.index(r), ids(model)[static_cast<std::size_t>(r)]);

        // The spies start after the first list is in, so they hold the signals of the second one
        // alone.
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.show(sessions(step.to));

        // Compares whole rows, with title, day and flag. Right signals around wrong contents would
        // pass the counts below but not this.
        EXPECT_EQ(model.shown(), sessions(step.to));
        EXPECT_EQ(model.resets() - resets_before, step.reset ? 1 : 0);
        // rowsInserted and rowsRemoved carry the parent, the first and the last row, both ends
        // included: a run from 1 to 3 adds 3 - 1 + 1 = 3.
        const auto rows_told = [](const QSignalSpy& spy) {
            int n = 0;
            for (const auto& args : spy) n += args.at(2).toInt() - args.at(1).toInt() + 1;
            return n;
        };
        // dataChanged carries two indexes, top left and bottom right, in place of row numbers, so
        // it needs its own count. Rows 1 to 2 told together add 2, the same as two signals of one
        // row each.
        const auto data_told = [](const QSignalSpy& spy) {
            int n = 0;
            for (const auto& args : spy)
                n += args.at(1).value<QModelIndex>().row() - args.at(0).value<QModelIndex>().row() + 1;
            return n;
        };
        EXPECT_EQ(rows_told(removed), step.removed);
        EXPECT_EQ(rows_told(inserted), step.inserted);
        EXPECT_EQ(data_told(changed), step.changed);
        // The end of a reset invalidates the persistent indexes, so there is no kept row to
        // follow.
        if (step.reset) continue;
        for (const auto& [index, id] : kept) {
            // An invalid index belongs to a row that was removed. From "AbcDef" to "Acf" the index
            // of b is invalid, while that of c has moved from row 2 to row 1 and must still read
            // "c".
            if (!index.isValid()) continue;
            EXPECT_EQ(index.data(SessionListModel::SessionIdRole).toString(), id);
        }
    }
}

TEST(SessionListModel, ShowsEveryFieldOfItsRows) {
    SessionListModel model;
    QSignalSpy counted(&model, &SessionListModel::count_changed);
    const std::vector<ListedSession> rows = {
        {QStringLiteral("Today"), QStringLiteral("s1"), QStringLiteral("10:00 · 5 min · Qwen"), QStringLiteral("Standup"),
         true},
        {QStringLiteral("Today"), QStringLiteral("s2"), QStringLiteral("09:00"), QStringLiteral("会议"), false},
    };
    model.show(rows);
    // Fatal on purpose: the reads below take rows 0 and 1 for granted.
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(counted.count(), 1);
    const QModelIndex first = model.index(0);
    EXPECT_EQ(first.data(SessionListModel::DayLabelRole).toString(), QStringLiteral("Today"));
    EXPECT_EQ(first.data(SessionListModel::SessionIdRole).toString(), QStringLiteral("s1"));
    EXPECT_EQ(first.data(SessionListModel::DetailRole).toString(), QStringLiteral("10:00 · 5 min · Qwen"));
    EXPECT_EQ(first.data(SessionListModel::TitleRole).toString(), QStringLiteral("Standup"));
    EXPECT_TRUE(first.data(SessionListModel::FirstOfDayRole).toBool());
    EXPECT_EQ(model.index(1).data(SessionListModel::TitleRole).toString(), QStringLiteral("会议"));
    EXPECT_FALSE(model.index(1).data(SessionListModel::FirstOfDayRole).toBool());
    // The same count again tells no change of it.
    model.show({rows[1], rows[0]});
    EXPECT_EQ(counted.count(), 1);
    EXPECT_EQ(model.shown().size(), 2u);
}

namespace {

using vokari::ui::RowListModel;

// Each row carries "detail" although no test makes a role of it, so the tests can tell a field
// that is shown from one that is merely stored.
QVariantMap voice(const char* id, const char* name, bool in_use) {
    return {{"id", id}, {"name", name}, {"detail", "saved"}, {"in_use", in_use}};
}

// Looks the role up backwards, from name to number, and gives -1 for a name the model doesn't
// offer. The numbers follow from set_roles, so look them up after it.
int role_of(const RowListModel& model, const QByteArray& name) {
    return model.roleNames().key(name, -1);
}

}  // namespace

// The window's rows of any row type: each named field a role, `id` as row_id, and a new list
// followed in place by the rows' key.
TEST(RowListModel, ShowsTheNamedFieldsAndFollowsEachListInPlace) {
    RowListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.set_roles({"id", "name", "in_use"});
    // No key is set here, so the rows are followed by the model's default one.
    model.set_rows(QVariantList{voice("v1", "Tina", true), voice("v2", "Ethan", false)});
    ASSERT_EQ(model.rowCount(), 2);
    const int id_role = role_of(model, "row_id");
    const int in_use_role = role_of(model, "in_use");
    ASSERT_GE(id_role, 0);
    EXPECT_EQ(role_of(model, "id"), -1) << "a word of QML's own";
    EXPECT_EQ(role_of(model, "detail"), -1) << "not named";
    EXPECT_EQ(model.index(1).data(role_of(model, "name")).toString(), "Ethan");
    EXPECT_TRUE(model.index(0).data(in_use_role).toBool());

    // The voice in use moves to the second; a new one comes last.
    const QPersistentModelIndex second(model.index(1));
    // These spies leave out the first fill, but resets() below has no baseline: its 0 also says
    // that filling the empty model was no reset.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy counted(&model, &RowListModel::count_changed);
    model.set_rows(QVariantList{voice("v1", "Tina", false), voice("v2", "Ethan", true), voice("v3", "Cindy", false)});
    EXPECT_EQ(model.resets(), 0);
    EXPECT_EQ(inserted.count(), 1);
    // Counts signals, not rows: v1 and v2 lie next to each other, yet each is told by itself.
    // Joining them into one range would fail here, though the row counts of the session list test
    // would allow it.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(counted.count(), 1);
    EXPECT_EQ(second.row(), 1);
    EXPECT_TRUE(second.data(in_use_role).toBool());
    EXPECT_EQ(model.get(2).value("name").toString(), "Cindy");
    EXPECT_EQ(model.get(2).value("detail").toString(), "saved") << "the whole row, named or not";
    // Rows run from 0 to 2, so 3 is the first place past the end; a place outside the list gives
    // an empty map.
    EXPECT_TRUE(model.get(3).isEmpty());
    EXPECT_TRUE(model.get(-1).isEmpty());

    // A new order of the same voices starts over.
    model.set_rows(QVariantList{voice("v3", "Cindy", false), voice("v1", "Tina", false)});
    EXPECT_EQ(model.resets(), 1);
    EXPECT_EQ(model.index(0).data(id_role).toString(), "v3");
}

// Rows told apart by another field, rows without their key, and a new set of fields.
TEST(RowListModel, TheKeyAndTheFieldsShapeTheList) {
    RowListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.set_roles({"name"});
    // Both voices have the same id here, so the name has to tell them apart; that lets the second
    // list be told as one removed row.
    model.set_key("name");
    model.set_rows(QVariantList{voice("", "Tina", false), voice("", "Ethan", false)});
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.set_rows(QVariantList{voice("", "Ethan", false)});
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.resets(), 0);

    // Without their key every row looks the same: the list starts over rather than guess.
    model.set_key("slot");
    model.set_rows(QVariantList{voice("", "Tina", false), voice("", "Ethan", false)});
    EXPECT_EQ(model.rowCount(), 2);
    // Taken after the first list under the new key, so the comparison below covers the next one
    // alone, in which a single flag differs.
    const int resets = model.resets();
    model.set_rows(QVariantList{voice("", "Tina", false), voice("", "Ethan", true)});
    EXPECT_EQ(model.resets(), resets + 1);

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // New roles on a filled model are told as one reset, and the rows stay: the flag read below
    // comes from the list set before, by a role looked up anew.
    model.set_roles({"name", "in_use"});
    EXPECT_EQ(reset.count(), 1);
    EXPECT_TRUE(model.index(1).data(role_of(model, "in_use")).toBool());
}

// A list of texts follows each next list by places: changed texts are told as changed, the rest
// as inserted at the end or removed from it; it never starts over.
TEST(LabelListModel, FollowsEachListByPlaces) {
    using vokari::ui::LabelListModel;
    // Counts are in rows and go by place. For "shorter and changed", place 0 turns from a to x, 1
    // changed, and places 1 and 2 fall off the end, 2 removed.
    const struct {
        const char* name;
        QStringList from;
        QStringList to;
        int inserted;
        int removed;
        int changed;
    } steps[] = {
        {"first texts", {}, {"a", "b"}, 2, 0, 0},
        {"the same again", {"a", "b"}, {"a", "b"}, 0, 0, 0},
        {"one text changed", {"a", "b", "c"}, {"a", "x", "c"}, 0, 0, 1},
        {"another language", {"a", "b", "c"}, {"x", "y", "z"}, 0, 0, 3},
        {"longer", {"a"}, {"a", "b", "c"}, 2, 0, 0},
        {"shorter and changed", {"a", "b", "c"}, {"x"}, 0, 2, 1},
        {"nothing", {"a", "b"}, {}, 0, 2, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        LabelListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.show(step.from);
        // Created after the first list, so it tells about the second one alone.
        const ModelChanges told(&model);
        QSignalSpy counted(&model, &LabelListModel::count_changed);
        model.show(step.to);
        EXPECT_EQ(model.shown(), step.to);
        // QStringList::value gives an empty string past the end, so the "nothing" step also
        // requires label(0) of an empty model to be empty.
        EXPECT_EQ(model.label(0), step.to.value(0));
        EXPECT_EQ(told.resets(), 0);
        EXPECT_EQ(told.inserted_rows(), step.inserted);
        EXPECT_EQ(told.removed_rows(), step.removed);
        EXPECT_EQ(told.changed_rows(), step.changed);
        // The count is told by size alone: three texts replaced by three others leave it silent.
        EXPECT_EQ(counted.count(), step.from.size() == step.to.size() ? 0 : 1);
    }
}
