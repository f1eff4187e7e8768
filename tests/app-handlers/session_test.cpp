// Start and stop of a meeting translation against the engine's real command state, with
// recording stand-ins for the microphone follower and the listen-source worker.
#include "handler_fixture.hpp"

#include <QSignalSpy>

#include "startup/window_engine_ui.hpp"
#include "history/history_handlers.hpp"
#include "vokari/archive/history.hpp"
#include "vokari/runtime_text/runtime_text.hpp"
#include "vokari/ui/history_controller.hpp"
#include "vokari/ui/window_states.hpp"

namespace {

using namespace handler_test;
using actions::AudioSelection;
using actions::DeviceChoice;
using actions::ListenSource;

// Baseline audio state in which both directions can run. Index 1 in both lists steps past the
// "off" entry at index 0 to a real microphone and to system sound. Tests take one part away from
// it: without virtual_mic_ready the speak side is not started, and without voice_output_ready the
// listen side is not. The outputs list is left at its default, so tests that need an output append
// their own.
AudioSelection both_routes_ready() {
    AudioSelection a;
    a.microphones = {DeviceChoice::off(), DeviceChoice::device("mic-1", "USB Mic")};
    a.speak_input_index = 1;
    a.listen_sources = {ListenSource::off(), ListenSource::system()};
    a.listen_source_index = 1;
    a.virtual_mic_ready = a.speak_input_ready = a.voice_output_ready = a.listen_source_ready = true;
    return a;
}

// Gives a test an empty archive in its own temporary folder, four provider keys, both routes ready
// and the session handlers connected. Table tests call SetUp and TearDown by hand around a case to
// get fresh state, so SetUp can run twice in a row before the first case and TearDown twice after
// the last.
class StartStop : public HandlerTest {
protected:
    // The base goes first because the lines below write through ctx. The history, keys and audio
    // are in place before the handlers are registered.
    void SetUp() override {
        HandlerTest::SetUp();
        folder = temp_folder("start");
        auto loaded = archive::ArchiveHistory::load(folder);
        // A failed load leaves SetUp here, before value() is taken from a result that holds none.
        ASSERT_TRUE(loaded);
        ctx->history = archive::make_shared_history(std::move(loaded).value());
        // One flag per provider, at the index of its ProviderKind value. With all four set, a
        // start is not refused for a missing personal key.
        ctx->provider_keys->set({true, true, true, true});
        *ctx->audio = both_routes_ready();
        // Connects the controller's signals to the handlers. Without it, the stop_requested
        // emitted by the tests would reach nothing.
        actions::register_session_handlers(w(), ctx);
    }
    // Undoes SetUp in reverse: the base first, then the folder. remove_all on a folder that is
    // already gone just removes nothing, so a second call after a table test does no harm to the
    // folder part.
    void TearDown() override {
        HandlerTest::TearDown();
        std::filesystem::remove_all(folder);
    }
    // Returns a copy, so the lock ends with the call and the result stays valid when the history
    // changes afterwards. It takes the lock itself; callers use it where they hold no history
    // guard of their own.
    std::optional<archive::Session> open_session() {
        auto guard = archive::lock_history(*ctx->history);
        if (const auto* s = guard->open_session()) return *s;
        return std::nullopt;
    }
    // A start as the session button takes it once the controller's own checks passed: the
    // program's check, then, where it admits the start, "connecting" on screen and the start.
    bool start() {
        // A refusal returns before session_active is touched, so a caller can tell a start that
        // was never shown from one that was shown and then ended.
        if (!actions::admit_start(w(), *ctx)) return false;
        w().set_session_active(true);
        actions::start_translation(w(), *ctx);
        return true;
    }
    std::filesystem::path folder;
};

// The history page stays open while a session starts: the session joins its lists, under the
// page's search text, as soon as its first caption is archived, as the engine reports it.
TEST_F(StartStop, TheSessionListsShowASessionThatStartsOnceItHasACaption) {
    // search is the text typed on the history page; listed is how many sessions should then pass
    // it. The same session is expected under an empty search (1) and hidden by one that matches
    // nothing (0).
    struct Case {
        const char* search;
        int listed;
    };
    // Two lists are compared: this one follows the search text, while the recent sessions below
    // ignore it. For "no-such-session" the expected counts are 0 here and 1 there.
    const auto listed = [] { return w().history_controller().shown_sessions().size(); };
    const auto recent = [] { return w().history_controller().shown_recent_sessions().size(); };
    for (const Case c : {Case{"", 1}, Case{"no-such-session", 0}}) {
        SCOPED_TRACE(c.search);
        w().set_session_mode(ui::SessionMode::Archive);
        w().history_controller().set_search_text(QString::fromUtf8(c.search));
        // This test leaves out the admission check and goes straight to the start, because it is
        // about the lists and not about who may start.
        w().set_session_active(true);
        actions::start_translation(w(), *ctx);
        ASSERT_TRUE(open_session());
        EXPECT_EQ(listed(), 0u) << "no caption yet";
        {
            // The inner block drops the guard before session_listed is handed the same history, so
            // the lock is free for whatever the window does with it.
            auto guard = archive::lock_history(*ctx->history);
            ASSERT_TRUE(guard->sync_captions({{"你好", "Hello", true}}));
        }
        wiring::WindowEngineUi(w().as_weak()).session_listed(ctx->history);
        // Waits on the recent list because it reaches 1 in both cases. Waiting for the searched
        // list would end at once in the case that expects 0, before the news had arrived, and
        // would prove nothing.
        ASSERT_TRUE(pump_until([&] { return recent() == 1; }));
        EXPECT_EQ(listed(), static_cast<std::size_t>(c.listed));
        emit w().session_controller().stop_requested();
        drain();
        // The next start begins with an empty archive again.
        auto guard = archive::lock_history(*ctx->history);
        // Iterates over a copy, since delete_session changes guard->sessions and would invalidate
        // the iterators of a loop over the original.
        for (const auto& s : std::vector(guard->sessions)) ASSERT_TRUE(archive::delete_session(*guard, s.id));
        // The page's lists are separate from the archive and are emptied by hand; otherwise the
        // next case's "no caption yet" check would count the session deleted above.
        w().history_controller().show_recent_sessions({});
        w().history_controller().show_sessions({});
    }
}

// Follows the two-step start. start_translation sends a stop for both directions and arms a
// restart for them; consume_restarts later turns an armed restart into a start command once that
// side's input reports ready. With a stop of generation g, the speak start goes out as g + 1.
TEST_F(StartStop, StartArmsBothDirectionsAndTheirReadinessStartsThem) {
    ctx->language_direction->set(api::LanguageDirection::en_zh());
    w().set_session_active(true);  // as the start button leaves it
    actions::start_translation(w(), *ctx);

    // Nothing but stops may go out at this point: speak first, then listen. The start commands
    // wait for the inputs.
    const auto stops = drain();
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0].direction, engine::kSpeak);
    EXPECT_FALSE(stops[0].start);
    EXPECT_EQ(stops[1].direction, engine::kListen);
    EXPECT_EQ(stops[0].requested_directions, (std::array<bool, 2>{true, true}));
    // The open record is the engine's archive context, begun before the directions.
    const auto open = open_session();
    ASSERT_TRUE(open);
    // The stop already carries the id of the open record, which shows that the record was begun
    // before the commands were sent.
    EXPECT_EQ(stops[0].archive_context, open->id);
    EXPECT_EQ(open->provider, "Doubao AST 2.0 · 个人 API");
    EXPECT_EQ(open->direction, "English ⇄ 中文");
    EXPECT_EQ(open->source_code, "en");
    EXPECT_EQ(open->target_code, "zh");

    EXPECT_TRUE(ctx->speak_restart.pending);
    // The armed restart remembers the generation of the stop it belongs to. That number later
    // tells a restart that still applies from one overtaken by a newer command.
    EXPECT_EQ(ctx->speak_restart.generation, stops[0].generation);
    // The device id "mic-1" reaches the follower as "uid:mic-1". An entry of nullopt in this list
    // is a release of the microphone.
    EXPECT_EQ(workers.microphone, (std::vector<std::optional<std::string>>{"uid:mic-1"}));
    // requests() hands over the listen requests gathered so far and starts afresh, so a later call
    // sees just the newer ones.
    const auto asked = requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].source, ListenSource::system());
    // The inputs must report ready again before anything starts.
    actions::consume_restarts(w().as_weak(), *ctx);
    // The baseline had speak_input_ready set, yet nothing starts: the start must have cleared it,
    // or a stale "ready" from before the stop would let the direction begin too early.
    EXPECT_TRUE(drain().empty());

    // Readiness comes back for the speak side alone, so exactly one start follows and the listen
    // restart stays armed.
    ctx->audio->speak_input_ready = true;
    actions::consume_restarts(w().as_weak(), *ctx);
    auto starts = drain();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].direction, engine::kSpeak);
    ASSERT_TRUE(starts[0].start);
    // The start takes the next generation after the stop that armed it, so the engine sees it as
    // the newer command.
    EXPECT_EQ(starts[0].generation, stops[0].generation + 1);
    EXPECT_EQ(starts[0].start->setting, api::LanguageDirection::en_zh());
    EXPECT_FALSE(ctx->speak_restart.pending);
    EXPECT_TRUE(ctx->listen_restart.pending);
    EXPECT_TRUE(w().get_session_active());
}

