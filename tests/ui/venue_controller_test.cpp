// The venue screens' controller without a window: the routing panel's lists follow the venue's
// state in place, its edits, the catalogue's refresh and the venue's start and stop are handed on
// as made, and what the program shows of its venue lands in the venue's states.
#include "vokari/ui/session_state.hpp"
#include "vokari/ui/venue_controller.hpp"
#include "vokari/ui/venue_state.hpp"
#include "vokari/ui/window_states.hpp"

#include "../ui-support/model_changes.hpp"
#include "label_list_model.hpp"
#include "live/caption_list_model.hpp"
#include "venue_output_model.hpp"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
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
        QObject::connect(&c, &VenueController::venue_setting_requested,
                         [note](VenueField field, int v) { note(QString("venue_setting %1 %2").arg(static_cast<int>(field)).arg(v)); });
        QObject::connect(&c, &VenueController::venue_language_swap_requested, [note] { note("venue_swap"); });
        QObject::connect(&c, &VenueController::venue_devices_check_requested, [note] { note("venue_devices"); });
    }
};

// Each venue controller makes its own venue state object and alone writes it: the window hands its
// QML that object, and the controllers that read the venue read the same one.
TEST(VenueControllerTest, TheVenueStateIsTheOneItsControllerMakes) {
    VenueScreens g;
    EXPECT_EQ(&g.venue, &g.controller.venue()) << "the window shows the controller's own";
    EXPECT_EQ(g.venue.parent(), &g.controller) << "and it goes with its controller";
    VenueController alone;
    ASSERT_NE(&alone.venue(), &g.controller.venue());
    alone.show_run_state(VenueState::VenueLive, true);
    alone.show_error(QStringLiteral("no route"));
    EXPECT_TRUE(alone.venue().venue_live());
    EXPECT_EQ(alone.venue().venue_error_text(), QStringLiteral("no route"));
    EXPECT_FALSE(g.venue.venue_live()) << "one controller's news stays in its own state";
    EXPECT_TRUE(g.venue.venue_error_text().isEmpty());
}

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
    // A controller of its own, at rest: the edits are only signalled.
    VenueController bare;
    QSignalSpy added(&bare, &VenueController::venue_output_add_requested);
    QSignalSpy refreshed(&bare, &VenueController::venue_catalog_refresh_requested);
    bare.add_venue_output();
    bare.refresh_venue_catalog();
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(refreshed.count(), 1);
}

