// The service and key screens' controller without a window: the key dialog's Save with its check
// and the Qwen workspace first, a handler that answers at once or later, and what the dialog's
// closing takes with it.
#include "vokari/ui/service_keys_controller.hpp"

#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/account_state.hpp"
#include "vokari/ui/service_page_state.hpp"
#include "vokari/ui/settings_controller.hpp"
#include "vokari/ui/window_states.hpp"

#include "../ui-support/model_changes.hpp"
#include "service/service_row_model.hpp"
#include "label_list_model.hpp"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vokari::ui {
namespace {

// The groups the controller writes, the derived states that name the dialog's service, and the
// handlers of its requests as the application answers them.
struct Screens {
    // Made and linked as the window makes them.
    WindowStates states;
    AccountState& account = *states.account();
    ShellState& shell = *states.shell();
    SettingsState& settings = *states.settings();
    // The window's own, as the screens reach it; the cases set its page's states through its test seam.
    ServiceKeysController& keys = *states.service_keys();
    ServicePageState& service_page = keys.service_page_for_test();

    // The answers: the key save's outcome and message; the workspace's outcome, or none for one
    // that comes later.
    KeySaveState key_answer = KeySaveState::KeySavedToFile;
    QString key_message;
    std::optional<WorkspaceSaveState> workspace_answer = WorkspaceSaveState::Saved;
    std::vector<std::pair<ServiceProvider, QString>> keys_saved;
    std::vector<QString> workspaces_saved;

    Screens() {
        states.link(nullptr);
        keys.set_settings_controller(states.settings_controller());
        keys.set_account_controller(states.account_controller());
        account.set_signed_in(true);
        QObject::connect(&keys, &ServiceKeysController::key_save_requested, [this](ServiceProvider service, const QString& key) {
            keys_saved.emplace_back(service, key);
            keys.answer_key_save_for_test(key_answer, key_message);
        });
        QObject::connect(&keys, &ServiceKeysController::workspace_save_requested, [this](const QString& text) {
            workspaces_saved.push_back(text);
            if (workspace_answer) answer_workspace(*workspace_answer, text);
        });
    }

    void answer_workspace(WorkspaceSaveState outcome, const QString& text) {
        if (outcome == WorkspaceSaveState::Saved) service_page.set_workspace_id_text(text.section('.', 0, 0));
        service_page.set_workspace_save_state(outcome);
    }

    void open(ServiceProvider service) {
        service_page.set_service_provider(service);
        keys.open_key_dialog();
        keys.begin_key_dialog();
    }

