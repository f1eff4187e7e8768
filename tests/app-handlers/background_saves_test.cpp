// The settings handlers save through the background writer: the window hears a failure once the
// write has ended, and a burst leaves the newest state saved last.
#include "service/service_handlers.hpp"
#include "handler_fixture.hpp"

namespace {

using namespace handler_test;

// Checks that each settings change made through the window's controllers reaches a background
// writer, and that the outcome comes back to the window through the event loop. A controller
// signal runs a handler on the test's thread, the handler hands a snapshot of the settings to the
// writer, and the recording save notes that snapshot and ends with the configured error, if one is
// set. Tests therefore flush the writer before reading the recorded saves and pump events before
// reading the window. Some tests swap in a writer behind a gate, so that a write stays unfinished
// while the window is examined.
class BackgroundSaves : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        ctx->settings_writer = std::make_shared<settings::SettingsWriter>(recorded_save());
        actions::register_device_handlers(w(), ctx);
        actions::register_preference_handlers(w(), preference_ports());
        actions::register_service_handlers(w(), service_ports());
    }
    void TearDown() override {
        // No report of this test may reach the next one's window.
        release_writes();
        // The gate has to be open by now, since a write still held there could not end. The event
        // round after it delivers reports already queued while this fixture's state still exists.
        ctx->settings_writer->stop();
        QCoreApplication::processEvents();
        HandlerTest::TearDown();
    }
    void set_save_error(std::optional<std::string> error) {
        // Writes already submitted finish under the old outcome first. Without the flush, an
        // earlier change still waiting could pick up the new error, or miss the one it was meant
        // to get.
        ctx->settings_writer->flush();
        workers.save_error = std::move(error);
    }
    // From here each write waits until `release_writes`.
    void hold_writes() {
        // The old writer ends before the gated one takes its place, so two writers never record
        // side by side. The handlers are already registered at this point, so they have to reach
        // the writer through `ctx` when a signal fires.
        ctx->settings_writer->stop();
        ctx->settings_writer = gate.writer(recorded_save());
    }
    void release_writes() { gate.release(); }
    bool writes_held() { return gate.held(); }

    HeldWrites gate;
};

TEST_F(BackgroundSaves, AVolumeBurstSavesTheLastValueLastAndAFailureReachesTheWindow) {
    for (int v = 1; v <= 30; ++v) emit w().devices_controller().speaker_volume_requested(v);
    ctx->settings_writer->flush();
    ASSERT_FALSE(workers.saves.empty());
    EXPECT_EQ(workers.saves.back().speaker_volume, 30u);
    // The writer may skip values in a burst, so the number of saves is left open and only their
    // order counts: 1, 7, 30 passes, while 7, 7 or 30, 7 fails.
    for (std::size_t i = 1; i < workers.saves.size(); ++i) {
        EXPECT_LT(workers.saves[i - 1].speaker_volume, workers.saves[i].speaker_volume);
    }
    EXPECT_EQ(workers.volumes.back(), 30u) << "the volume itself applies at once";

    set_save_error("disk full");
    emit w().devices_controller().speaker_volume_requested(31);
    EXPECT_TRUE(pump_until([&] { return text(prop("session_error_text")) == "音量保存失败：disk full"; }));
}

TEST_F(BackgroundSaves, ADirectionIsAnnouncedOnlyOnceItIsStored) {
    set_save_error("read-only");
    // A leftover error makes both halves meaningful: the failed save must replace this text, and
    // the later successful one must empty the line.
    w().set_session_error_text(QStringLiteral("old error"));
    emit w().devices_controller().direction_swap_requested(ui::LanguagePair::EnglishToChinese);
    EXPECT_TRUE(pump_until([&] { return text(prop("session_error_text")) == "方向设置保存失败：read-only"; }));
    EXPECT_NE(text(w().session_controller().status_text()), "方向已更改");
    // The recording save notes a snapshot even when it then reports an error, so the attempted
    // direction can be read here although it was not stored.
    EXPECT_EQ(workers.saves.back().direction.to_text(), "en-zh");

    set_save_error(std::nullopt);
    emit w().devices_controller().direction_swap_requested(ui::LanguagePair::ChineseToEnglish);
    ctx->settings_writer->flush();
    QCoreApplication::processEvents();
    EXPECT_EQ(text(prop("session_error_text")), "") << "a saved change clears the old error";
    EXPECT_EQ(workers.saves.back().direction.to_text(), "zh-en");
    EXPECT_TRUE(pump_until([&] { return text(w().session_controller().status_text()) == "方向已更改"; }));
}