// A deferred start the engine can no longer take ends the session and says why, once.
TEST_F(StartStop, ADeferredStartToAGoneEngineEndsTheSessionWithItsLine) {
    // Arms the speak side in the ordinary way, then closes the command queue while the restart is
    // still waiting. The failure therefore shows up inside consume_restarts and not in the start
    // itself.
    w().set_session_active(true);
    actions::start_translation(w(), *ctx);
    ASSERT_TRUE(ctx->speak_restart.pending);
    ctx->audio->speak_input_ready = true;
    // Must come after start_translation, whose stops still need a working queue, and before
    // consume_restarts, whose start is the one to be turned away.
    engine_commands.close_and_discard();
    actions::consume_restarts(w().as_weak(), *ctx);
    // The restart is disarmed although its command did not get through, so later readiness news
    // does not try again.
    EXPECT_FALSE(ctx->speak_restart.pending);
    EXPECT_FALSE(w().get_session_active());
    EXPECT_EQ(text(prop("session_error_text")), "音频会话控制线程已关闭");
}

// A refused start is refused before anything of it is shown: nothing runs, is recorded or is
// asked of the inputs, and "connecting" never shows.
TEST_F(StartStop, RefusalsChangeNothingButTheirText) {
    // arrange breaks one precondition after a fresh SetUp; error is the line the refusal must
    // leave. The pending start is refused by the session button itself, so that case goes through
    // press_session_button and the rest through start().
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* error;  // nullptr: no text
        bool held_by_the_button = false;  // the session button's own hold, before the program's check
    };
    const Case cases[] = {
        {"start pending", [&] { w().set_start_pending(true); }, nullptr, true},
        {"venue live", [&] { w().set_venue_live(true); }, "请先停止会场口译"},
        {"languages unusable", [&] { languages->usable = false; }, nullptr},
        {"no personal key", [&] { ctx->provider_keys->set({false, false, false, false}); }, "请配置个人密钥"},
        {"signed out", [&] { stand_ins->signed_in.reset(); }, "需要登录"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh state for the case, so one refusal's error text or a changed precondition cannot
        // carry over into the next.
        SetUp();
        c.arrange();
        // Taken after arrange and compared at the end: an unchanged generation shows that no speak
        // command was even numbered.
        const auto before = generation(engine::kSpeak);
        // Counts changes of session_active from here on. A brief switch to true and back would
        // pass the plain check of the final value but raises this count.
        QSignalSpy shown(&w().session_controller().session(), &ui::SessionState::session_active_changed);
        if (c.held_by_the_button) {
            w().session_controller().press_session_button();
        } else {
            EXPECT_FALSE(start());
        }
        EXPECT_EQ(shown.count(), 0);
        EXPECT_NE(w().session_controller().phase(), ui::SessionPhase::Connecting);
        EXPECT_FALSE(w().get_session_active());
        // A null error stands for "no text" and has to become "" first, as a std::string cannot be
        // compared with a null pointer.
        EXPECT_EQ(text(prop("session_error_text")), c.error ? c.error : "");
        EXPECT_TRUE(drain().empty());
        EXPECT_EQ(generation(engine::kSpeak), before);
        EXPECT_FALSE(open_session());
        EXPECT_TRUE(workers.microphone.empty());
        TearDown();
    }
}