    // A Qwen Save of a whole key whose workspace's outcome has not come yet.
    void save_waiting_for(const QString& workspace) {
        workspace_answer.reset();
        open(ServiceProvider::Qwen);
        keys.edit_key(QStringLiteral("sk-abcdefghijkl"));
        keys.edit_workspace(workspace);
        keys.submit_key();
    }
};

const QString kIncomplete = ServiceKeysController::incomplete_key_message();

struct SubmitCase {
    const char* name;
    ServiceProvider service;
    QString typed;
    QString workspace;
    std::optional<WorkspaceSaveState> workspace_answer;
    KeySaveState key_answer;
    QString key_message;
    // What the Save leaves: the key handed to the handler (none), the workspace handed over
    // (none), and the dialog's message (the dialog closed when empty).
    std::optional<QString> saved_key;
    std::optional<QString> saved_workspace;
    QString message;
};

TEST(ServiceKeysControllerTest, SaveChecksStoresAndClosesOnlyOnceStored) {
    using enum ServiceProvider;
    using WS = WorkspaceSaveState;
    using KS = KeySaveState;
    const QString whole = QStringLiteral("sk-abcdefghijkl");
    const std::vector<SubmitCase> cases = {
        {"a whole key", Doubao, whole, {}, WS::Saved, KS::KeySavedToFile, {}, whole, {}, {}},
        {"spaces around the key are not stored", OpenAI, "  " + whole + " \t", {}, WS::Saved, KS::KeySavedToFile, {},
         whole, {}, {}},
        {"eleven letters and a space", Gemini, QStringLiteral("abcdefghijk "), {}, WS::Saved, KS::KeySavedToFile, {},
         {}, {}, kIncomplete},
        {"only spaces", Gemini, QStringLiteral("    "), {}, WS::Saved, KS::KeySavedToFile, {}, {}, {}, kIncomplete},
        {"the handler's own message", Doubao, whole, {}, WS::Saved, KS::KeySaveFailed, QStringLiteral("disk full"),
         whole, {}, QStringLiteral("disk full")},
        {"kept for this run only is not stored", Doubao, whole, {}, WS::Saved, KS::KeyForThisRunOnly, {}, whole, {},
         ServiceKeysController::key_failed_message()},
        {"Qwen: the workspace first, then the key", Qwen, whole, QStringLiteral(" ws-team.example "), WS::Saved,
         KS::KeySavedToFile, {}, whole, QStringLiteral("ws-team.example"), {}},
        {"Qwen without a key saves the workspace alone", Qwen, {}, QStringLiteral("ws-team"), WS::Saved,
         KS::KeySavedToFile, {}, {}, QStringLiteral("ws-team"), {}},
        {"Qwen: a short key is reported before the workspace", Qwen, QStringLiteral("abc"), QStringLiteral("ws"),
         WS::Saved, KS::KeySavedToFile, {}, {}, {}, kIncomplete},
        {"Qwen: a workspace that is none", Qwen, whole, QStringLiteral("not a workspace"), WS::Invalid,
         KS::KeySavedToFile, {}, {}, QStringLiteral("not a workspace"), ServiceKeysController::invalid_workspace_message()},
        {"Qwen: the settings not written", Qwen, whole, QStringLiteral("ws"), WS::WriteFailed, KS::KeySavedToFile, {},
         {}, QStringLiteral("ws"), ServiceKeysController::workspace_failed_message()},
    };
    for (const SubmitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Screens s;
        s.workspace_answer = c.workspace_answer;
        s.key_answer = c.key_answer;
        s.key_message = c.key_message;
        s.open(c.service);
        ASSERT_EQ(s.account.key_dialog_provider(), c.service);
        s.keys.edit_key(c.typed);
        if (!c.workspace.isEmpty()) s.keys.edit_workspace(c.workspace);
        s.keys.submit_key();
        if (c.saved_key)
            EXPECT_EQ(s.keys_saved, (std::vector<std::pair<ServiceProvider, QString>>{{c.service, *c.saved_key}}));
        else
            EXPECT_TRUE(s.keys_saved.empty());
        if (c.saved_workspace)
            EXPECT_EQ(s.workspaces_saved, std::vector<QString>{*c.saved_workspace});
        else
            EXPECT_TRUE(s.workspaces_saved.empty());
        EXPECT_EQ(s.service_page.api_key_dialog_message(), c.message);
        EXPECT_FALSE(s.keys.awaiting_workspace());
        // A dialog that stays keeps what was typed; one that closed took it away.
        EXPECT_EQ(s.account.low_balance(), !c.message.isEmpty());
        EXPECT_EQ(s.service_page.api_key_input(), c.message.isEmpty() ? QString() : c.typed);
    }
}

TEST(ServiceKeysControllerTest, NothingTypedAndSignedOutSaveNothing) {
    Screens s;
    s.open(ServiceProvider::Doubao);
    s.keys.submit_key();
    s.account.set_signed_in(false);
    s.keys.edit_key(QStringLiteral("sk-abcdefghijkl"));
    s.keys.submit_key();
    EXPECT_TRUE(s.keys_saved.empty());
    EXPECT_TRUE(s.account.low_balance());
    EXPECT_EQ(s.service_page.api_key_dialog_message(), QString());
}

// The workspace's outcome comes after the hand-over returned: the Save waits for it, a second
// Save meanwhile does nothing, and the key follows once the workspace was saved.
TEST(ServiceKeysControllerTest, ALaterWorkspaceOutcomeContinuesTheSave) {
    Screens s;
    QSignalSpy waiting(&s.keys, &ServiceKeysController::awaiting_workspace_changed);
    s.save_waiting_for(QStringLiteral("ws-later"));
    EXPECT_TRUE(s.keys.awaiting_workspace());
    EXPECT_EQ(s.service_page.workspace_save_state(), WorkspaceSaveState::SavePending);
    s.keys.submit_key();
    EXPECT_EQ(s.workspaces_saved.size(), 1u);
    EXPECT_TRUE(s.keys_saved.empty());
    s.answer_workspace(WorkspaceSaveState::Saved, QStringLiteral("ws-later"));
    EXPECT_FALSE(s.keys.awaiting_workspace());
    EXPECT_EQ(waiting.count(), 2);
    EXPECT_EQ(s.keys_saved.size(), 1u);
    EXPECT_EQ(s.service_page.key_dialog_workspace_text(), QStringLiteral("ws-later"));
    EXPECT_FALSE(s.account.low_balance());
}

// A dialog closed while its workspace was being saved: the outcome that comes later stores no key.
TEST(ServiceKeysControllerTest, AnOutcomeAfterTheDialogClosedStoresNothing) {
    Screens s;
    s.save_waiting_for(QStringLiteral("ws"));
    s.keys.close_key_dialog();
    EXPECT_EQ(s.service_page.api_key_input(), QString());
    s.answer_workspace(WorkspaceSaveState::Saved, QStringLiteral("ws"));
    EXPECT_TRUE(s.keys_saved.empty());
    EXPECT_EQ(s.service_page.api_key_dialog_message(), QString());
}

struct EntryCase {
    const char* name;
    std::optional<WorkspaceSaveState> at_once;
    std::optional<WorkspaceSaveState> later;
    // The entry the window keeps after the outcome, and whether the field shows the stored id again.
    QString kept;
    bool taken;
};

// The service page's field hands every edit over at once; a saved entry goes, a refused one stays
// under its error line, whether the outcome comes during the hand-over or after it.
TEST(ServiceKeysControllerTest, TheServicePagesEntryIsKeptUntilSaved) {
    using WS = WorkspaceSaveState;
    const QString typed = QStringLiteral(" https://ws-entry.example ");
    const std::vector<EntryCase> cases = {
        {"saved at once", WS::Saved, {}, {}, true},
        {"refused at once", WS::Invalid, {}, typed, false},
        {"settings not written", WS::WriteFailed, {}, typed, false},
        {"saved later", {}, WS::Saved, {}, true},
        {"refused later", {}, WS::Invalid, typed, false},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        Screens s;
        s.workspace_answer = c.at_once;
        if (!c.at_once) s.service_page.set_workspace_save_state(WS::SavePending);
        QSignalSpy taken(&s.keys, &ServiceKeysController::workspace_entry_taken);
        s.keys.edit_workspace_entry(typed);
        EXPECT_EQ(s.workspaces_saved, std::vector<QString>{typed.trimmed()});
        EXPECT_EQ(s.service_page.workspace_entry_text(), c.at_once == WS::Saved ? QString() : typed);
        if (c.later) s.answer_workspace(*c.later, typed.trimmed());
        EXPECT_EQ(s.service_page.workspace_entry_text(), c.kept);
        EXPECT_EQ(taken.count(), c.taken ? 1 : 0);
        // An outcome of a later save (the key dialog's) is no longer this entry's.
        s.answer_workspace(WS::SavePending, {});
        s.answer_workspace(WS::Saved, QStringLiteral("ws-other"));
        EXPECT_EQ(taken.count(), c.taken ? 1 : 0);
    }
}

// A field made afresh takes the outcome of an entry still being saved, and only then.
TEST(ServiceKeysControllerTest, AFreshFieldFollowsAnEntryStillBeingSaved) {
    for (const bool pending : {true, false}) {
        SCOPED_TRACE(pending ? "still being saved" : "refused before");
        Screens s;
        s.service_page.set_workspace_entry_text(QStringLiteral("ws-kept"));
        s.service_page.set_workspace_save_state(pending ? WorkspaceSaveState::SavePending : WorkspaceSaveState::Invalid);
        QSignalSpy taken(&s.keys, &ServiceKeysController::workspace_entry_taken);
        s.keys.follow_workspace_entry();
        s.answer_workspace(WorkspaceSaveState::Saved, QStringLiteral("ws-kept"));
        EXPECT_EQ(taken.count(), pending ? 1 : 0);
        EXPECT_EQ(s.service_page.workspace_entry_text(), pending ? QString() : QStringLiteral("ws-kept"));
    }
}

TEST(ServiceKeysControllerTest, OpeningAndEditingClearTheLastMessage) {
    Screens s;
    s.service_page.set_workspace_id_text(QStringLiteral("ws-stored"));
    s.service_page.set_key_dialog_workspace_text(QStringLiteral("typed before"));
    s.service_page.set_api_key_dialog_message(kIncomplete);
    s.open(ServiceProvider::Qwen);
    EXPECT_TRUE(s.account.low_balance());
    EXPECT_EQ(s.service_page.key_dialog_workspace_text(), QStringLiteral("ws-stored"));
    EXPECT_EQ(s.service_page.api_key_dialog_message(), QString());
    for (const auto edit : {&ServiceKeysController::edit_key, &ServiceKeysController::edit_workspace}) {
        s.service_page.set_api_key_dialog_message(kIncomplete);
        (s.keys.*edit)(QStringLiteral("x"));
        EXPECT_EQ(s.service_page.api_key_dialog_message(), QString());
    }
    EXPECT_EQ(s.service_page.api_key_input(), QStringLiteral("x"));
    EXPECT_EQ(s.service_page.key_dialog_workspace_text(), QStringLiteral("x"));
}

TEST(ServiceKeysControllerTest, TheGuideAndThePicker) {
    Screens s;
    QSignalSpy guide(&s.keys, &ServiceKeysController::key_guide_requested);
    s.service_page.set_key_guide_error_text(QStringLiteral("no browser"));
    s.service_page.set_key_guide_address(QStringLiteral("https://example.com/guide"));
    s.keys.open_key_guide(ServiceProvider::Qwen);
    ASSERT_EQ(guide.count(), 1);
    EXPECT_EQ(guide.at(0).at(0).value<ServiceProvider>(), ServiceProvider::Qwen);
    EXPECT_EQ(s.service_page.key_guide_error_text(), QString());
    s.keys.forget_guide_failure();
    EXPECT_EQ(s.service_page.key_guide_address(), QString());

    s.service_page.set_service_picker_open(true);
    s.settings.set_settings_page(SettingsPage::GeneralPage);
    s.keys.open_service_settings();
    EXPECT_FALSE(s.service_page.service_picker_open());
    EXPECT_EQ(s.settings.settings_page(), SettingsPage::ServicePage);
    EXPECT_TRUE(s.settings.settings_visible());
    s.service_page.set_service_picker_open(true);
    s.keys.close_service_picker();
    EXPECT_FALSE(s.service_page.service_picker_open());

    // The node picker's highlight stays on its three rows.
    std::vector<int> highlights;
    for (const bool down : {false, true, true, true, false}) {
        s.keys.step_node_highlight(down);
        highlights.push_back(s.service_page.node_picker_highlight());
    }
    EXPECT_EQ(highlights, (std::vector<int>{0, 1, 2, 2, 1}));
    s.service_page.set_region_picker_open(true);
    s.keys.dismiss_node_picker();
    EXPECT_FALSE(s.service_page.region_picker_open());
    EXPECT_EQ(s.service_page.node_picker_highlight(), 1);
}

// The node picker's rows follow the automatic choice's label and the interface language in
// place: the rows stay, only their texts are told as changed.
TEST(ServiceKeysControllerTest, TheNodeRowsFollowTheAccountAndTheLanguage) {
    Screens s;
    LabelListModel& rows = *s.keys.node_rows();
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto labels = [&] {
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r) out.append(rows.index(r).data(LabelListModel::LabelRole).toString());
        return out;
    };
    s.service_page.set_region_measured(true);
    EXPECT_EQ(labels(), (QStringList{QStringLiteral("自动（暂无测量结果）"), QStringLiteral("上海"), QStringLiteral("新加坡")}));
    EXPECT_EQ(rows.roleNames().value(LabelListModel::LabelRole), QByteArrayLiteral("label"));

