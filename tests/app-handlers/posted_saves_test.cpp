// The voice choices, the voice library, the ear monitor, the setup tips, the meeting languages and
// the venue hand their saves to the background writer: the choice stands in memory at once, the UI thread goes on while the
// write is held, and a write that fails puts the old value back and says so.
#include "setup/cable_check_window.hpp"
#include "session/window/audio_controls.hpp"
#include "settings_window/meeting_language_control.hpp"
#include "settings_window/settings_controls.hpp"
#include "handler_fixture.hpp"
#include "settings/languages.hpp"
#include "settings/meeting_languages.hpp"
#include "venue/venue_runner.hpp"
#include "voices/voice_texts.hpp"
#include "voices/window/voice_picker.hpp"

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <string>

namespace {

using namespace handler_test;

// Builds an active saved Doubao voice in a prepaid slot. The speaker id goes into the slot and the
// clone alike, so prepaid_voice("S_pre") is labelled "Host S_pre" and is selected by the id
// "S_pre". The pointer must not be null, because it is appended to a std::string.
SavedDoubaoVoice prepaid_voice(const char* speaker) {
    return SavedDoubaoVoice{std::string("Host ") + speaker,
                            DoubaoClonedVoice{DoubaoVoiceSlot{DoubaoVoiceSlot::Prepaid{speaker}}, speaker,
                                              DoubaoVoiceState::Active, 5, std::nullopt},
                            false};
}

// Puts a gate between the handlers and the settings file: a test makes a choice, checks the state
// while the write is held, then releases the gate and waits for the outcome on the UI thread. The
// gate begins held, so a test that makes one choice needs no hold() of its own.
class PostedSaves : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        writer = gate.writer(recorded_save());
        save = wiring::device_window::posted_save(writer);
        w().set_voice_settings_error(QString());
    }
    void TearDown() override {
        // No outcome of this test may reach the next one's window.
        gate.release();
        // The gate is released before this, so no write is still held when the writer stops. The
        // events are then processed while the window still exists, which lets outcomes already
        // queued for it run before the base class takes it down.
        writer->stop();
        QCoreApplication::processEvents();
        HandlerTest::TearDown();
    }
    // Returns a copy taken under the lock. The lock is gone by the end of the statement, so an
    // assertion on the copy never keeps a handler or the writer waiting.
    Settings live() const { return *ctx->settings->lock(); }
    // The writer's saves, each outcome counted in `outcomes` once the UI thread has heard it.
    settings::SettingsSave counted_save(int& outcomes) const {
        return [posted = wiring::device_window::posted_save(writer), &outcomes](const Settings& s,
                                                                               audio_setup::SaveOutcome then) {
            // The handler's own callback runs before the count goes up, so a test that sees the
            // expected count knows the rollback or error text is already in place. Failed writes
            // count as well. The counter is held by reference, so a test has to wait for all its
            // outcomes before the counter goes out of scope.
            posted(s, [&outcomes, then = std::move(then)](const audio_setup::SaveStatus& saved) {
                then(saved);
                ++outcomes;
            });
        };
    }

    HeldWrites gate;
    std::shared_ptr<settings::SettingsWriter> writer;
    // Made from the writer that SetUp built. A test that replaces the writer must also build this
    // again, or its choices would still go to the stopped one.
    settings::SettingsSave save;
};