TEST_F(BackgroundSaves, AFailedOnboardingSaveBringsTheWizardBackWithTheReason) {
    set_save_error("locked");
    // The wizard is closed by hand before the signal, so finding it open afterwards shows that the
    // failure report reopened it.
    w().set_first_run_wizard_open(false);
    emit w().wizard_controller().finish_requested();
    EXPECT_TRUE(pump_until([&] { return text(prop("onboarding_save_error")).find("（locked）") != std::string::npos; }));
    EXPECT_TRUE(w().get_first_run_wizard_open());
    // The attempted snapshot already marked onboarding as complete; the error alone brings the
    // wizard back.
    EXPECT_TRUE(workers.saves.back().onboarding_complete);

    set_save_error(std::nullopt);
    w().set_first_run_wizard_open(false);
    emit w().wizard_controller().finish_requested();
    EXPECT_TRUE(pump_until([&] { return text(prop("onboarding_save_error")).empty(); }));
    EXPECT_FALSE(w().get_first_run_wizard_open());
}

TEST_F(BackgroundSaves, LanguageAndAppearanceReachTheWriterInOrder) {
    emit w().account_controller().ui_language_requested(true);
    w().settings_controller().save_appearance(true);
    emit w().account_controller().ui_language_requested(false);
    ctx->settings_writer->flush();
    ASSERT_FALSE(workers.saves.empty());
    // A save carries the whole settings, not just the changed field. The last snapshot therefore
    // holds the second language change, back to Chinese, together with the dark mode set between
    // the two.
    EXPECT_EQ(workers.saves.back().ui_language, UiLanguage::Chinese);
    EXPECT_TRUE(workers.saves.back().dark_mode);
}

TEST_F(BackgroundSaves, AFailedSaveOfASettingThatStaysForTheRunIsSaid) {
    set_save_error("No space left on device (os error 28)");
    const std::string said = "保存设置失败：No space left on device (os error 28)";
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"language", [this] { emit w().account_controller().ui_language_requested(true); }},
        {"appearance", [this] { w().settings_controller().save_appearance(true); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        // Emptied before each change, so that the text awaited below cannot be the one left by the
        // previous pass, which is identical.
        w().set_session_error_text(QString());
        change();
        EXPECT_TRUE(pump_until([&] { return text(prop("session_error_text")) == said; })) << text(prop("session_error_text"));
        // The landing, where a language is changed before sign-in, shows no session line.
        EXPECT_EQ(text(prop("settings_save_notice")), said);
    }
    // Unlike the service node and the service mode, a language whose save failed is not rolled
    // back in memory.
    EXPECT_EQ(ctx->settings->lock()->ui_language, UiLanguage::English) << "the change stays in effect for the run";
}

// Space is back: the first write that lands takes the landing's word and the line's away, whether
// the user's next change made it or another flow (the writer's own retry, a cable test).
TEST_F(BackgroundSaves, AFailedSaveIsSaidUntilAWriteLands) {
    actions::end_save_failure_when_saves_land(*ctx->settings_writer, w().as_weak());
    const std::pair<const char*, std::function<void()>> landings[] = {
        {"the next change", [this] { emit w().account_controller().ui_language_requested(false); }},
        {"another write", [this] { ctx->settings_writer->submit(*ctx->settings->lock()); }},
    };
    for (const auto& [what, land] : landings) {
        SCOPED_TRACE(what);
        set_save_error("No space left on device (os error 28)");
        // Each pass starts from a failure of its own, and the notice must be seen filled before
        // the error is lifted; otherwise the wait for an empty notice could succeed without
        // anything having been cleared.
        emit w().account_controller().ui_language_requested(true);
        ASSERT_TRUE(pump_until([&] { return !text(prop("settings_save_notice")).empty(); }));
        set_save_error(std::nullopt);
        land();
        EXPECT_TRUE(pump_until([&] { return text(prop("settings_save_notice")).empty(); }));
        EXPECT_EQ(text(prop("session_error_text")), "");
    }
}

TEST_F(BackgroundSaves, ServiceNodeChoicesSaveTheLastOneLastAndAFailedOnePutsTheOldOneBack) {
    ctx->settings->lock()->translation_node = NodePreference::Auto;
    using ui::ServiceNode;
    // The last choice equals the first, so a writer that dropped it as already saved would end
    // with the automatic node instead of Shanghai.
    for (ServiceNode node : {ServiceNode::Shanghai, ServiceNode::Singapore, ServiceNode::Automatic, ServiceNode::Shanghai})
        emit w().service_keys().service_node_requested(node);
    ctx->settings_writer->flush();
    QCoreApplication::processEvents();
    ASSERT_FALSE(workers.saves.empty());
    EXPECT_EQ(workers.saves.back().translation_node, NodePreference::Shanghai);
    EXPECT_EQ(text(prop("session_error_text")), "");

    set_save_error("disk full");
    // Puts the window on the choice about to fail, so that the return to Shanghai checked at the
    // end is a real step back.
    w().set_service_node_index(ui::ServiceNode::Singapore);
    emit w().service_keys().service_node_requested(ui::ServiceNode::Singapore);
    EXPECT_TRUE(pump_until([&] { return text(prop("session_error_text")) == "节点设置保存失败：disk full"; }));
    EXPECT_EQ(ctx->settings->lock()->translation_node, NodePreference::Shanghai);
    EXPECT_EQ(w().get_service_node_index(), ui::ServiceNode::Shanghai);
}