    const struct {
        const char* name;
        std::function<void()> change;
        QStringList shown;
        int changed_rows;
    } steps[] = {
        {"a region found", [&] { s.service_page.set_region_choice(FoundRegion::SingaporeFound); },
         {QStringLiteral("自动-新加坡"), QStringLiteral("上海"), QStringLiteral("新加坡")}, 1},
        {"the interface in English", [&] { s.shell.set_english_ui(true); },
         {QStringLiteral("Auto-Singapore"), QStringLiteral("Shanghai"), QStringLiteral("Singapore")}, 3},
        {"nothing the rows show", [&] { s.service_page.set_node_picker_highlight(2); },
         {QStringLiteral("Auto-Singapore"), QStringLiteral("Shanghai"), QStringLiteral("Singapore")}, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const ModelChanges told(&rows);
        step.change();
        EXPECT_EQ(labels(), step.shown);
        EXPECT_EQ(told.changed_rows(), step.changed_rows);
        EXPECT_EQ(told.inserted_rows() + told.removed_rows() + told.resets(), 0);
    }
}

// The service picker's and the service page's rows: the four services in the picker's order, one
// role each. A new order keeps the rows of the services it keeps.
TEST(ServiceKeysControllerTest, TheServiceRowsKeepTheirServicesInPlace) {
    Screens s;
    ServiceRowModel& rows = *s.keys.service_rows();
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto services = [&] {
        std::vector<int> out;
        for (int r = 0; r < rows.rowCount(); ++r) out.push_back(rows.index(r).data(ServiceRowModel::ServiceRole).toInt());
        return out;
    };
    const auto provider = [](ServiceProvider p) { return static_cast<int>(p); };
    EXPECT_EQ(services(), (std::vector<int>{provider(ServiceProvider::Qwen), provider(ServiceProvider::Doubao),
                                            provider(ServiceProvider::Gemini), provider(ServiceProvider::OpenAI)}));
    EXPECT_EQ(rows.roleNames().value(ServiceRowModel::ServiceRole), QByteArrayLiteral("service"));
    EXPECT_EQ(rows.property("count").toInt(), 4);

    const struct {
        const char* name;
        QList<int> order;
        int inserted;
        int removed;
        int resets;
    } steps[] = {
        {"the same order", {3, 0, 1, 2}, 0, 0, 0},
        {"a service gone", {3, 0, 2}, 0, 1, 0},
        {"it comes back in its place", {3, 0, 1, 2}, 1, 0, 0},
        {"an order of its own starts over", {0, 1, 2, 3}, 0, 0, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const ModelChanges told(&rows);
        rows.show(step.order);
        EXPECT_EQ(services(), std::vector<int>(step.order.begin(), step.order.end()));
        EXPECT_EQ(told.inserted_rows(), step.inserted);
        EXPECT_EQ(told.removed_rows(), step.removed);
        EXPECT_EQ(told.resets(), step.resets);
        EXPECT_EQ(told.changed_rows(), 0);
    }
}

// Each service row carries whether its service may be chosen and whether its own key is stored,
// from the lists numbered as the services are; a list too short leaves the rest off. A change
// tells only the rows it changes, in place, and the chosen service's key flag follows.
TEST(ServiceKeysControllerTest, TheServiceRowsCarryEachServicesOfferAndKey) {
    Screens s;
    ServiceRowModel& rows = *s.keys.service_rows();
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(rows.roleNames().value(ServiceRowModel::AvailableRole), QByteArrayLiteral("available"));
    EXPECT_EQ(rows.roleNames().value(ServiceRowModel::KeyConfiguredRole), QByteArrayLiteral("key_configured"));
    // Per service, numbered Doubao, Gemini, OpenAI, Qwen: {available, key}.
    const auto flags = [&] {
        std::vector<std::pair<bool, bool>> out(4);
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QModelIndex at = rows.index(r);
            out[static_cast<std::size_t>(at.data(ServiceRowModel::ServiceRole).toInt())] = {
                at.data(ServiceRowModel::AvailableRole).toBool(), at.data(ServiceRowModel::KeyConfiguredRole).toBool()};
        }
        return out;
    };
    using Flags = std::vector<std::pair<bool, bool>>;
    const struct {
        const char* name;
        QVariantList selectable;
        QVariantList keys;
        ServiceProvider chosen;
        Flags shown;
        int changed;  // rows told over the step's two writes
        bool chosen_key;
    } steps[] = {
        {"offered, no keys", {true, false, false, true}, {false, false, false, false}, ServiceProvider::Qwen,
         {{true, false}, {false, false}, {false, false}, {true, false}}, 0, false},
        {"Qwen's key stored", {true, false, false, true}, {false, false, false, true}, ServiceProvider::Qwen,
         {{true, false}, {false, false}, {false, false}, {true, true}}, 1, true},
        {"a key of a service not offered", {true, false, false, true}, {false, true, false, true}, ServiceProvider::Qwen,
         {{true, false}, {false, true}, {false, false}, {true, true}}, 1, true},
        {"short lists", {true}, {true}, ServiceProvider::Qwen,
         {{true, true}, {false, false}, {false, false}, {false, false}}, 4, false},
        {"an entry past the services", {true, true, true, true, true}, {false, false, false, false, true},
         ServiceProvider::Doubao, {{true, false}, {true, false}, {true, false}, {true, false}}, 4, false},
        {"the chosen service's key", {true, true, true, true, true}, {true, false, false, false, true},
         ServiceProvider::Doubao, {{true, true}, {true, false}, {true, false}, {true, false}}, 1, true},
    };
    s.account.set_service_selectable(QVariantList{true, false, false, true});
    s.service_page.set_provider_flags(QVariantList{false, false, false, false});
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const ModelChanges told(&rows);
        s.service_page.set_service_provider(step.chosen);
        s.account.set_service_selectable(step.selectable);
        s.service_page.set_provider_flags(step.keys);
        EXPECT_EQ(flags(), step.shown);
        EXPECT_EQ(told.changed_rows(), step.changed);
        EXPECT_EQ(told.resets() + told.inserted_rows() + told.removed_rows(), 0);
        EXPECT_EQ(s.service_page.service_key_configured(), step.chosen_key);
    }
    // A new order keeps each service's flags.
    rows.show({3, 0, 2});
    rows.show({3, 0, 1, 2});
    EXPECT_EQ(flags(), steps[std::size(steps) - 1].shown);
}