// One case per outcome of the write: the choice shown at once stays, or goes back with the reason.
TEST_F(PostedSaves, AVoiceChoiceStandsWhileItsWriteIsHeldAndItsOutcomeArrivesLater) {
    struct Case {
        const char* name;
        const char* write_error;
        const char* selected_after;
        const char* error_after;
    };
    const Case cases[] = {
        {"written", nullptr, "S_pre", ""},
        {"the write fails", "disk full", "", "音色设置保存失败，请重试"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Closes the gate again for the second round, since the first one ends with it released.
        gate.hold();
        {
            auto s = ctx->settings->lock();
            s->doubao_clones = {prepaid_voice("S_pre")};
            // An empty selection is the old value here, so a failed write has to bring back "" and
            // not an earlier round's "S_pre".
            s->selected_doubao_clone.clear();
        }
        workers.save_error = c.write_error ? std::optional<std::string>(c.write_error) : std::nullopt;
        wiring::save_voice_choice(w(), ctx->settings, {}, ui::VoiceSettingsRecord{ui::ServiceProvider::Doubao, QStringLiteral("S_pre")}, save);
        EXPECT_TRUE(gate.held()) << "the handler returned with its write still held";
        EXPECT_TRUE(next_event_runs());
        EXPECT_EQ(live().selected_doubao_clone, "S_pre") << "a start reads the choice at once";
        EXPECT_EQ(prop("voice_settings_error"), "");

        gate.release();
        // The written case expects an empty error line, which is already there, so the wait below
        // cannot tell that the outcome has come. The flush and the extra event after the wait give
        // it the chance to arrive before the checks.
        writer->flush();
        EXPECT_TRUE(pump_until([&] { return prop("voice_settings_error") == QString::fromUtf8(c.error_after); }));
        EXPECT_TRUE(next_event_runs());
        EXPECT_EQ(live().selected_doubao_clone, c.selected_after);
        EXPECT_EQ(prop("voice_settings_error"), QString::fromUtf8(c.error_after));
        ASSERT_FALSE(workers.saves.empty());
        EXPECT_EQ(workers.saves.back().selected_doubao_clone, "S_pre") << "the choice went to the writer";
    }
}

TEST_F(PostedSaves, AFailedQwenVoiceWritePutsTheOldVoiceBackIntoTheSettingsAndThePicker) {
    // Fills the picker from the stored settings first, so the index remembered next is the one a
    // rollback must return to.
    wiring::refresh_voice_picker(w(), live());
    const QString before = prop("qwen_voice_index");
    workers.save_error = "disk full";
    EXPECT_TRUE(wiring::change_voice(w(), ctx->settings, 2, save)) << "the new voice applies from the next start";
    EXPECT_TRUE(next_event_runs());
    EXPECT_EQ(live().qwen_voice, "Cindy");
    EXPECT_NE(prop("qwen_voice_index"), before);

    gate.release();
    EXPECT_TRUE(pump_until([&] { return prop("voice_settings_error") == QStringLiteral("音色设置保存失败，请重试"); }));
    // The failed write must undo the whole choice: the voice name returns to its default and the
    // real-time clone flag is on again. The error text is the signal that the outcome has been
    // handled, so these are checked only after it shows.
    EXPECT_EQ(live().qwen_voice, Settings{}.qwen_voice);
    EXPECT_TRUE(live().qwen_realtime_clone);
    EXPECT_EQ(prop("qwen_voice_index"), before);
}

// The earlier write's failure arrives after the later choice was shown; the later write, which
// lands after it, takes its line away again.
TEST_F(PostedSaves, ALaterChoiceStaysWhenAnEarlierWriteFails) {
    // The fixture's writer is stopped before another takes its place. The new one fails by content
    // and not by order: a snapshot that selects "S_one" is refused, any other is recorded.
    writer->stop();
    writer = gate.writer([this](const Settings& s) -> actions::CommandStatus {
        if (s.selected_doubao_clone == "S_one") return settings::settings_not_written("disk full");
        return record_save(s);
    });
    int outcomes = 0;
    save = counted_save(outcomes);
    ctx->settings->lock()->doubao_clones = {prepaid_voice("S_one"), prepaid_voice("S_two")};
    wiring::save_voice_choice(w(), ctx->settings, {}, ui::VoiceSettingsRecord{ui::ServiceProvider::Doubao, QStringLiteral("S_one")}, save);
    // Once the first write has reached the gate, its snapshot with "S_one" is fixed, and "S_two"
    // can only travel in a later write. Without this wait the test could not count on one failure
    // followed by one success.
    gate.wait_for_arrivals(1);
    wiring::save_voice_choice(w(), ctx->settings, {}, ui::VoiceSettingsRecord{ui::ServiceProvider::Doubao, QStringLiteral("S_two")}, save);
    gate.release();
    writer->flush();
    EXPECT_TRUE(pump_until([&] { return outcomes == 2; }));
    // The rollback for "S_one" must notice that the selection has moved on. Putting back its old
    // value blindly would lose "S_two".
    EXPECT_EQ(live().selected_doubao_clone, "S_two") << "the newer choice was written and stays";
    ASSERT_FALSE(workers.saves.empty());
    EXPECT_EQ(workers.saves.back().selected_doubao_clone, "S_two");
    EXPECT_EQ(prop("voice_settings_error"), "") << "the choice shown is the one on disk";
}

// The Qwen voice's change is told (and the directions stopped) only once it is on disk: never
// while its write is held, never for a write that failed and took the choice back.
TEST_F(PostedSaves, AQwenVoiceIsToldChangedOnlyOnceItsWriteLands) {
    struct Case {
        const char* name;
        std::optional<std::string> write_error;
        int told;
    };
    const Case cases[] = {
        {"written", std::nullopt, 1},
        {"the write fails", "disk full", 0},
    };
    // Each round starts from default settings, an empty error line and a closed gate. Otherwise
    // the voice written in the first round would already be selected in the second, and choosing
    // index 2 would change nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        *ctx->settings->lock() = Settings{};
        w().set_voice_settings_error(QString());
        gate.hold();
        workers.save_error = c.write_error;
        int told = 0;
        EXPECT_TRUE(wiring::change_voice(w(), ctx->settings, 2, save, [&] { ++told; }));
        EXPECT_TRUE(next_event_runs());
        EXPECT_EQ(told, 0) << "told while the write is held";
        gate.release();
        writer->flush();
        // Either outcome ends the wait: the callback in the written case, the error text in the
        // failed one. One more event runs before the exact count is compared, so that a late or
        // second call would be noticed.
        EXPECT_TRUE(pump_until([&] {
            return told > 0 || prop("voice_settings_error") == QStringLiteral("音色设置保存失败，请重试");
        }));
        EXPECT_TRUE(next_event_runs());
        EXPECT_EQ(told, c.told);
    }
}