// Walks the admission through account, access mode, provider and key. A refusal must leave its
// line, the idle status and no commands; an admitted start must leave no line and at least one
// command. The reserve is met inclusively: with 99'999 the balance is too low, with 100'000 the
// start goes through.
TEST_F(StartStop, TheSignedInAccountDecidesTheAdmission) {
    auto update_required = funded_account();
    // client_update is optional and empty until emplaced, so the block has to exist before its
    // required flag can be set.
    update_required.profile.client_update.emplace();
    update_required.profile.client_update->required = true;
    struct Case {
        const char* name;
        std::optional<actions::AccountSnapshot> account;
        AccessMode mode;
        api::ProviderKind provider;
        // Whether the case's own provider has a personal key. In managed mode it plays no part:
        // the two balance cases have none, and the one with enough balance is admitted.
        bool key;
        const char* error;  // nullptr: admitted
        const char* flag;   // the window flag the refusal raises, if any
    };
    const Case cases[] = {
        {"signed out with an own key", std::nullopt, AccessMode::PersonalKey, api::ProviderKind::Doubao, true, "需要登录", "sign_in_dialog_open"},
        {"client too old", update_required, AccessMode::PersonalKey, api::ProviderKind::Doubao, true, "请先升级 Vokari 客户端", "update_available"},
        {"own key missing", funded_account(), AccessMode::PersonalKey, api::ProviderKind::Qwen, false, "请配置个人密钥", "low_balance"},
        {"own Gemini key", funded_account(), AccessMode::PersonalKey, api::ProviderKind::Gemini, true, nullptr, nullptr},
        {"managed Gemini has no price", funded_account(), AccessMode::Managed, api::ProviderKind::Gemini, true, "所选模型价格暂不可用", nullptr},
        {"balance one micro short", funded_account(99'999), AccessMode::Managed, api::ProviderKind::Doubao, false, "余额不足", nullptr},
        {"balance equal to the reserve", funded_account(100'000), AccessMode::Managed, api::ProviderKind::Doubao, false, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Lowered first, so that a flag found raised afterwards comes from this refusal and not
        // from the window's starting state.
        for (const char* flag : {"sign_in_dialog_open", "update_available", "low_balance"}) {
            w().write_for_test(flag, false);
        }
        w().set_account_notice(QString());
        // An empty account means signed out. Signing in is asked for even when the user has a
        // personal key, as the first case shows.
        stand_ins->signed_in = c.account;
        ctx->settings->lock()->access_mode = c.mode;
        ctx->selected_provider->set(c.provider);
        // The braces zero the array, so just the slot of the chosen provider can be set. For Qwen
        // with key false, all four stay false and the start asks for a key.
        std::array<bool, 4> keys{};
        keys[static_cast<std::size_t>(c.provider)] = c.key;
        ctx->provider_keys->set(keys);
        EXPECT_EQ(start(), c.error == nullptr);
        if (c.error) {
            EXPECT_EQ(text(prop("session_error_text")), c.error);
            // The status line keeps its idle wording, so a refusal shows in the error line without
            // leaving the status at a connecting state.
            EXPECT_EQ(text(w().session_controller().status_text()), "准备就绪");
            EXPECT_FALSE(w().get_session_active());
            EXPECT_TRUE(drain().empty());
            if (c.flag) {
                // The flag is read by name from whichever state object of the window holds it.
                EXPECT_TRUE(w().state_holder(c.flag)->property(c.flag).toBool());
            }
        } else {
            EXPECT_EQ(text(prop("session_error_text")), "");
            EXPECT_FALSE(drain().empty());
        }
        // The window's access mode must follow the saved setting whether or not the start was
        // admitted. Both sides are reduced to "is it Managed" because they are different enum
        // types.
        EXPECT_EQ(w().get_access_mode() == ui::AccessMode::Managed, c.mode == AccessMode::Managed);
        // Too little to reserve a minute points the user to the recharge page.
        EXPECT_EQ(text(prop("account_notice")),
                  c.error && std::string_view(c.error) == "余额不足" ? "余额不足，请前往网页充值" : "");
        TearDown();
    }
}

// With neither direction possible there is nothing to open a record for or to send, but the start
// still has two effects: the elapsed time is reset and the pair {false, false} is stored for later
// commands.
TEST_F(StartStop, NeitherDirectionEnabledStoresThePairAndCommandsNothing) {
    ctx->audio->virtual_mic_ready = false;
    ctx->audio->voice_output_ready = false;
    // A leftover time, so the 00:00 below proves a reset and not merely an untouched default.
    w().set_session_elapsed_text(QStringLiteral("03:10"));
    actions::start_translation(w(), *ctx);
    EXPECT_TRUE(drain().empty());
    EXPECT_FALSE(open_session());
    EXPECT_EQ(text(prop("session_elapsed_text")), "00:00");
    // The stored pair shows on the next command that goes out.
    emit w().session_controller().stop_requested();
    const auto stops = drain();
    ASSERT_FALSE(stops.empty());
    // A stop is a handy carrier here: it goes out even though nothing runs, and it brings along
    // the stored pair.
    EXPECT_EQ(stops[0].requested_directions, (std::array<bool, 2>{false, false}));
}

// The speak side is switched off by its missing virtual microphone. Its restart, follower and
// readiness must then stay as they were, while listen is stopped and armed as usual.
TEST_F(StartStop, OnlyListenLeavesTheSpeakSideUntouched) {
    ctx->audio->virtual_mic_ready = false;
    // 77 is just a recognisable mark: if the start armed or reset the speak side, the generation
    // would no longer read 77.
    ctx->speak_restart = {false, 77};
    actions::start_translation(w(), *ctx);
    const auto stops = drain();
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].direction, engine::kListen);
    EXPECT_TRUE(workers.microphone.empty());
    // Stays true because readiness is withdrawn for a side that is being armed, and this side is
    // not.
    EXPECT_TRUE(ctx->audio->speak_input_ready);
    EXPECT_EQ(ctx->speak_restart.generation, 77u);
}

// The failure comes midway: the speak stop is already out when the follower turns out to be
// missing. The start then runs the normal stop, which cleans up what was armed, and leaves its own
// error line standing.
TEST_F(StartStop, AMissingMicrophoneWorkerStopsTheSessionAfterArmingTheSpeakSide) {
    stand_ins->microphone_follower = false;
    w().set_session_active(true);
    actions::start_translation(w(), *ctx);
    const auto commands = drain();
    // The speak stop of the start, then the stop handler's two stops; listen was never armed.
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].direction, engine::kSpeak);
    EXPECT_EQ(commands[1].direction, engine::kSpeak);
    EXPECT_EQ(commands[2].direction, engine::kListen);
    EXPECT_FALSE(ctx->speak_restart.pending) << "the stop disarmed it";
    EXPECT_FALSE(w().get_session_active());
    EXPECT_EQ(text(prop("session_error_text")), "麦克风工作线程不可用");
    // The only listen request is the stop's release: Off.
    const auto asked = requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].source, ListenSource::off());
}