// A stored key: the flags and the save's outcome always, the key row only for the meeting's
// service, which tells a key kept on the device, for this run only, or none.
TEST(ServiceKeysControllerTest, AStoredKeyMovesTheKeyRowOfTheMeetingsServiceOnly) {
    struct Case {
        const char* name;
        bool written;
        bool meeting_service;
        bool present;
        KeySaveState save_state;
        KeyStatus status;
        bool ready;
    };
    const Case cases[] = {
        {"saved to the file", true, true, true, KeySaveState::KeySavedToFile, KeyStatus::KeySavedOnDevice, true},
        {"for this run only", false, true, true, KeySaveState::KeyForThisRunOnly, KeyStatus::KeyForThisRun, true},
        {"cleared", true, true, false, KeySaveState::KeySavedToFile, KeyStatus::KeyMissing, false},
        {"cleared, not written", false, true, false, KeySaveState::KeyForThisRunOnly, KeyStatus::KeyMissing, false},
        {"another service's", true, false, true, KeySaveState::KeySavedToFile, KeyStatus::KeyPresent, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screens s;
        s.keys.show_service_provider_chosen(false);
        s.service_page.set_key_status(KeyStatus::KeyPresent);
        s.keys.show_key_saved(KeySavedShown{.keys_present = {true, false, false, c.present},
                                            .written = c.written,
                                            .meeting_service = c.meeting_service,
                                            .key_present = c.present});
        EXPECT_EQ(s.service_page.provider_flags(), (QVariantList{true, false, false, c.present}));
        EXPECT_EQ(s.keys.key_save_state(), c.save_state);
        EXPECT_EQ(s.service_page.key_status(), c.status);
        EXPECT_EQ(s.service_page.personal_key_ready(), c.ready);
    }
}

// A workspace id saved while a newer entry waits shows the id and leaves the wait to the newer.
TEST(ServiceKeysControllerTest, OnlyTheNewestWorkspaceEntryEndsTheWait) {
    for (const bool newest : {true, false}) {
        SCOPED_TRACE(newest ? "the newest entry" : "an older entry");
        Screens s;
        s.keys.show_workspace_saving();
        QSignalSpy states(&s.service_page, &ServicePageState::workspace_save_state_changed);
        s.keys.show_workspace_saved(QStringLiteral("ws-1"), newest);
        EXPECT_EQ(s.service_page.workspace_id_text(), QStringLiteral("ws-1"));
        EXPECT_EQ(s.service_page.workspace_save_state(), newest ? WorkspaceSaveState::Saved : WorkspaceSaveState::SavePending);
        EXPECT_EQ(states.count(), newest ? 1 : 0);
    }
}

// The keys start-up found: the key line tells only whether the chosen provider's key is there,
// whichever other providers have one.
TEST(ServiceKeysControllerTest, TheStoredKeysKeyLineFollowsTheChosenProvidersKey) {
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen);
        Screens s;
        s.keys.show_stored_keys({QStringLiteral("ws-1"), {true, false, false, !chosen}, chosen});
        EXPECT_EQ(s.service_page.key_status(), chosen ? KeyStatus::KeyPresent : KeyStatus::KeyMissing);
        EXPECT_EQ(s.service_page.personal_key_ready(), chosen);
        EXPECT_EQ(s.service_page.workspace_id_text(), QStringLiteral("ws-1"));
    }
}