// Whichever list makes the later choice, its write that lands after the earlier one's failure
// takes the failure's line away.
TEST_F(PostedSaves, AFailedVoiceWritesLineGoesWhenALaterWriteLands) {
    writer->stop();
    // Atomic because the writer's thread raises it while the test's thread reads it at the end.
    std::atomic<int> writes{0};
    // The first write of each pair fails.
    writer = gate.writer([this, &writes](const Settings& s) -> actions::CommandStatus {
        // Counting from 0, writes 0, 2 and 4 fail and writes 1, 3 and 5 land. This pairing holds
        // only while every round makes exactly two writes.
        if (writes++ % 2 == 0) return settings::settings_not_written("disk full");
        return record_save(s);
    });
    int outcomes = 0;
    save = counted_save(outcomes);
    struct Case {
        const char* name;
        std::function<void()> choose;
    };
    const Case cases[] = {
        {"a Qwen voice", [&] { (void)wiring::change_voice(w(), ctx->settings, 2, save); }},
        {"a Doubao option", [&] { wiring::choose_doubao_voice_option(w(), ctx->settings, 1, save); }},
        {"a saved Doubao voice",
         [&] {
             wiring::save_voice_choice(w(), ctx->settings, {},
                                       ui::VoiceSettingsRecord{ui::ServiceProvider::Doubao, QStringLiteral("S_pre")}, save);
         }},
    };
    // Counts arrivals over all rounds, as the gate is never replaced: the rounds wait for arrival
    // 1, 3 and 5. The second increment in each round stands for the later choice's write, which
    // arrives only after the release.
    int arrivals = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        *ctx->settings->lock() = Settings{};
        ctx->settings->lock()->doubao_clones = {prepaid_voice("S_pre")};
        gate.hold();
        wiring::choose_doubao_voice_option(w(), ctx->settings, 2, save);
        gate.wait_for_arrivals(++arrivals);
        c.choose();
        ++arrivals;
        // Read while the gate is still closed, so neither outcome of this round is in it and the
        // wait can ask for exactly two more.
        const int before = outcomes;
        gate.release();
        writer->flush();
        // Stops the test on a missing outcome, because a further round would start with the pairs
        // out of step.
        ASSERT_TRUE(pump_until([&] { return outcomes == before + 2; }));
        EXPECT_EQ(prop("voice_settings_error"), "") << "the later choice is on disk";
    }
    // Three rounds of two writes each; any other number would mean that a choice was not written
    // or was written twice.
    EXPECT_EQ(writes, 6);
}

TEST_F(PostedSaves, TheVoiceLibrarysChoiceIsShownAtOnceAndAFailedWriteTakesItBack) {
    ctx->settings->lock()->doubao_clones = {prepaid_voice("S_pre")};
    voices::VoiceLibraryController library({ctx->settings, [] { return providers::ProviderKeys{}; }, save,
                                            [](const voices::SavedVoiceLabels&) {}});
    // The page is changed a second time when the write's outcome arrives, so it has to live until
    // then.
    voices::VoiceLibraryPage page;
    page.open = true;
    page.provider_doubao = true;
    workers.save_error = "disk full";
    library.use_saved_voice(page, "S_pre");
    EXPECT_TRUE(next_event_runs());
    EXPECT_EQ(page.query_state, 6) << "chosen";
    ASSERT_EQ(page.rows.size(), 1u);
    EXPECT_TRUE(page.rows[0].selected);
    EXPECT_EQ(live().selected_doubao_clone, "S_pre");

    gate.release();
    // The message is what the wait looks for; the row's mark, the state (6 back to 0) and the
    // stored id must all be restored by the time it shows.
    EXPECT_TRUE(pump_until([&] { return voices::query_message_text(page.message, false) == voices::kVoiceSaveFailed; }));
    EXPECT_FALSE(page.rows[0].selected);
    EXPECT_EQ(page.query_state, 0);
    EXPECT_EQ(live().selected_doubao_clone, "");
}