TEST_F(BackgroundSaves, TheServiceModeChangesOnceItsWriteEndsAndAFailedWriteKeepsTheOldMode) {
    // The mode lives in three places: the shared flag, the window and the settings in memory. All
    // three start as managed, and after the failed write below all three must agree on the
    // personal key again.
    ctx->personal_key_mode->set(false);
    w().set_access_mode(ui::AccessMode::Managed);
    ctx->settings->lock()->access_mode = AccessMode::Managed;

    emit w().service_keys().service_mode_requested(ui::AccessMode::PersonalKey);
    EXPECT_TRUE(pump_until([&] { return w().get_access_mode() == ui::AccessMode::PersonalKey; }));
    EXPECT_TRUE(ctx->personal_key_mode->get());
    EXPECT_EQ(workers.saves.back().access_mode, AccessMode::PersonalKey);

    set_save_error("read-only");
    emit w().service_keys().service_mode_requested(ui::AccessMode::Managed);
    EXPECT_TRUE(pump_until([&] { return text(prop("session_error_text")) == "保存设置失败：read-only"; }));
    EXPECT_EQ(w().get_access_mode(), ui::AccessMode::PersonalKey);
    EXPECT_TRUE(ctx->personal_key_mode->get());
    EXPECT_EQ(ctx->settings->lock()->access_mode, AccessMode::PersonalKey) << "the settings in memory are put back too";
}

TEST_F(BackgroundSaves, AWorkspaceSaveLandsAfterTheSavesBeforeIt) {
    for (int v = 1; v <= 20; ++v) emit w().devices_controller().speaker_volume_requested(v);
    emit w().service_keys().workspace_save_requested(QStringLiteral("ws-team-1"));
    // Waits for the state to leave pending rather than for success, so a failure ends the wait at
    // once and shows up in the next check.
    EXPECT_TRUE(pump_until([&] { return w().get_workspace_save_state() != ui::WorkspaceSaveState::SavePending; }));
    EXPECT_EQ(w().get_workspace_save_state(), ui::WorkspaceSaveState::Saved) << "the key dialog reads it once it arrives";
    ctx->settings_writer->flush();
    ASSERT_FALSE(workers.saves.empty());
    EXPECT_EQ(workers.saves.back().qwen_workspace_id, "ws-team-1");
    EXPECT_EQ(workers.saves.back().speaker_volume, 20u) << "the newest state is the one written last";

    set_save_error("locked");
    emit w().service_keys().workspace_save_requested(QStringLiteral("ws-team-2"));
    // The handler sets the pending state before it returns, so the `Saved` left from the first id
    // cannot end this wait early.
    EXPECT_TRUE(pump_until([&] { return w().get_workspace_save_state() != ui::WorkspaceSaveState::SavePending; }));
    EXPECT_EQ(w().get_workspace_save_state(), ui::WorkspaceSaveState::WriteFailed);
    EXPECT_EQ(ctx->settings->lock()->qwen_workspace_id, "ws-team-1");
    EXPECT_EQ(text(w().get_workspace_id_text()), "ws-team-1") << "the window keeps the stored id";
}

TEST_F(BackgroundSaves, AHeldWorkspaceWriteLeavesTheUiThreadFreeAndItsOutcomeArrivesLater) {
    // The key store must exist before the handlers are registered again, because `service_ports()`
    // is built at that moment. It lets the test see when running sessions would receive the id.
    key_store = std::make_shared<actions::KeyStore>();
    key_store->session_keys = std::make_shared<engine::Shared<providers::ProviderKeys>>();
    actions::register_service_handlers(w(), service_ports());
    hold_writes();
    w().set_workspace_id_text(QString());
    emit w().service_keys().workspace_save_requested(QStringLiteral("ws-held"));
    EXPECT_TRUE(writes_held()) << "the handler returned with its write still held";
    EXPECT_EQ(w().get_workspace_save_state(), ui::WorkspaceSaveState::SavePending);
    // An event posted now still gets its turn, which shows that the thread of the window is not
    // blocked on the held write.
    EXPECT_TRUE(next_event_runs());
    EXPECT_EQ(w().get_workspace_save_state(), ui::WorkspaceSaveState::SavePending);
    EXPECT_EQ(key_store->session_keys->get().qwen_workspace_id, std::nullopt) << "sessions take it once it is stored";

    release_writes();
    EXPECT_TRUE(pump_until([&] { return w().get_workspace_save_state() == ui::WorkspaceSaveState::Saved; }));
    EXPECT_EQ(text(w().get_workspace_id_text()), "ws-held");
    EXPECT_EQ(key_store->session_keys->get().qwen_workspace_id, std::optional<std::string>("ws-held"));
    EXPECT_EQ(workers.saves.back().qwen_workspace_id, "ws-held");
}