// The settings window coming up takes the service picker off the venue, and a key dialog for the
// venue with it unless that dialog is open over the settings.
TEST(ServiceKeysControllerTest, TheSettingsWindowTakesThePickersOffTheVenue) {
    for (const bool key_dialog_open : {false, true}) {
        SCOPED_TRACE(key_dialog_open ? "the key dialog open" : "no key dialog");
        Screens s;
        s.account.set_low_balance(key_dialog_open);
        s.service_page.set_key_dialog_venue(true);
        s.service_page.set_service_picker_for_venue(true);
        s.states.account_controller()->settings_window_opened();
        EXPECT_EQ(s.service_page.key_dialog_venue(), key_dialog_open);
        EXPECT_FALSE(s.service_page.service_picker_for_venue());
    }
}

// What the program and the pickers tell of the service choice: each news writes the states it
// names on the service page, and leaves the rest of the choice alone.
TEST(ServiceKeysControllerTest, TheServiceNewsWritesOnlyWhatItNames) {
    using Spy = std::function<std::unique_ptr<QSignalSpy>(Screens&)>;
    const auto on_page = [](void (ServicePageState::*changed)()) -> Spy {
        return [changed](Screens& s) { return std::make_unique<QSignalSpy>(&s.service_page, changed); };
    };
    const std::vector<std::pair<std::string, Spy>> watched = {
        {"service", on_page(&ServicePageState::service_provider_changed)},
        {"mode", on_page(&ServicePageState::access_mode_changed)},
        {"node", on_page(&ServicePageState::service_node_index_changed)},
        {"node picker", on_page(&ServicePageState::region_picker_open_changed)},
        {"flags", on_page(&ServicePageState::provider_flags_changed)},
        {"key row", on_page(&ServicePageState::key_status_changed)},
        {"own key", on_page(&ServicePageState::personal_key_ready_changed)},
        {"workspace", on_page(&ServicePageState::workspace_id_text_changed)},
    };
    struct Case {
        const char* name;
        std::function<void(Screens&)> tell;
        std::set<std::string> changed;
        std::function<void(const Screens&)> check;
    };
    const std::vector<Case> cases = {
        {"a service chosen",
         [](Screens& s) {
             s.account.set_service_selectable({true, true, true, true});
             s.keys.select_translation_service(ServiceProvider::Gemini);
         },
         {"service"},
         [](const Screens& s) { EXPECT_EQ(s.service_page.service_provider(), ServiceProvider::Gemini); }},
        {"a refused service put back", [](Screens& s) { s.keys.show_service_provider_refused(ServiceProvider::Gemini); },
         {"service"},
         [](const Screens& s) { EXPECT_EQ(s.service_page.service_provider(), ServiceProvider::Gemini); }},
        {"a node chosen", [](Screens& s) { s.keys.choose_service_node(2); },
         {"node", "node picker"},
         [](const Screens& s) {
             EXPECT_EQ(s.service_page.service_node_index(), ServiceNode::Singapore);
             EXPECT_FALSE(s.service_page.region_picker_open());
         }},
        {"another service's key stored",
         [](Screens& s) {
             s.keys.show_key_saved({.keys_present = {true, false, true, false}, .written = true, .meeting_service = false,
                                    .key_present = true});
         },
         {"flags"},
         [](const Screens& s) {
             EXPECT_EQ(s.service_page.provider_flags(), (QVariantList{true, false, true, false}));
             EXPECT_EQ(s.service_page.key_status(), KeyStatus::KeyMissing);
         }},
        {"the meeting's key for this run",
         [](Screens& s) {
             s.keys.show_key_saved({.keys_present = {true, false, false, false}, .written = false, .meeting_service = true,
                                    .key_present = true});
         },
         {"flags", "key row", "own key"},
         [](const Screens& s) {
             EXPECT_EQ(s.service_page.key_status(), KeyStatus::KeyForThisRun);
             EXPECT_TRUE(s.service_page.personal_key_ready());
         }},
        {"the whole choice read",
         [](Screens& s) {
             s.keys.show_service_choice({ServiceProvider::Qwen, AccessMode::PersonalKey, ServiceNode::Shanghai, QStringLiteral("ws-9"), true});
         },
         {"service", "mode", "node", "key row", "own key", "workspace"},
         [](const Screens& s) {
             EXPECT_EQ(s.service_page.service_provider(), ServiceProvider::Qwen);
             EXPECT_EQ(s.service_page.access_mode(), AccessMode::PersonalKey);
             EXPECT_EQ(s.service_page.service_node_index(), ServiceNode::Shanghai);
             EXPECT_EQ(s.service_page.workspace_id_text(), QStringLiteral("ws-9"));
             EXPECT_EQ(s.service_page.key_status(), KeyStatus::KeyPresent);
             EXPECT_TRUE(s.service_page.personal_key_ready());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screens s;
        s.service_page.set_service_provider(ServiceProvider::Doubao);
        s.service_page.set_access_mode(ui::AccessMode::Managed);
        s.service_page.set_service_node_index(ServiceNode::Automatic);
        s.service_page.set_region_picker_open(true);
        s.service_page.set_provider_flags(QVariantList{false, false, false, false});
        s.service_page.set_key_status(KeyStatus::KeyMissing);
        s.service_page.set_personal_key_ready(false);
        s.service_page.set_workspace_id_text(QStringLiteral("ws-1"));
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const auto& [name, spy] : watched) spies.push_back(spy(s));
        c.tell(s);
        std::set<std::string> changed;
        for (std::size_t i = 0; i < watched.size(); ++i)
            if (spies[i]->count() > 0) changed.insert(watched[i].first);
        EXPECT_EQ(changed, c.changed);
        c.check(s);
    }
}

}  // namespace
}  // namespace vokari::ui