TEST_F(PostedSaves, TheEarMonitorGoesOnAtOnceAndAFailedWriteNeverLeavesItLouder) {
    {
        auto s = ctx->settings->lock();
        s->speak_monitor_enabled = false;
        s->speak_monitor_volume = 15;
    }
    auto monitor = audio::SpeakMonitor::create(std::make_shared<std::atomic<std::uint64_t>>(0), false, 0);
    // The lowest bit of the monitor's state tells whether it is on.
    auto monitor_on = [&] { return (monitor->state() & 1) != 0; };
    wiring::apply_speak_monitor_settings(w(), ctx->settings, monitor, save);
    w().set_monitor_error_text(QString());
    workers.save_error = "disk full";
    // The switch request carries only on or off. The volume is set on the window beforehand, and
    // the handler has to take the 40 from there.
    w().set_monitor_volume(40);
    emit w().devices_controller().monitor_switch_requested(true);
    EXPECT_TRUE(gate.held());
    EXPECT_TRUE(next_event_runs());
    EXPECT_TRUE(monitor_on());
    EXPECT_EQ(monitor->volume(), 40u);
    EXPECT_TRUE(live().speak_monitor_enabled);

    gate.release();
    EXPECT_TRUE(pump_until([&] { return prop("monitor_error_text") == QStringLiteral("无法保存耳返设置，已恢复原设置。"); }));
    // The old state must return in three places: the monitor itself, the window's controls and the
    // settings. The volume goes from 40 back to the stored 15, not to the 0 the monitor was
    // created with.
    EXPECT_FALSE(monitor_on());
    EXPECT_FALSE(w().get_monitor_enabled());
    EXPECT_EQ(monitor->volume(), 15u);
    EXPECT_EQ(w().get_monitor_volume(), 15);
    EXPECT_FALSE(live().speak_monitor_enabled);
    EXPECT_EQ(live().speak_monitor_volume, 15);
}

TEST_F(PostedSaves, FinishedSetupTipsStayFinishedAndAFailedWriteSaysWhyLater) {
    wiring::ConfigurationCoach coach(w(), ctx->settings, save);
    w().write_for_test("onboarding_save_error", QString());
    workers.save_error = "disk full";
    emit w().navigation().setup_tips_finished();
    EXPECT_TRUE(next_event_runs());
    EXPECT_TRUE(live().configuration_coach_complete) << "not offered again in this run";
    EXPECT_EQ(prop("onboarding_save_error"), "");
    gate.release();
    EXPECT_TRUE(pump_until([&] { return prop("onboarding_save_error").contains(QStringLiteral("（disk full）")); }));
    // Unlike the voice and venue choices, this flag is not put back by a failed write; only the
    // error text tells of the failure.
    EXPECT_TRUE(live().configuration_coach_complete);
}

// Adds the language direction shared with the engine, so a test can check it beside the settings.
// The handler is built on request, after the test has prepared the settings it should start from.
class PostedLanguageSaves : public PostedSaves {
protected:
    std::shared_ptr<wiring::MeetingLanguages> languages() {
        return std::make_shared<wiring::MeetingLanguages>(wiring::MeetingLanguages::Deps{
            w().as_weak(), ctx->settings, direction, save, [this] { ++direction_changes; }, nullptr});
    }
    std::shared_ptr<engine::Shared<api::LanguageDirection>> direction =
        std::make_shared<engine::Shared<api::LanguageDirection>>(api::LanguageDirection::zh_en());
    int direction_changes = 0;
};

TEST_F(PostedLanguageSaves, AStartReadsTheCorrectedLanguagesWhileTheirWriteIsHeld) {
    // The stored pair en->ja is one that refresh corrects to en-zh. The shared direction starts as
    // zh_en, so finding en_zh there shows that the correction reached it too and not only the
    // settings.
    ctx->settings->lock()->direction = api::LanguageDirection::parse("en->ja").value();
    auto m = languages();
    EXPECT_TRUE(m->refresh(true)) << "the start path goes on with the languages in memory";
    EXPECT_TRUE(gate.held());
    EXPECT_EQ(live().direction.to_text(), "en-zh");
    EXPECT_EQ(direction->get(), api::LanguageDirection::en_zh());
    gate.release();
    writer->flush();
    EXPECT_TRUE(next_event_runs());
    ASSERT_FALSE(workers.saves.empty());
    EXPECT_EQ(workers.saves.back().direction.to_text(), "en-zh");
    EXPECT_EQ(prop("session_error_text"), "");
}