// The headphones chosen and then gone: the start fails as a device failure that names them,
// whether the output follower saw it before the click or only after it (its readiness news), and
// the translated line reads in English too. Nothing is left waiting for the device.
TEST_F(StartStop, AChosenOutputThatIsGoneFailsTheStartAsADeviceFailure) {
    // Two orders of the same loss. Seen before the click, start_translation finds the fault and
    // fails by itself. Seen after it, the start arms listen and asks the follower about the
    // device, and the fault is met in consume_restarts. Both must end in the same state and texts.
    const struct {
        const char* name;
        bool seen_before_the_click;
    } cases[] = {{"seen before the click", true}, {"seen after the click", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        *ctx->audio = both_routes_ready();
        // The chosen device is kept in the list as a missing entry, which is where its name comes
        // from: the fault speaks of "hp", while the user reads "Headphones".
        ctx->audio->outputs.push_back(devices::OutputOption::missing("uid:hp", "Headphones"));
        ctx->audio->voice_output_index = static_cast<int>(ctx->audio->outputs.size()) - 1;
        // Clears the earlier failure and its notice, so what is checked below comes from this
        // case's start.
        w().session_controller().note_failure_shown(QString());
        w().set_session_stopped_visible(false);
        // What the output follower would report: readiness withdrawn together with the reason.
        // Both are set before the handlers look again, so they see a fault and not just an output
        // that is not ready yet.
        const auto gone = [&] {
            ctx->audio->voice_output_ready = false;
            ctx->audio->voice_output_fault = Error(ErrorCode::DeviceMissing, "selected physical output unavailable: hp").about("hp");
        };
        if (c.seen_before_the_click) gone();
        // Emptied before the start, so the single "uid:hp" expected below is the request made by
        // this start.
        workers.outputs.clear();
        w().set_session_active(true);
        actions::start_translation(w(), *ctx);
        if (!c.seen_before_the_click) {
            EXPECT_EQ(workers.outputs, (std::vector<std::string>{"uid:hp"})) << "the follower is asked to look again";
            EXPECT_TRUE(ctx->listen_restart.pending);
            gone();
            actions::consume_restarts(w().as_weak(), *ctx);
        }
        // Throws away the commands of the failed start, so the drain after the later readiness
        // news holds new ones alone.
        drain();
        EXPECT_FALSE(w().get_session_active());
        EXPECT_FALSE(ctx->listen_restart.pending);
        EXPECT_FALSE(ctx->speak_restart.pending);
        EXPECT_TRUE(w().state_holder("session_stopped_visible")->property("session_stopped_visible").toBool());
        EXPECT_EQ(state<ui::StopCause>("session_stopped_advice"), ui::StopCause::CauseDevices);
        EXPECT_EQ(text(prop("session_stopped_text")), "译语输出不可用：设备未连接 · Headphones");
        EXPECT_EQ(text(prop("session_error_text")), "译语输出不可用：设备未连接 · Headphones");
        EXPECT_EQ(runtime_text::translate_runtime_text(text(prop("session_stopped_text")), true),
                  "Translated-audio output unavailable: Device disconnected · Headphones");
        // Nothing waits: later readiness news starts no direction.
        ctx->audio->speak_input_ready = true;
        actions::consume_restarts(w().as_weak(), *ctx);
        // Further stops would be acceptable here; what must not appear is a command that carries a
        // start.
        for (const auto& command : drain()) EXPECT_FALSE(command.start) << "a direction started after the failure";
        auto guard = archive::lock_history(*ctx->history);
        // The failed start keeps a closed, listed record that says why, as a refused key's does.
        EXPECT_FALSE(guard->open_session());
        // Exactly one row: the failure closes the record it opened and leaves it in the list
        // instead of deleting it.
        ASSERT_EQ(guard->list_rows("", false).size(), 1u);
        const struct {
            bool english;
            const char* why;
        } languages[] = {{false, " · 未能开始：译语输出不可用：设备未连接 · Headphones"},
                         {true, " · Did not start: Translated-audio output unavailable: Device disconnected · Headphones"}};
        // One stored record is shown in both languages, so its reason cannot be kept as finished
        // text in either. ends_with is used because the line begins with the session's time.
        for (const auto& l : languages) {
            w().set_english_ui(l.english);
            actions::show_archive_session(w(), *guard, guard->sessions.front().id);
            EXPECT_TRUE(text(w().history_controller().open_time_text()).ends_with(l.why)) << text(w().history_controller().open_time_text());
        }
        w().set_english_ui(false);
        // Deletes over a copy of the list, as the loop would otherwise walk a vector that is being
        // changed. The next case then again expects exactly one row.
        for (const auto& s : std::vector(guard->sessions)) ASSERT_TRUE(archive::delete_session(*guard, s.id));
    }
}

// The failure is over once its notice is read, the missing device is not: its line stays through
// the notice's close and any clearing of the line, and goes only when another device is chosen.
TEST_F(StartStop, AMissingDevicesLineOutlastsTheStoppedNoticeUntilAnotherIsChosen) {
    // lose takes the device away before the start, choose_another picks a present one afterwards.
    // The steps between are the same for an output and a microphone.
    const struct {
        const char* name;
        std::function<void()> lose;
        const char* line;
        const char* english;
        std::function<void()> choose_another;
    } cases[] = {
        {"output",
         [&] {
             ctx->audio->outputs.push_back(devices::OutputOption::missing("uid:hp", "Headset B"));
             ctx->audio->voice_output_index = static_cast<int>(ctx->audio->outputs.size()) - 1;
             ctx->audio->voice_output_ready = false;
             ctx->audio->voice_output_fault = Error(ErrorCode::DeviceMissing, "selected physical output unavailable: hp").about("hp");
         },
         "译语输出不可用：设备未连接 · Headset B", "Translated-audio output unavailable: Device disconnected · Headset B",
         [&] {
             // Inserting at the front moves the missing headset one place down, so the index is
             // raised with it. Otherwise the choice would already point at another entry before
             // select_voice_output_device picks index 0.
             ctx->audio->outputs.insert(ctx->audio->outputs.begin(), devices::OutputOption::system_default("Speakers"));
             ++ctx->audio->voice_output_index;
             actions::select_voice_output_device(w(), *ctx, 0);
         }},
        {"microphone",
         [&] {
             // The missing microphone sits at index 1, the one both_routes_ready selects, and the
             // replacement at index 2, which choose_another picks.
             ctx->audio->microphones = {DeviceChoice::off(), DeviceChoice::missing_by_label("Old Mic"),
                                        DeviceChoice::device("mic-2", "Desk mic")};
             ctx->audio->speak_input_ready = false;
             // The listen side is taken away too. With it ready the session would go on with that
             // side alone, and there would be no failure notice to close.
             ctx->audio->voice_output_ready = false;
             // The saved choice names the same label as the missing entry: the user asked for this
             // microphone and did not turn it off.
             ctx->settings->lock()->mic_source = vokari::MicChoice::label("Old Mic");
         },
         "所选麦克风不可用：设备未连接 · Old Mic", "Selected microphone unavailable: Device disconnected · Old Mic",
         [&] { actions::select_speak_input(w(), *ctx, 2); }},
    };
    // Runs the event loop before reading, so a line that is put back by a queued update is in
    // place by the time it is compared.
    const auto line = [&] {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return text(prop("session_error_text"));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        *ctx->audio = both_routes_ready();
        c.lose();
        w().session_controller().note_failure_shown(QString());
        w().set_session_active(true);
        actions::start_translation(w(), *ctx);
        drain();
        ASSERT_FALSE(w().get_session_active());
        ASSERT_TRUE(w().state_holder("session_stopped_visible")->property("session_stopped_visible").toBool());
        // First of several readings of the same line: after the failure, after the notice is
        // closed and after the text is cleared it must be unchanged.
        EXPECT_EQ(line(), c.line);
        // The notice read: the failure card stays with its Retry, the line still names the device.
        w().set_session_stopped_visible(false);
        EXPECT_EQ(line(), c.line);
        // Closing the notice does not end the failed phase; the phase and the notice are separate
        // states.
        EXPECT_EQ(w().get_session_phase(), ui::SessionPhase::Failed);
        // A language switch, a new click or another screen may clear the line: it comes back, and
        // reads in the interface language.
        w().set_english_ui(true);
        // Clears the line from outside. The reading that follows must find it again, because the
        // chosen device is still missing.
        w().set_session_error_text(QString());
        EXPECT_EQ(line(), c.line);
        // The stored line stays Chinese even with the English interface on; translate_runtime_text
        // makes the English reading from it.
        EXPECT_EQ(runtime_text::translate_runtime_text(line(), true), c.english);
        w().set_english_ui(false);
        c.choose_another();
        EXPECT_EQ(line(), "");
        // Clears once more after the new choice. If the old device were still remembered, its line
        // would return at this point.
        w().set_session_error_text(QString());
        EXPECT_EQ(line(), "") << "a device no longer chosen came back";
        auto guard = archive::lock_history(*ctx->history);
        for (const auto& s : std::vector(guard->sessions)) ASSERT_TRUE(archive::delete_session(*guard, s.id));
    }
}

// A microphone the user did not turn off that is not there: with the other side ready the
// session translates it alone and says why the speak side is missing; with nothing else to
// translate the start fails as a device failure. A microphone turned off says nothing.
TEST_F(StartStop, AMicrophoneThatIsGoneIsToldAtTheStart) {
    // saved is the stored microphone choice, lost the name of a device that went away. The last
    // two cases show the same "off" entry and differ just in these two: "default" with "Desk mic"
    // lost gives a message, "off" gives none.
    const struct {
        const char* name;
        DeviceChoice microphone;
        const char* saved;
        const char* lost;
        bool listen_ready;
        bool active_after;
        const char* line;
    } cases[] = {
        {"gone, the other side translated", DeviceChoice::missing_by_label("Old Mic"), "device:Old Mic", "", true, true,
         "所选麦克风不可用：设备未连接 · Old Mic"},
        {"gone, nothing else to translate", DeviceChoice::missing_by_label("Old Mic"), "device:Old Mic", "", false, false,
         "所选麦克风不可用：设备未连接 · Old Mic"},
        // The automatic choice shows as off once its device went: named as it was.
        {"automatic choice gone", DeviceChoice::off(), "default", "Desk mic", true, true,
         "所选麦克风不可用：设备未连接 · Desk mic"},
        {"turned off", DeviceChoice::off(), "off", "", true, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        *ctx->audio = both_routes_ready();
        ctx->audio->microphones = {DeviceChoice::off(), c.microphone};
        // An "off" choice selects the first entry, a named microphone the second, so the index
        // agrees with the kind of entry the case puts there.
        ctx->audio->speak_input_index = c.microphone.kind == DeviceChoice::Kind::Off ? 0 : 1;
        ctx->audio->speak_input_ready = false;
        // This flag decides the outcome. When true, the listen side carries the session and the
        // line is a mere notice; when false, no direction is left and the start fails.
        ctx->audio->voice_output_ready = c.listen_ready;
        ctx->audio->lost_microphone = c.lost;
        ctx->settings->lock()->mic_source = vokari::MicChoice::from_key(c.saved);
        w().session_controller().note_failure_shown(QString());
        w().set_session_stopped_visible(false);
        w().set_session_active(true);
        actions::start_translation(w(), *ctx);
        drain();
        EXPECT_EQ(w().get_session_active(), c.active_after);
        EXPECT_EQ(text(prop("session_error_text")), c.line);
        // Two outcomes are fine: the follower was not asked at all, or its last request was a
        // release (nullopt). The empty check comes first because back() needs an element.
        EXPECT_TRUE(workers.microphone.empty() || !workers.microphone.back()) << "no device was asked for";
        // The stopped notice belongs to a failed start. A session that goes on with one side shows
        // the line without the notice.
        EXPECT_EQ(w().state_holder("session_stopped_visible")->property("session_stopped_visible").toBool(), !c.active_after);
        if (!c.active_after) {
            EXPECT_EQ(state<ui::StopCause>("session_stopped_advice"), ui::StopCause::CauseDevices);
        }
        // Ends the sessions that went on, so their records are closed before the list is read. For
        // the failed start, which is already over, it must not add or remove a row.
        emit w().session_controller().stop_requested();
        drain();
        // Only the start that failed is listed, saying why; a session that went on has no bill.
        auto guard = archive::lock_history(*ctx->history);
        const auto listed = guard->list_rows("", false);
        ASSERT_EQ(listed.size(), c.active_after ? 0u : 1u);
        if (!c.active_after) {
            // Opens the failed record on the history page; the reason there must be the very line
            // that was shown at the start.
            actions::show_archive_session(w(), *guard, listed.front().id);
            EXPECT_TRUE(text(w().history_controller().open_time_text()).ends_with(std::string(" · 未能开始：") + c.line))
                << text(w().history_controller().open_time_text());
        }
        for (const auto& s : std::vector(guard->sessions)) ASSERT_TRUE(archive::delete_session(*guard, s.id));
    }
    EXPECT_EQ(runtime_text::translate_runtime_text("所选麦克风不可用：设备未连接 · Old Mic", true),
              "Selected microphone unavailable: Device disconnected · Old Mic");
}

// Sets up a managed Qwen session with a different language pair per direction, and checks that the
// record names the model with the service and spells out both routes.
TEST_F(StartStop, QwenRecordsBothRoutesInTheInterfaceLanguage) {
    ctx->selected_provider->set(api::ProviderKind::Qwen);
    ctx->settings->lock()->access_mode = AccessMode::Managed;
    // Speak goes from zh to en and listen from ja to zh. from_split returns an optional, which
    // holds a value for this valid pair and is dereferenced directly.
    ctx->language_direction->set(*api::LanguageDirection::from_split("zh", "en", "ja", "zh"));
    // Set before the start, because the direction text is written into the record at that moment.
    // The baseline language would give Chinese wording, as in "English ⇄ 中文" above.
    w().set_english_ui(true);
    actions::start_translation(w(), *ctx);
    const auto open = open_session();
    ASSERT_TRUE(open);
    EXPECT_EQ(open->provider, "qwen3.8-livetranslate-flash-realtime · Vokari 服务");
    EXPECT_EQ(open->direction, "Chinese → English / Japanese → Chinese");
    // With split routes the listen side has its own source: the third code given to from_split,
    // not the target of the speak side.
    EXPECT_EQ(open->listen_source_code, "ja");
    EXPECT_EQ(w().get_access_mode(), ui::AccessMode::Managed);
}

// A stop must undo what the start did: newer stops for both directions, no armed restarts,
// released inputs, reset displays and a closed record.
TEST_F(StartStop, StopSendsBothStopsReleasesTheInputsAndClosesTheMeetingRecord) {
    w().set_session_active(true);
    actions::start_translation(w(), *ctx);
    // The start's own stops. Their generations serve below as the "before" value and as an example
    // of an outdated restart.
    const auto armed = drain();
    ASSERT_TRUE(open_session());
    // Forgets what the start asked of the inputs, here and on the next line, so the checks after
    // the stop see the releases alone.
    workers.microphone.clear();
    requests();
    // Puts visible values in place, as a running session would, so the resets below are real
    // changes.
    w().set_session_started(true);
    w().session_controller().show_microphone_level(0.5);

    emit w().session_controller().stop_requested();
    const auto stops = drain();
    ASSERT_EQ(stops.size(), 2u);
    // If the start's stop had generation g, this one has g + 1. The restart armed with g is
    // thereby out of date.
    EXPECT_EQ(stops[0].generation, armed[0].generation + 1);
    EXPECT_FALSE(ctx->speak_restart.pending || ctx->listen_restart.pending);
    EXPECT_EQ(workers.microphone, (std::vector<std::optional<std::string>>{std::nullopt}));
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_FALSE(w().get_session_started());
    EXPECT_EQ(text(prop("session_elapsed_text")), "00:00");
    EXPECT_EQ(w().session_controller().status_text(), QStringLiteral("已停止"));
    EXPECT_EQ(prop("mic_level").toDouble(), 0.0) << "the released microphone's meter stays up";
    EXPECT_FALSE(open_session());
    // An armed restart overtaken by the stop never starts.
    ctx->speak_restart = {true, armed[0].generation};
    actions::consume_restarts(w().as_weak(), *ctx);
    EXPECT_TRUE(drain().empty());
    EXPECT_FALSE(ctx->speak_restart.pending);
}

// The stop handler closes meeting records and must leave a venue record alone. The two stops still
// go out although no direction runs, so a stop can be repeated at no risk to the venue session.
TEST_F(StartStop, StopLeavesAVenueRecordOpenAndStillStopsWhenIdle) {
    {
        auto guard = archive::lock_history(*ctx->history);
        // Run inside its own block, so the guard is gone before the stop handler needs the
        // history.
        ASSERT_TRUE(archive::begin_venue_session(*guard, "Doubao AST 2.0", "zh", "en"));
    }
    emit w().session_controller().stop_requested();
    EXPECT_EQ(drain().size(), 2u);
    EXPECT_EQ(w().session_controller().status_text(), QStringLiteral("已停止"));
    ASSERT_TRUE(open_session());
    EXPECT_EQ(open_session()->mode, vokari::api::SessionMode::Venue);
}

// The last argument picks the side: false is listen, true is speak. Stopping one side must disarm
// its restart and release its input without touching the other.
TEST_F(StartStop, StopDirectionReleasesOnlyItsOwnSide) {
    // Both sides are armed with different generations, so a mix-up of the two would show in the
    // pending flags.
    ctx->speak_restart = {true, 3};
    ctx->listen_restart = {true, 4};
    actions::stop_direction(w().as_weak(), *ctx, false);
    EXPECT_TRUE(ctx->speak_restart.pending);
    EXPECT_FALSE(ctx->listen_restart.pending);
    // The microphone belongs to the speak side, so ending listen makes no request to its follower;
    // the one listen request below is that side's own release.
    EXPECT_TRUE(workers.microphone.empty());
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_TRUE(drain().empty()) << "the engine already ended that direction";

    // Raised so that the zero below comes from stopping the speak side, which also clears the
    // meter of the microphone it released.
    w().set_mic_level(0.5);
    actions::stop_direction(w().as_weak(), *ctx, true);
    EXPECT_FALSE(ctx->speak_restart.pending);
    EXPECT_EQ(workers.microphone.size(), 1u);
    EXPECT_EQ(w().state_holder("mic_level")->property("mic_level").toDouble(), 0.0);
}

TEST_F(StartStop, AFailureNoticeIsShownOncePerKey) {
    // The visible text is made from the prefix and the error code. The detail string looks like a
    // credential and must not appear in it, which the exact comparison below ensures.
    actions::show_session_error(w(), "meeting:3:4", {"我听：", ErrorCode::Unauthorized, "token sk-abcdefghijklmnopqrstuv"});
    EXPECT_TRUE(w().state_holder("session_stopped_visible")->property("session_stopped_visible").toBool());
    EXPECT_EQ(text(prop("session_stopped_text")), "我听：登录或使用授权已失效，请重新登录后重试");
    w().set_session_stopped_visible(false);
    // Same key, different error: the closed notice stays closed. The key alone decides, not the
    // content of the failure.
    actions::show_session_error(w(), "meeting:3:4", {"我听：", ErrorCode::RtcJoinTimeout, "x"});
    EXPECT_FALSE(w().state_holder("session_stopped_visible")->property("session_stopped_visible").toBool());
    // With a new key the notice returns and carries the text of the new failure.
    actions::show_session_error(w(), "meeting:5:4", {"我说：", ErrorCode::RtcJoinTimeout, "x"});
    EXPECT_EQ(text(prop("session_stopped_text")), "我说：网络不佳或连接暂时异常，请重试");
}

// The dialog's message above the failure's own words asks for what that failure needs, in the
// interface language; only a failure not known better blames the network.
TEST_F(StartStop, TheStoppedDialogsMessageFitsTheFailure) {
    // Two facts folded into one value: whose access is used, and whether the session had been
    // live. They decide between the connection causes. The same "连接已中断" detail gives
    // CauseConnectionLost for managed after live, CauseConnection for an own key not yet live, and
    // CauseOwnKeyConnectionLost for an own key after live. A rejected key gives
    // CauseServiceSettings on both own-key routes.
    enum Route { OwnKey, OwnKeyAfterLive, ManagedNeverLive, ManagedAfterLive };
    const struct {
        app::CodedFailure failure;
        const char *zh, *en;
        Route route;
        ui::StopCause kind;
    } cases[] = {
        {{"我说：", ErrorCode::ProviderKeyRejected, "HTTP error: 401 Unauthorized"}, "翻译服务未接受当前的服务设置。请按下方提示检查后，手动重新开始。",
         "The translation service did not accept your service settings. Check them as described below, then start again.",
         OwnKey, ui::StopCause::CauseServiceSettings},
        // The limit is said once, in the failure's own words under the message.
        {{"我听：", ErrorCode::SessionLimit, "SESSION_LIMIT"}, "本场翻译已结束。", "This session has ended.", ManagedAfterLive, ui::StopCause::CauseSessionLimit},
        {{"我说：", ErrorCode::InsufficientBalance, ""}, "账号状态不允许继续翻译。请按下方提示处理后，手动重新开始。",
         "Your account does not allow the translation to go on. Follow the note below, then start again.",
         ManagedAfterLive, ui::StopCause::CauseAccount},
        {{"我说：", ErrorCode::RtcOutputDeviceChanged, ""}, "音频设备发生异常。请检查音频设备后，手动重新开始。",
         "An audio device stopped working. Check your audio devices, then start again.", ManagedAfterLive, ui::StopCause::CauseDevices},
        // One's own key that never connected: the key and service are worth a look, as the card says.
        {{"我听：", ErrorCode::RtcJoinTimeout, "x"}, "无法连接到翻译服务。请检查网络、服务与密钥后，手动重新开始。",
         "Vokari couldn't connect to the translation service. Check your network, service and key, then start again.",
         OwnKey, ui::StopCause::CauseConnection},
        // On the Vokari service no key of the user's can be at fault: the connection was lost, or
        // never made.
        {{"", ErrorCode::None, "翻译服务连接已中断"}, "与翻译服务的连接已中断，翻译已停止。请检查网络后，手动重新开始。",
         "The connection to the translation service was lost, so translation stopped. Check your network, then start "
         "again.",
         ManagedAfterLive, ui::StopCause::CauseConnectionLost},
        {{"我听：", ErrorCode::RtcJoinTimeout, "x"}, "无法连接到翻译服务。请检查网络后，手动重新开始。",
         "Vokari couldn't connect to the translation service. Check your network, then start again.", ManagedNeverLive,
         ui::StopCause::CauseNoConnection},
        {{"", ErrorCode::None, "翻译服务连接已中断"}, "无法连接到翻译服务。请检查网络、服务与密钥后，手动重新开始。",
         "Vokari couldn't connect to the translation service. Check your network, service and key, then start again.",
         OwnKey, ui::StopCause::CauseConnection},
        // On one's own key a connection that had run was lost all the same, not "couldn't connect".
        {{"", ErrorCode::None, "翻译服务连接已中断"}, "与翻译服务的连接已中断，翻译已停止。请检查网络后，手动重新开始。",
         "The connection to the translation service was lost, so translation stopped. Check your network, then start "
         "again.",
         OwnKeyAfterLive, ui::StopCause::CauseOwnKeyConnectionLost},
        {{"我听：", ErrorCode::ProviderKeyRejected, "HTTP error: 401 Unauthorized"}, "翻译服务未接受当前的服务设置。请按下方提示检查后，手动重新开始。",
         "The translation service did not accept your service settings. Check them as described below, then start again.",
         OwnKeyAfterLive, ui::StopCause::CauseServiceSettings},
    };
    // Reads the message from the dialog as built on screen. Pending deferred deletes are carried
    // out first, so a dialog that was just closed is not found again. An empty string means that
    // no dialog, or no message in it, exists yet.
    const auto dialog_message = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QObject* dialog = w().window()->findChild<QObject*>(QStringLiteral("TranslationStoppedDialog"));
        QObject* message = dialog ? dialog->findChild<QObject*>(QStringLiteral("message")) : nullptr;
        return message ? message->property("text").toString() : QString();
    };
    const ui::AccessMode was = w().get_access_mode();
    // Numbers the failures "meeting:1:0", "meeting:2:0" and so on. A notice is shown once per key,
    // so a repeated key would leave the second case without a dialog.
    int key = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.failure.prefix) + std::string(error_code_name(c.failure.code)) + ": " +
                     std::string(c.failure.detail));
        w().set_english_ui(false);
        // Access mode and the started flag are set before the failure is shown, because the cause
        // is chosen from them at that time.
        w().set_access_mode(c.route == ManagedNeverLive || c.route == ManagedAfterLive ? ui::AccessMode::Managed
                                                                                : ui::AccessMode::PersonalKey);
        w().set_session_started(c.route == ManagedAfterLive || c.route == OwnKeyAfterLive);
        actions::show_session_error(w(), "meeting:" + std::to_string(++key) + ":0", c.failure);
        EXPECT_EQ(state<ui::StopCause>("session_stopped_advice"), c.kind);
        ASSERT_TRUE(pump_until([&] { return !dialog_message().isEmpty(); }));
        EXPECT_EQ(dialog_message(), QString::fromUtf8(c.zh));
        w().set_english_ui(true);
        // No second failure is raised here: the dialog already open has to change its message with
        // the interface language.
        EXPECT_EQ(dialog_message(), QString::fromUtf8(c.en));
        w().set_session_stopped_visible(false);
        // Waits until the dialog is really gone; otherwise the next case could read this one's
        // message and take it for its own.
        ASSERT_TRUE(pump_until([&] { return dialog_message().isEmpty(); }));
    }
    w().set_english_ui(false);
    w().set_session_started(false);
    // Puts back the access mode the window had before the table changed it.
    w().set_access_mode(was);
}