TEST_F(BackgroundSaves, TwoQuickWorkspaceSavesEndWithTheNewerOneWrittenAndShown) {
    hold_writes();
    emit w().service_keys().workspace_save_requested(QStringLiteral("ws-first"));
    emit w().service_keys().workspace_save_requested(QStringLiteral("ws-second"));
    // Lets anything the two requests queued run while no write has ended, so the release below is
    // what brings the outcomes.
    EXPECT_TRUE(next_event_runs());
    release_writes();
    ctx->settings_writer->flush();
    EXPECT_TRUE(pump_until([&] { return text(w().get_workspace_id_text()) == "ws-second"; }));
    ASSERT_FALSE(workers.saves.empty());
    EXPECT_EQ(workers.saves.back().qwen_workspace_id, "ws-second") << "no older snapshot lands after the newer one";
    EXPECT_EQ(w().get_workspace_save_state(), ui::WorkspaceSaveState::Saved);
    EXPECT_EQ(ctx->settings->lock()->qwen_workspace_id, "ws-second");
}

// The settings row hands over every keystroke: older saves ending late never decide the state.
TEST_F(BackgroundSaves, KeystrokeWorkspaceSavesEndingLateLeaveTheNewestOutcomeShown) {
    // An entry containing a dot or ending in a hyphen is refused and leaves the last accepted id
    // stored. Typing "w", "ws", "ws-" thus ends with the state `Invalid` and "ws" in the settings,
    // even though the write of "ws" ends after the refusal.
    const struct {
        const char* name;
        std::vector<const char*> typed;
        ui::WorkspaceSaveState state;
        const char* stored;
    } cases[] = {
        {"a refusal after pending saves", {"ws-a", "ws-ab", "ws-ab."}, ui::WorkspaceSaveState::Invalid, "ws-ab"},
        {"a valid entry after a refusal", {"ws-a", "ws-a.", "ws-a.b"}, ui::WorkspaceSaveState::Invalid, "ws-a"},
        {"pending saves only", {"w", "ws", "ws-"}, ui::WorkspaceSaveState::Invalid, "ws"},
        {"the last of three saved", {"x", "xy", "xyz"}, ui::WorkspaceSaveState::Saved, "xyz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new gate holds from the start, but the release in the previous pass opened this one,
        // so it has to be closed again before the next writer is made.
        gate.hold();
        hold_writes();
        for (const char* typed : c.typed) emit w().service_keys().workspace_save_requested(QString::fromUtf8(typed));
        EXPECT_TRUE(next_event_runs());
        release_writes();
        ctx->settings_writer->flush();
        EXPECT_TRUE(pump_until([&] { return text(w().get_workspace_id_text()) == c.stored; }));
        // One more turn of the event loop after the id has settled gives a late report of an older
        // save its chance to overwrite the state before it is checked.
        EXPECT_TRUE(next_event_runs());
        EXPECT_EQ(w().get_workspace_save_state(), c.state);
        EXPECT_EQ(ctx->settings->lock()->qwen_workspace_id, c.stored);
    }
}

TEST_F(BackgroundSaves, AHeldFailingWriteShowsItsTextOnceItEndsAndPutsTheOldValueBack) {
    ctx->settings->lock()->translation_node = NodePreference::Auto;
    // The error is in place before the gated writer exists, so its first write already fails.
    // Calling `set_save_error` once a write is held would flush, and that flush could not end
    // before the release.
    workers.save_error = "disk full";
    hold_writes();
    // The picker shows the choice before it fires.
    w().set_service_node_index(ui::ServiceNode::Singapore);
    emit w().service_keys().service_node_requested(ui::ServiceNode::Singapore);
    EXPECT_TRUE(next_event_runs());
    EXPECT_EQ(text(prop("session_error_text")), "") << "nothing is known before the write ends";
    release_writes();
    EXPECT_TRUE(pump_until([&] { return text(prop("session_error_text")) == "节点设置保存失败：disk full"; }));
    // Both the settings and the picker return to the automatic node, the value from before the
    // request, although the failure arrived long after the handler had returned.
    EXPECT_EQ(ctx->settings->lock()->translation_node, NodePreference::Auto);
    EXPECT_EQ(w().get_service_node_index(), ui::ServiceNode::Automatic);
}

}  // namespace