// The text lasts until a later write lands (the writer's own retry, or any other save), and
// nothing brings it back.
TEST_F(PostedLanguageSaves, AFailedRouteLanguageWriteShowsItsTextUntilALaterWriteLandsAndPutsTheOldLanguagesBack) {
    actions::end_save_failure_when_saves_land(*writer, w().as_weak());
    ctx->settings->lock()->provider = api::ProviderKind::Qwen;
    const auto before = meeting_languages::resolved_qwen_languages(live());
    auto m = languages();
    workers.save_error = "disk full";
    const auto outputs = languages::qwen_output_languages();
    // Takes the first output language that differs from the current one, so the selection is a
    // real change. Its distance from the start of the list is the index passed on, which is why
    // reaching the end must stop the test.
    const auto other = std::find_if(outputs.begin(), outputs.end(), [&](auto code) { return code != before.speak_output; });
    ASSERT_NE(other, outputs.end());
    m->select_qwen_language(ui::LanguageSlot::SpeakOutput, static_cast<int>(other - outputs.begin()));
    EXPECT_TRUE(next_event_runs());
    ASSERT_TRUE(live().qwen_meeting_languages);
    EXPECT_NE(*live().qwen_meeting_languages, before);
    EXPECT_EQ(prop("session_error_text"), "");

    gate.release();
    EXPECT_TRUE(pump_until([&] { return prop("session_error_text") == QStringLiteral("语言设置保存失败，请重试"); }));
    // Compares the languages as resolved, so it checks what is in effect and not how the stored
    // optional expresses it.
    EXPECT_EQ(meeting_languages::resolved_qwen_languages(live()), before);

    // Another write on the full disk keeps it.
    writer->submit(live());
    writer->flush();
    // Nothing new is expected on the line, so there is no text to wait for. The events are
    // processed once after the flush, and then the old text must still be there.
    QCoreApplication::processEvents();
    EXPECT_EQ(prop("session_error_text"), QStringLiteral("语言设置保存失败，请重试"));

    workers.save_error.reset();
    writer->submit(live());
    writer->flush();
    EXPECT_TRUE(pump_until([&] { return prop("session_error_text").isEmpty(); })) << prop("session_error_text").toStdString();
    // Puts an unrelated message on the same line and clears it, which would uncover the language
    // failure if it were still held beneath.
    w().set_session_error_text(QStringLiteral("连接中断"));
    w().set_session_error_text(QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(prop("session_error_text"), "");
}

TEST_F(PostedSaves, AVenueEditStandsWhileItsWriteIsHeldAndAFailedWritePutsTheOldVenueBack) {
    venue::VenueDeps deps;
    deps.settings = ctx->settings;
    deps.save = save;
    deps.scan = [] { return Result<venue::VenueDevices, Error>(venue::VenueDevices{}); };
    auto created = venue::VenueRunner::create(std::move(deps));
    ASSERT_TRUE(created) << created.error().to_string();
    auto runner = std::move(created).value();
    const vokari::api::ProviderKind provider_before = live().venue.provider;
    // Picks a service option that differs from the stored one: 0 if Qwen is stored, otherwise 3.
    // Choosing the current service would leave nothing to roll back.
    const int other = provider_before == vokari::api::ProviderKind::Qwen ? 0 : 3;
    workers.save_error = "disk full";
    ASSERT_TRUE(runner->save_setting(static_cast<int>(venue::VenueField::Service), other, false));
    EXPECT_TRUE(next_event_runs());
    EXPECT_NE(live().venue.provider, provider_before) << "a start reads the edit at once";
    EXPECT_EQ(runner->snapshot().status_message(false), "");

    gate.release();
    // Takes a new snapshot on each try, since the outcome reaches the runner only while events are
    // being processed. The message includes the write's own reason, and the old provider must be
    // back once it shows.
    EXPECT_TRUE(pump_until([&] { return runner->snapshot().status_message(false) == "会场配置保存失败：disk full"; }));
    EXPECT_EQ(live().venue.provider, provider_before);
}

}  // namespace