// The venue's choices in the shared pickers are handed on by their field while the venue is idle; a
// language row must lie in its side's list. A refused choice says so, so the picker stays open.
// The swap and the device check are handed on as made.
TEST(VenueControllerTest, TheVenuesPickerChoicesAreHandedOnByTheirField) {
    struct Case {
        const char* name;
        std::function<bool(VenueController&)> act;
        bool live;
        bool taken;
        std::vector<QString> heard;
    };
    const auto choose = [](VenueField field, int row) {
        return [field, row](VenueController& c) { return c.choose_setting(field, row); };
    };
    const auto done = [](void (VenueController::*act)()) {
        return [act](VenueController& c) {
            (c.*act)();
            return true;
        };
    };
    const std::vector<Case> cases = {
        {"an input", choose(VenueField::VenueInputField, 1), false, true, {"venue_setting 0 1"}},
        {"an output", choose(VenueField::VenueOutputField, 2), false, true, {"venue_setting 1 2"}},
        {"the service", choose(VenueField::VenueServiceField, 3), false, true, {"venue_setting 2 3"}},
        {"a source language", choose(VenueField::VenueSourceLanguageField, 1), false, true, {"venue_setting 3 1"}},
        {"a target language", choose(VenueField::VenueTargetLanguageField, 2), false, true, {"venue_setting 4 2"}},
        {"a target language past its list", choose(VenueField::VenueTargetLanguageField, 3), false, false, {}},
        {"a source language before its list", choose(VenueField::VenueSourceLanguageField, -1), false, false, {}},
        {"a voice", choose(VenueField::VenueVoiceField, 4), false, true, {"venue_setting 5 4"}},
        {"an input while live", choose(VenueField::VenueInputField, 1), true, false, {}},
        {"a voice while live", choose(VenueField::VenueVoiceField, 4), true, false, {}},
        {"the swap", done(&VenueController::swap_languages), false, true, {"venue_swap"}},
        {"the venue's device check", done(&VenueController::check_devices), false, true, {"venue_devices"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VenueScreens g;
        g.venue.set_venue_language_options({"zh", "en"});
        g.venue.set_venue_target_language_options({"en", "ja", "ko"});
        g.venue.set_venue_live(c.live);
        VenueRequests requests(g.controller);
        EXPECT_EQ(c.act(g.controller), c.taken);
        EXPECT_EQ(requests.heard, c.heard);
    }
}

// The session button's venue decisions reach the program as the venue's start and stop; a stop
// before a retry shows the venue idle at once, a plain stop leaves that to the run's next state.
TEST(VenueControllerTest, TheVenuesStartAndStopAreHandedOn) {
    struct Case {
        const char* name;
        void (VenueController::*act)();
        int starts, stops;
        bool live_after;
    };
    for (const Case& c : {Case{"start", &VenueController::start, 1, 0, true},
                          Case{"stop", &VenueController::stop, 0, 1, true},
                          Case{"stop for a retry", &VenueController::stop_for_retry, 0, 1, false}}) {
        SCOPED_TRACE(c.name);
        VenueScreens g;
        g.venue.set_venue_live(true);
        QSignalSpy starts(&g.controller, &VenueController::venue_start_requested);
        QSignalSpy stops(&g.controller, &VenueController::venue_stop_requested);
        QSignalSpy live(&g.venue, &VenueScreenState::venue_live_changed);
        (g.controller.*c.act)();
        EXPECT_EQ(starts.count(), c.starts);
        EXPECT_EQ(stops.count(), c.stops);
        EXPECT_EQ(g.venue.venue_live(), c.live_after);
        EXPECT_EQ(live.count(), c.live_after ? 0 : 1);
    }
}

// The program's news of its venue lands in the venue's states, each show the states it names;
// the captions only when a caption's change is handed in, and a run that is not live closes the
// session view.
TEST(VenueControllerTest, WhatTheProgramShowsLandsInTheVenuesStates) {
    VenueScreens g;
    VenueController& c = g.controller;
    QSignalSpy captions_told(&g.venue, &VenueScreenState::venue_caption_rows_changed);

    VenueRunShown run;
    run.state = VenueState::VenueLive;
    run.live = true;
    run.elapsed_text = "01:05";
    run.mic_level = 0.5;
    run.session_title = "Interpreting";
    run.status_message = "on air";
    run.key_ready = true;
    const CaptionChanges captions{{{0, "你好", "Hello", "10:00", false, true, "en"}}, 1, 1};
    c.show_run(run);
    c.apply_captions(captions);
    EXPECT_EQ(g.venue.venue_state(), VenueState::VenueLive);
    EXPECT_TRUE(g.venue.venue_live());
    EXPECT_EQ(g.venue.venue_elapsed_text(), "01:05");
    EXPECT_DOUBLE_EQ(g.venue.venue_mic_level(), 0.5);
    EXPECT_EQ(g.venue.venue_session_title(), "Interpreting");
    EXPECT_EQ(g.venue.venue_status_message(), "on air");
    EXPECT_TRUE(g.venue.venue_key_ready());
    EXPECT_FALSE(c.own_key_start_ready());
    EXPECT_EQ(g.venue.venue_caption_rows().toList().size(), 1);
    ASSERT_EQ(c.shown_captions().size(), 1u);
    EXPECT_EQ(c.shown_captions()[0].time, "10:00");
    EXPECT_EQ(c.shown_captions()[0].language, "en");
    EXPECT_EQ(captions_told.count(), 1);

    // The clock moves on without a caption: the rows stay as they were.
    run.elapsed_text = "01:06";
    c.show_run(run);
    EXPECT_EQ(g.venue.venue_elapsed_text(), "01:06");
    c.show_run_clock("01:07", 0.25);
    EXPECT_EQ(g.venue.venue_elapsed_text(), "01:07");
    EXPECT_DOUBLE_EQ(g.venue.venue_mic_level(), 0.25);
    EXPECT_EQ(g.venue.venue_caption_rows().toList().size(), 1);
    EXPECT_EQ(c.shown_captions().size(), 1u);
    EXPECT_EQ(captions_told.count(), 1);

    c.show_session_opened("zh", "en");
    EXPECT_TRUE(g.venue.venue_session_active());
    EXPECT_TRUE(g.venue.venue_caption_rows().toList().isEmpty());
    EXPECT_TRUE(c.shown_captions().empty());
    EXPECT_EQ(g.venue.venue_speak_language_code(), "zh");
    EXPECT_EQ(g.venue.venue_listen_language_code(), "en");

    // A live run's state keeps the session view; a stopped one closes it.
    c.show_run_state(VenueState::VenueLivePartial, true);
    EXPECT_TRUE(g.venue.venue_session_active());
    c.show_run_state(VenueState::VenueStopped, false);
    EXPECT_EQ(g.venue.venue_state(), VenueState::VenueStopped);
    EXPECT_FALSE(g.venue.venue_live());
    EXPECT_FALSE(g.venue.venue_session_active());
    c.show_session_opened("zh", "en");
    c.show_session_closed();
    EXPECT_FALSE(g.venue.venue_session_active());

    c.show_error("no key");
    EXPECT_EQ(g.venue.venue_error_text(), "no key");

    VenueChoicesShown choices;
    choices.service_provider = ServiceProvider::Qwen;
    choices.input = {{"Mixer", "USB"}, 1};
    choices.input_label = "USB";
    choices.input_ready = true;
    choices.output = {{"PA"}, 0};
    choices.output_label = "PA";
    choices.source_language = {{"中文", "English"}, 0};
    choices.target_language = {{"English", "日本語"}, 1};
    choices.voice = {{"Cherry"}, 0};
    choices.several_outputs = true;
    choices.output_rows = {{{"Headset A"}, 0, 1}};
    choices.routes_ready = true;
    c.show_choices(choices);
    EXPECT_EQ(g.venue.venue_service_provider(), ServiceProvider::Qwen);
    EXPECT_EQ(g.venue.venue_speak_input_devices(), (QStringList{"Mixer", "USB"}));
    EXPECT_EQ(g.venue.venue_speak_input_index(), 1);
    EXPECT_EQ(g.venue.venue_speak_input_label(), "USB");
    EXPECT_TRUE(g.venue.venue_speak_input_ready());
    EXPECT_EQ(g.venue.venue_voice_output_devices(), QStringList{"PA"});
    EXPECT_EQ(g.venue.venue_voice_output_index(), 0);
    EXPECT_EQ(g.venue.venue_listen_source_label(), "PA");
    EXPECT_FALSE(g.venue.venue_voice_output_ready());
    EXPECT_EQ(g.venue.venue_language_options(), (QStringList{"中文", "English"}));
    EXPECT_EQ(g.venue.venue_target_language_options(), (QStringList{"English", "日本語"}));
    EXPECT_EQ(g.venue.venue_target_language_index(), 1);
    EXPECT_EQ(g.venue.venue_voice_options(), QStringList{"Cherry"});
    EXPECT_TRUE(g.venue.venue_several_outputs());
    EXPECT_TRUE(g.venue.venue_routes_ready());
    // The routing panel's lists follow what was shown.
    EXPECT_EQ(c.venue_outputs()->rowCount(), 1);
    EXPECT_EQ(c.venue_target_languages()->shown(), (QStringList{"English", "日本語"}));

    // Another controller writes only the states it made, and nothing fails.
    const QString shown_error = g.venue.venue_error_text();
    VenueController bare;
    bare.show_run(run);
    bare.apply_captions(captions);
    bare.show_choices(choices);
    bare.show_session_opened("zh", "en");
    bare.show_run_state(VenueState::VenueIdle, false);
    bare.show_error("no key");
    EXPECT_EQ(bare.venue_outputs()->rowCount(), 1);
    EXPECT_EQ(bare.venue().venue_error_text(), QStringLiteral("no key"));
    EXPECT_EQ(g.venue.venue_error_text(), shown_error);
}

// The venue's caption list as the window binds it: the venue's feed, shown while the venue's
// caption rows say there are any. Each caption's change is one row in place, inserted or changed,
// never the list again; a new run clears the rows, and its first caption is one row inserted.
TEST(VenueControllerTest, EachVenueCaptionChangesOneRowOfTheListInPlace) {
    VenueScreens g;
    VenueController& c = g.controller;
    CaptionListModel list;
    list.set_feed(c.venue_captions());
    const auto follow = [&] { list.set_shown(!g.venue.venue_caption_rows().toList().isEmpty()); };
    follow();
    QObject::connect(&g.venue, &VenueScreenState::venue_caption_rows_changed, &list, follow);
    const QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto role = [&](int row, CaptionListModel::Role r) { return list.data(list.index(row), r); };

    const struct {
        const char* name;
        CaptionChanges changes;
        int inserted, changed, rows;
        int row;  // the row to read after the step
        QString translation, time, language;
    } steps[] = {
        {"the first speech", {{{0, "你好", "", "10:00:01", true, true, "en"}}, 1, 1}, 1, 0, 1, 0, "", "10:00:01", "en"},
        {"its translation", {{{0, "你好", "Hello", "10:00:01", true, false, "en"}}, 1, 1}, 0, 1, 1, 0, "Hello", "10:00:01", "en"},
        {"output 2's row", {{{1, "你好", "こんにちは", "10:00:02", true, true, "ja"}}, 2, 1}, 1, 0, 2, 1, "こんにちは", "10:00:02", "ja"},
        {"the first row goes on", {{{0, "你好。", "Hello.", "10:00:01", true, false, "en"}}, 2, 1}, 0, 1, 2, 0, "Hello.", "10:00:01", "en"},
        {"a new run's first speech", {{{0, "早上好", "", "11:00:00", true, true, "en"}}, 1, 2}, 1, 0, 1, 0, "", "11:00:00", "en"},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const auto& step = steps[i];
        SCOPED_TRACE(step.name);
        // A new run tells its start with no rows before its first caption.
        if (i + 1 == std::size(steps)) {
            const ModelChanges cleared(&list);
            c.apply_captions(CaptionChanges{{}, 0, 2});
            EXPECT_EQ(list.rowCount(), 0) << "the run before's rows are gone";
            EXPECT_TRUE(c.shown_captions().empty());
            EXPECT_TRUE(g.venue.venue_caption_rows().toList().isEmpty());
            EXPECT_EQ(cleared.changed_rows(), 0);
        }
        const ModelChanges told(&list);
        c.apply_captions(step.changes);
        EXPECT_EQ(told.inserted_rows(), step.inserted);
        EXPECT_EQ(told.changed_rows(), step.changed);
        EXPECT_EQ(told.removed_rows(), 0);
        EXPECT_EQ(told.resets(), 0);
        ASSERT_EQ(list.rowCount(), step.rows);
        EXPECT_EQ(role(step.row, CaptionListModel::TranslationRole).toString(), step.translation);
        EXPECT_EQ(role(step.row, CaptionListModel::TimeRole).toString(), step.time);
        EXPECT_EQ(role(step.row, CaptionListModel::LanguageRole).toString(), step.language);
        EXPECT_EQ(g.venue.venue_caption_rows().toList().size(), 1) << "the states keep only that there are rows";
    }
}

}  // namespace
}  // namespace vokari::ui