// A session ended at its duration limit says so in one wording wherever the window says it: every
// text that names the limit holds the failure's own sentence, none another phrasing of it.
TEST_F(StartStop, TheDurationLimitIsSaidInOneWording) {
    actions::show_session_error(w(), "meeting:9:0", {"我听：", ErrorCode::SessionLimit, "SESSION_LIMIT"});
    // Gathers every text in the window that contains "时长上限". Objects without a text property give
    // an empty string and drop out, so no list of the places that show the limit has to be kept
    // here.
    const auto texts_naming_the_limit = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList found;
        for (QObject* o : w().window()->findChildren<QObject*>()) {
            const QString t = o->property("text").toString();
            if (t.contains(QStringLiteral("时长上限"))) found << t;
        }
        return found;
    };
    // Makes sure at least one such text is on screen. With an empty list the loop below would pass
    // without checking anything.
    ASSERT_TRUE(pump_until([&] { return !texts_naming_the_limit().isEmpty(); }));
    for (const QString& t : texts_naming_the_limit()) {
        EXPECT_TRUE(t.contains(QStringLiteral("本次翻译已达到时长上限，请重新开始"))) << t.toStdString();
    }
    w().set_session_stopped_visible(false);
}

}  // namespace

namespace {

using namespace handler_test;

// Uses the common fixture as it is; the test below makes its own archive folder and registers the
// handlers it needs.
class EndOnChange : public HandlerTest {};

// A meeting cannot go on in the old direction after a swap, so the request runs the full ending:
// record closed, restart disarmed, microphone released and the session shown as inactive.
TEST_F(EndOnChange, ADirectionSwapEndsTheRunningMeetingWithItsRecordAndInputs) {
    const auto folder = temp_folder("swap");
    ctx->history = archive::make_shared_history(archive::ArchiveHistory::load(folder).value());
    ctx->provider_keys->set({true, true, true, true});
    ctx->audio->microphones = {actions::DeviceChoice::device("m", "Mic")};
    ctx->audio->virtual_mic_ready = ctx->audio->speak_input_ready = true;
    actions::register_session_handlers(w(), ctx);
    // Both sets are needed: the swap signal comes from the devices controller, while the meeting
    // it ends belongs to the session handlers.
    actions::register_device_handlers(w(), ctx);
    w().set_session_active(true);
    actions::start_translation(w(), *ctx);
    // Confirms that a record is open and a restart armed before the swap, so the checks after it
    // show a change.
    ASSERT_TRUE(archive::lock_history(*ctx->history)->open_session());
    ASSERT_TRUE(ctx->speak_restart.pending);

    emit w().devices_controller().direction_swap_requested(ui::LanguagePair::EnglishToChinese);
    EXPECT_FALSE(archive::lock_history(*ctx->history)->open_session());
    EXPECT_FALSE(ctx->speak_restart.pending);
    // The start's request for the device comes earlier in this list; the last entry must be the
    // release.
    EXPECT_EQ(workers.microphone.back(), std::nullopt);
    EXPECT_FALSE(w().get_session_active());
    std::filesystem::remove_all(folder);
}

// A missing device's text is made from its code and label where it is shown; the record keeps
// its coded text, which reads back as the same text and advice in both languages.
TEST(MissingDeviceFailure, ItsTextComesFromItsCodeAndReadsBackTheSame) {
    using vokari::ErrorCode;
    // coded is the stored form, made of the code's name, a colon and the label. zh is the text
    // made from it, en its translation. The first label carries a "设备未连接" part that is translated
    // too, while the device name after it stays as written.
    const struct {
        ErrorCode code;
        const char* label;
        const char* coded;
        const char* zh;
        const char* en;
    } cases[] = {
        {ErrorCode::MicrophoneUnavailable, "设备未连接 · Old Mic", "MICROPHONE_UNAVAILABLE: 设备未连接 · Old Mic",
         "所选麦克风不可用：设备未连接 · Old Mic", "Selected microphone unavailable: Device disconnected · Old Mic"},
        {ErrorCode::VoiceOutputUnavailable, "USB Headset", "VOICE_OUTPUT_UNAVAILABLE: USB Headset",
         "译语输出不可用：USB Headset", "Translated-audio output unavailable: USB Headset"},
    };
    for (const auto& c : cases) {
        // Built from code and label alone, without a window or context, which is why this is a
        // plain TEST.
        const actions::MissingDevice missing{c.code, c.label};
        EXPECT_EQ(missing.coded_text(), c.coded);
        const vokari::app::SessionErrorText described = missing.described();
        EXPECT_EQ(described.text, c.zh);
        EXPECT_EQ(described.advice, vokari::app::FailureAdvice::Devices);
        EXPECT_EQ(runtime_text::translate_runtime_text(described.text, true), c.en);
        // The round trip: the stored string is parsed again and must give the same text and advice
        // as the original. A change to the coded form on one side alone would break the reading of
        // records.
        const vokari::app::SessionErrorText read_back = vokari::app::describe_session_error(missing.coded_text());
        EXPECT_EQ(read_back.text, described.text);
        EXPECT_EQ(read_back.advice, described.advice);
    }
}

}  // namespace
