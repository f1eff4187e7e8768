// The venue screens' controller without a window: the routing panel's lists follow the venue's
// state in place, and its edits and the catalogue's refresh are handed on as made.
#include "vokari/ui/session_state.hpp"
#include "vokari/ui/venue_controller.hpp"
#include "vokari/ui/venue_state.hpp"
#include "vokari/ui/window_states.hpp"

#include "../ui-support/model_changes.hpp"
#include "label_list_model.hpp"
#include "venue_output_model.hpp"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vokari::ui {
namespace {

// The window's groups and the venue controller they are made with, linked as the window links them.
struct VenueScreens {
    WindowStates states;
    VenueScreenState& venue = *states.venue();
    VenueController& controller = *states.venue_controller();

    VenueScreens() { states.link(nullptr); }
};

// Every request of the controller, heard in the order it is signalled.
struct VenueRequests {
    std::vector<QString> heard;

    explicit VenueRequests(VenueController& c) {
        const auto note = [this](QString what) { heard.push_back(std::move(what)); };
        QObject::connect(&c, &VenueController::venue_catalog_refresh_requested, [note] { note("venue_catalog"); });
        QObject::connect(&c, &VenueController::venue_multi_output_requested,
                         [note](bool on) { note(QString("venue_multi %1").arg(on ? "on" : "off")); });
        QObject::connect(&c, &VenueController::venue_output_add_requested, [note] { note("venue_add"); });
        QObject::connect(&c, &VenueController::venue_output_remove_requested,
                         [note](int output) { note(QString("venue_remove %1").arg(output)); });
        QObject::connect(&c, &VenueController::venue_output_choice_requested, [note](int output, VenueField field, int row) {
            note(QString("venue_choice %1 %2 %3").arg(output).arg(static_cast<int>(field)).arg(row));
        });
    }
};

// The routing panel's outputs and their languages follow the venue's state in place: an output
// whose speaker or language changed is told as changed, an added or removed output as inserted or
// removed at the end, so the other outputs' cards stay.
TEST(VenueControllerTest, TheVenueOutputsAndTheirLanguagesFollowTheVenueInPlace) {
    VenueScreens g;
    VenueController& c = g.controller;
    QAbstractItemModel* outputs = c.venue_outputs();
    QAbstractItemModelTester tester(outputs, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QStringList speakers{"Headset A", "Headset B"};
    const auto state = [](const std::vector<VenueVoiceRow>& rows) {
        QVariantList out;
        for (const VenueVoiceRow& row : rows) out.append(to_variant(row));
        return QVariant(out);
    };
    const struct {
        const char* name;
        std::vector<VenueVoiceRow> rows;
        int inserted, removed, changed;
    } steps[] = {
        {"a second output", {{speakers, 0, 1}}, 1, 0, 0},
        {"a third", {{speakers, 0, 1}, {speakers, -1, 0}}, 1, 0, 0},
        {"the third's speaker chosen", {{speakers, 0, 1}, {speakers, 1, 0}}, 0, 0, 1},
        {"a speaker gone from every list", {{{"Headset A"}, 0, 1}, {{"Headset A"}, -1, 0}}, 0, 0, 2},
        {"the second removed", {{{"Headset A"}, -1, 0}}, 0, 1, 1},
        {"the same outputs again", {{{"Headset A"}, -1, 0}}, 0, 0, 0},
        {"one output only", {}, 0, 1, 0},
    };
    const QHash<int, QByteArray> names = outputs->roleNames();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const ModelChanges told(outputs);
        g.venue.set_venue_voice_rows(state(step.rows));
        ASSERT_EQ(outputs->rowCount(), static_cast<int>(step.rows.size()));
        for (int r = 0; r < outputs->rowCount(); ++r) {
            const QModelIndex at = outputs->index(r, 0);
            const VenueVoiceRow& row = step.rows[static_cast<std::size_t>(r)];
            EXPECT_EQ(at.data(names.key("device_options")).toStringList(), row.device_options);
            EXPECT_EQ(at.data(names.key("device_index")).toInt(), row.device_index);
            EXPECT_EQ(at.data(names.key("language_index")).toInt(), row.language_index);
        }
        EXPECT_EQ(told.inserted_rows(), step.inserted);
        EXPECT_EQ(told.removed_rows(), step.removed);
        EXPECT_EQ(told.changed_rows(), step.changed);
        EXPECT_EQ(told.resets(), 0);
    }

    const ModelChanges languages(c.venue_target_languages());
    g.venue.set_venue_target_language_options({"English", "日本語"});
    g.venue.set_venue_target_language_options({"English", "Français"});
    EXPECT_EQ(c.venue_target_languages()->shown(), (QStringList{"English", "Français"}));
    EXPECT_EQ(languages.inserted_rows(), 2);
    EXPECT_EQ(languages.changed_rows(), 1);
    EXPECT_EQ(languages.resets(), 0);
}

// Each output's speakers are a list of its own that stays with its output: a speaker that comes
// or goes is told in the lists that hold it, and the other outputs' lists hear nothing.
TEST(VenueControllerTest, EachOutputsSpeakersFollowItsOwnRowInPlace) {
    VenueScreens g;
    VenueController& c = g.controller;
    VenueOutputModel& outputs = *c.venue_outputs();
    const auto state = [](const std::vector<QStringList>& lists) {
        QVariantList out;
        for (const QStringList& list : lists) out.append(to_variant(VenueVoiceRow{list, 0, 0}));
        return QVariant(out);
    };
    g.venue.set_venue_voice_rows(state({{"A", "B"}, {"A", "B", "C"}}));
    LabelListModel* first = outputs.speakers(0);
    LabelListModel* second = outputs.speakers(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(outputs.index(1).data(VenueOutputModel::SpeakerOptionsRole).value<QObject*>(), second);
    const QAbstractItemModelTester first_tester(first, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QAbstractItemModelTester second_tester(second, QAbstractItemModelTester::FailureReportingMode::Fatal);

    const struct {
        const char* name;
        std::vector<QStringList> lists;
        // Rows inserted, removed and changed in the first and in the second output's list.
        int first_told[3], second_told[3];
    } steps[] = {
        {"a speaker more for the first", {{"A", "B", "C"}, {"A", "B", "C"}}, {1, 0, 0}, {0, 0, 0}},
        {"the second's last speaker taken", {{"A", "B", "C"}, {"A", "B"}}, {0, 0, 0}, {0, 1, 0}},
        {"a speaker renamed in both", {{"A", "Bee", "C"}, {"A", "Bee"}}, {0, 0, 1}, {0, 0, 1}},
        {"a third output", {{"A", "Bee", "C"}, {"A", "Bee"}, {"C"}}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const ModelChanges first_changes(first);
        const ModelChanges second_changes(second);
        g.venue.set_venue_voice_rows(state(step.lists));
        ASSERT_EQ(outputs.speakers(0), first);
        ASSERT_EQ(outputs.speakers(1), second);
        for (int r = 0; r < outputs.count(); ++r) EXPECT_EQ(outputs.speakers(r)->shown(), step.lists[static_cast<std::size_t>(r)]);
        for (const auto& [told, want] : {std::pair{&first_changes, step.first_told}, std::pair{&second_changes, step.second_told}}) {
            EXPECT_EQ(told->inserted_rows(), want[0]);
            EXPECT_EQ(told->removed_rows(), want[1]);
            EXPECT_EQ(told->changed_rows(), want[2]);
            EXPECT_EQ(told->resets(), 0);
        }
    }
    // An output removed takes its list with it; the others keep theirs.
    g.venue.set_venue_voice_rows(state({{"A"}}));
    EXPECT_EQ(outputs.speakers(0), first);
    EXPECT_EQ(outputs.speakers(1), nullptr);
}

// The routing panel's output edits and the catalogue's refresh are handed on as made while the
// venue is idle, its speaker and language fields by their field; a running venue takes none of
// the edits, and the controller writes no venue state either way.
TEST(VenueControllerTest, TheVenuesOutputEditsAreHandedOnOnlyWhileItIsIdle) {
    const auto edit_all = [](VenueController& c) {
        c.set_venue_multi_output(true);
        c.add_venue_output();
        c.set_venue_output_choice(1, VenueField::VenueOutputField, 2);
        c.set_venue_output_choice(0, VenueField::VenueTargetLanguageField, 3);
        c.remove_venue_output(1);
        c.set_venue_multi_output(false);
        c.refresh_venue_catalog();
    };
    for (const bool live : {false, true}) {
        SCOPED_TRACE(live ? "live" : "idle");
        VenueScreens g;
        g.states.session()->set_session_mode(SessionMode::Venue);
        g.venue.set_venue_live(live);
        VenueRequests requests(g.controller);
        edit_all(g.controller);
        const std::vector<QString> all = {"venue_multi on", "venue_add",        "venue_choice 1 1 2",
                                          "venue_choice 0 4 3", "venue_remove 1", "venue_multi off",
                                          "venue_catalog"};
        EXPECT_EQ(requests.heard, live ? std::vector<QString>{"venue_catalog"} : all);
        EXPECT_FALSE(g.venue.venue_several_outputs());
    }
    // Without its group, the edits are only signalled.
    VenueController bare;
    QSignalSpy added(&bare, &VenueController::venue_output_add_requested);
    QSignalSpy refreshed(&bare, &VenueController::venue_catalog_refresh_requested);
    bare.add_venue_output();
    bare.refresh_venue_catalog();
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(refreshed.count(), 1);
}

}  // namespace
}  // namespace vokari::ui
