// How translation is reached: the service mode, the translation service, the node preference,
// the Qwen workspace id and the own-key guide, each saved and used by the next start. The last
// test runs the real engine against the fake services over TLS: after a service change the new
// service is the one contacted.
#include "handler_fixture.hpp"

#include <QQuickItem>
#include <QTest>
#include <thread>

#include "window_test.hpp"

#include "service/service_handlers.hpp"
#include "service/web_pages.hpp"
#include "vokari/peers/doubao_peer.hpp"
#include "vokari/peers/qwen_peer.hpp"
#include "vokari/peers/test_ca.hpp"
#include "vokari/providers/runtime.hpp"
#include "vokari/ui/session_phase.hpp"

namespace {

using namespace handler_test;
using namespace std::chrono_literals;

// Starts every test from the same point: Doubao chosen, personal keys in use, and a key present
// for Doubao alone. The context and the window are set to matching values, so a later difference
// between them comes from the handler under test.
class ServiceChoice : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        // The flags follow the order of the service values: slot 0 is Doubao and slot 3 is Qwen.
        // That is why choosing Qwen in the table below ends in KeyMissing, while choosing Doubao
        // ends in KeyPresent.
        ctx->provider_keys->set({true, false, false, false});
        ctx->selected_provider->set(api::ProviderKind::Doubao);
        ctx->personal_key_mode->set(true);
        w().set_service_provider(ui::ServiceProvider::Doubao);
        w().set_access_mode(ui::AccessMode::PersonalKey);
        w().set_service_node_index(ui::ServiceNode::Automatic);
        w().set_workspace_save_state(ui::WorkspaceSaveState::SavePending);
        w().set_workspace_id_text(QString());
        w().set_key_guide_error_text(QString());
        actions::register_service_handlers(w(), service_ports());
    }
};

// Each row sends one requested service through the handler and checks the window, the selected
// provider, the settings, the saved copies and the queued commands together. A refused choice has
// to leave all of them on Doubao, and only the refusal during a session shows a text.
TEST_F(ServiceChoice, TheChosenServiceIsSavedAndStopsBothDirections) {
    struct Case {
        const char* name;
        int chosen;
        bool signed_in;
        bool session_active;
        int want_service;          // window and selected provider afterwards
        const char* want_setting;  // settings' provider afterwards
        bool saved_and_stopped;
        const char* want_error;
    };
    // Choosing the service already in use is no shortcut: the second row still expects a save and
    // two stop commands. The rows for 1 and 2 name real services, yet they are refused as silently
    // as 7 and -1.
    const Case cases[] = {
        {"qwen", 3, true, false, 3, "qwen", true, ""},
        {"the same service again", 0, true, false, 0, "doubao", true, ""},
        {"gemini is for venues", 1, true, false, 0, "doubao", false, ""},
        {"openai is for venues", 2, true, false, 0, "doubao", false, ""},
        {"out of range", 7, true, false, 0, "doubao", false, ""},
        {"negative", -1, true, false, 0, "doubao", false, ""},
        {"signed out", 3, false, false, 0, "doubao", false, ""},
        {"while translating", 3, true, true, 0, "doubao", false, "先停止翻译，再切换服务方式"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner block releases the settings lock before the handler runs, since the
            // handler has to reach the same settings to change them.
            auto s = ctx->settings->lock();
            s->provider = api::ProviderKind::Doubao;
        }
        ctx->selected_provider->set(api::ProviderKind::Doubao);
        w().set_service_provider(ui::ServiceProvider::Doubao);
        w().set_session_active(c.session_active);
        w().set_session_error_text(QString());
        vokari::ui::show_session_phase(w(), vokari::ui::SessionPhase::Idle);
        stand_ins->signed_in =
            c.signed_in ? std::optional<actions::AccountSnapshot>(funded_account()) : std::nullopt;
        // A restart is left pending on purpose, so that the check after an accepted change can
        // tell that the handler cleared it.
        ctx->speak_restart = {true, 1};
        workers.saves.clear();
        // Throws away commands queued by the setup or by the previous row, so the later drain()
        // returns just what this request caused.
        drain();

        // The picker writes its choice before it fires the callback.
        // Out of range stands for a value no service has.
        const auto chosen = static_cast<ui::ServiceProvider>(c.chosen);
        // For chosen = 7 the window property stays on Doubao while the signal still carries 7, so
        // the handler sees the bad value and the property never holds it. For chosen = 1 both
        // carry Gemini, and the handler has to put the window back to Doubao.
        w().set_service_provider(c.chosen >= 0 && c.chosen < 4 ? chosen : ui::ServiceProvider::Doubao);
        emit w().service_keys().service_provider_requested(chosen);

        const auto want = static_cast<ui::ServiceProvider>(c.want_service);
        EXPECT_EQ(w().get_service_provider(), want);
        EXPECT_EQ(ctx->selected_provider->get(), actions::provider_of(want));
        EXPECT_EQ(provider_text(ctx->settings->lock()->provider), c.want_setting);
        EXPECT_EQ(text(prop("session_error_text")), c.want_error);
        const auto commands = drain();
        if (c.saved_and_stopped) {
            // The size checks are ASSERTs because the lines after them index into the vectors;
            // with an empty vector those reads would be out of bounds.
            ASSERT_EQ(workers.saves.size(), 1u);
            EXPECT_EQ(provider_text(workers.saves[0].provider), c.want_setting);
            // One command for each direction, and both have start == false, so an accepted change
            // stops speaking and listening and starts neither.
            ASSERT_EQ(commands.size(), 2u);
            EXPECT_FALSE(commands[0].start);
            EXPECT_FALSE(commands[1].start);
            EXPECT_FALSE(ctx->speak_restart.pending) << "no automatic restart brings the old service back";
            EXPECT_EQ(text(w().session_controller().status_text()), "配置已更改");
            EXPECT_EQ(state<ui::KeyStatus>("key_status"), c.chosen == 0 ? ui::KeyStatus::KeyPresent : ui::KeyStatus::KeyMissing);
        } else {
            EXPECT_TRUE(workers.saves.empty());
            EXPECT_TRUE(commands.empty());
            EXPECT_EQ(text(w().session_controller().status_text()), "空闲");
        }
    }
}

// A provider choice survives a failed save: the selected provider and the settings in memory both
// stay on Qwen, and the status still reports a changed configuration. The service mode and the
// node behave differently, as their failing rows go back to the earlier value.
TEST_F(ServiceChoice, AFailedProviderSaveKeepsTheChoiceForThisRun) {
    workers.save_error = "disk full";
    w().set_service_provider(ui::ServiceProvider::Qwen);
    emit w().service_keys().service_provider_requested(ui::ServiceProvider::Qwen);
    EXPECT_EQ(ctx->selected_provider->get(), api::ProviderKind::Qwen);
    EXPECT_EQ(ctx->settings->lock()->provider, api::ProviderKind::Qwen);
    EXPECT_EQ(text(w().session_controller().status_text()), "配置已更改");
}

// An accepted mode change is seen in four places: the settings, the shared personal-key flag, the
// window, and two stop commands with one status refresh. A refused or unsaved change leaves the
// first three on personal keys, sends no command, asks for no refresh and shows its reason.
TEST_F(ServiceChoice, TheServiceModeIsSavedAndRefusedWhileTranslating) {
    struct Case {
        const char* name;
        bool managed;
        bool session_active;
        std::optional<std::string> save_error;
        const char* want_mode;  // settings' access_mode afterwards
        bool want_personal;
        const char* want_error;
        std::size_t want_stops;
        const char* shown_before = "";  // the error line as the change is asked for
    };
    // A start the own key was refused for: its reasons stay while the billing stays.
    const char* refused = "speak: key refused; listen: key refused";
    // In the row where saving fails, managed is asked for, the save answers "disk full", and mode,
    // flag and window all read personal key afterwards. The last two rows start with an error
    // already shown: going to managed clears it, while choosing personal keys again keeps it,
    // although both stop the two directions.
    const Case cases[] = {
        {"managed", true, false, std::nullopt, "managed", false, "", 2},
        {"own keys", false, false, std::nullopt, "personal_key", true, "", 2},
        {"while translating", true, true, std::nullopt, "personal_key", true, "先停止翻译，再切换服务方式", 0},
        {"save fails", true, false, std::string("disk full"), "personal_key", true, "保存设置失败：disk full", 0},
        {"managed after a refused key", true, false, std::nullopt, "managed", false, "", 2, refused},
        {"own keys again after a refused key", false, false, std::nullopt, "personal_key", true, refused, 2, refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        *ctx->settings->lock() = personal_key_settings();
        // Rows that end in managed mode would otherwise leave this flag false for the next one, so
        // settings, flag and window are all put back to personal keys before each request.
        ctx->personal_key_mode->set(true);
        w().set_access_mode(ui::AccessMode::PersonalKey);
        w().set_session_active(c.session_active);
        w().set_session_error_text(QString::fromUtf8(c.shown_before));
        workers.save_error = c.save_error;
        workers.saves.clear();
        stand_ins->status_refreshes = 0;
        drain();

        const ui::AccessMode asked = c.managed ? ui::AccessMode::Managed : ui::AccessMode::PersonalKey;
        w().set_access_mode(asked);
        emit w().service_keys().service_mode_requested(asked);

        const Settings s = *ctx->settings->lock();
        EXPECT_EQ(access_mode_text(s.access_mode), c.want_mode);
        // Expected on every row, so a refused or failed change must not lose the mark that the
        // user picked the mode.
        EXPECT_TRUE(s.access_mode_user_selected);
        EXPECT_EQ(ctx->personal_key_mode->get(), c.want_personal);
        EXPECT_EQ(w().get_access_mode(), c.want_personal ? ui::AccessMode::PersonalKey : ui::AccessMode::Managed);
        EXPECT_EQ(text(prop("session_error_text")), c.want_error);
        EXPECT_EQ(drain().size(), c.want_stops);
        // A refresh goes together with the stops: exactly one for an accepted request, even when
        // the mode asked for is the one already in use, and none otherwise.
        EXPECT_EQ(stand_ins->status_refreshes, c.want_stops ? 1 : 0);
        if (c.want_stops) {
            EXPECT_FALSE(w().get_session_active());
        }
    }
}

// The stored node starts as Singapore in every row, so Singapore in the want column means either
// that node 2 was chosen or that the request changed nothing. The want_save column tells the two
// apart.
TEST_F(ServiceChoice, TheNodePreferenceIsSavedOrPutBack) {
    struct Case {
        int node;
        bool session_active;
        std::optional<std::string> save_error;
        NodePreference want;
        const char* want_error;
        bool want_save;
    };
    // The last row wants a save and still wants Singapore: the attempt is recorded, it fails, and
    // the handler takes the preference back. The row with a running session is turned down without
    // a save and without any text, unlike a change of service or mode.
    const Case cases[] = {
        {1, false, std::nullopt, NodePreference::Shanghai, "", true},
        {2, false, std::nullopt, NodePreference::Singapore, "", true},
        {0, false, std::nullopt, NodePreference::Auto, "", true},
        {3, false, std::nullopt, NodePreference::Singapore, "", false},
        {-1, false, std::nullopt, NodePreference::Singapore, "", false},
        {1, true, std::nullopt, NodePreference::Singapore, "", false},
        {1, false, std::string("disk full"), NodePreference::Singapore, "节点设置保存失败：disk full", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.node) + (c.session_active ? " translating" : "") + (c.save_error ? " failing" : ""));
        ctx->settings->lock()->translation_node = NodePreference::Singapore;
        w().set_service_node_index(ui::ServiceNode::Singapore);
        w().set_session_active(c.session_active);
        w().set_session_error_text(QString());
        workers.save_error = c.save_error;
        workers.saves.clear();

        // Only 0 to 2 are cast to the enum. For 3 and -1 the property stays at 2, which is
        // Singapore, and the bad number reaches the controller only through choose_service_node.
        if (c.node >= 0 && c.node <= 2) w().set_service_node_index(static_cast<ui::ServiceNode>(c.node));
        w().write_for_test("service_node_index", c.node >= 0 && c.node <= 2 ? c.node : 2);
        // As the region picker hands a row on: the controller refuses a row outside the three.
        w().set_access_mode(ui::AccessMode::Managed);
        w().service_keys().choose_service_node(c.node);

        EXPECT_EQ(ctx->settings->lock()->translation_node, c.want);
        EXPECT_EQ(workers.saves.size(), c.want_save ? 1u : 0u);
        EXPECT_EQ(text(prop("session_error_text")), c.want_error);
        if (c.save_error) {
            // After a failed save the picker must show the stored node again. In that row it was
            // set to 1 before the request, so finding Singapore proves that it was put back.
            EXPECT_EQ(w().get_service_node_index(), ui::ServiceNode::Singapore);
        }
    }
}

// A workspace id lives in three places: the settings, the keys that sessions read, and the window
// text. Each row seeds all three with "old-ws" and expects them to agree afterwards, whether the
// typed id was taken or not.
TEST_F(ServiceChoice, AQwenWorkspaceIdIsNormalisedSavedAndUsedBySessions) {
    key_store = std::make_shared<actions::KeyStore>();
    key_store->session_keys = std::make_shared<engine::Shared<providers::ProviderKeys>>();
    // The ports given out in SetUp were made before this key store existed, so the handlers are
    // registered again once the store is in place.
    actions::register_service_handlers(w(), service_ports());
    struct Case {
        const char* typed;
        std::optional<std::string> save_error;
        ui::WorkspaceSaveState want_state;
        const char* want_stored;  // settings afterwards (they start at "old-ws")
    };
    // Outer blanks are dropped, so "  team-7  " becomes "team-7". A full service address is cut
    // down to the first label of its host, so the second row stores "team-8". Blanks alone are a
    // valid way to clear the id, while "Team_9" is rejected and leaves the old one.
    const Case cases[] = {
        {"  team-7  ", std::nullopt, ui::WorkspaceSaveState::Saved, "team-7"},
        {"https://team-8.cn-beijing.maas.aliyuncs.com", std::nullopt, ui::WorkspaceSaveState::Saved, "team-8"},
        {"   ", std::nullopt, ui::WorkspaceSaveState::Saved, ""},
        {"Team_9", std::nullopt, ui::WorkspaceSaveState::Invalid, "old-ws"},
        {"team-10", std::string("disk full"), ui::WorkspaceSaveState::WriteFailed, "old-ws"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ctx->settings->lock()->qwen_workspace_id = "old-ws";
        providers::ProviderKeys keys;
        keys.qwen_workspace_id = "old-ws";
        key_store->session_keys->set(keys);
        w().set_workspace_id_text(QStringLiteral("old-ws"));
        workers.save_error = c.save_error;

        // SavePending is none of the expected results, so a handler that forgets to report an
        // outcome fails the row.
        w().set_workspace_save_state(ui::WorkspaceSaveState::SavePending);
        emit w().service_keys().workspace_save_requested(QString::fromUtf8(c.typed));

        EXPECT_EQ(w().get_workspace_save_state(), c.want_state);
        EXPECT_EQ(ctx->settings->lock()->qwen_workspace_id, c.want_stored);
        const auto session_id = key_store->session_keys->get().qwen_workspace_id;
        // A missing id counts as an empty one here, so the cleared row passes whether the session
        // keys hold no id or an empty string.
        EXPECT_EQ(session_id.value_or(""), c.want_stored);
        EXPECT_EQ(text(w().get_workspace_id_text()), c.want_stored);
    }
}

// Searches depth first through the visual children, testing an item before its descendants, and
// returns the first match or nullptr. The starting item must not be null, because its name is read
// at once.
QQuickItem* find_item(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = find_item(child, name)) return found;
    return nullptr;
}

// A user types a workspace id and closes the settings with the mouse at once: the close button
// takes no focus from the field, and the id is stored all the same, as typed letter by letter.
TEST_F(ServiceChoice, AWorkspaceTypedAndClosedWithTheMouseAtOnceIsStored) {
    w().window()->resize(1280, 880);
    w().window()->show();
    w().set_startup_state_loaded(true);
    w().set_signed_in(true);
    w().set_service_provider(ui::ServiceProvider::Qwen);
    w().set_settings_page(ui::SettingsPage::ServicePage);
    w().set_settings_visible(true);
    w().settle_reactions();
    QQuickItem* root = w().window()->contentItem();
    QQuickItem* row = nullptr;
    // The row may not exist yet when the settings page has just been opened, so the search is
    // repeated until it turns up. The predicate also stores the result in row, which the next step
    // uses.
    ASSERT_TRUE(pump_until([&] { return (row = find_item(root, QStringLiteral("QwenWorkspaceSettingRow"))) != nullptr; }));
    // Key clicks are sent to the window and reach whichever item has focus, so the field must be
    // focused before the first letter.
    QMetaObject::invokeMethod(row, "focus_input");
    for (const char letter : std::string_view("ws-click-1")) QTest::keyClick(w().window(), letter);
    // The click follows the last letter with no wait between them. Pumping events here would give
    // the field time to store the id by itself, and the case of closing at once would no longer be
    // tested.
    ui::test::click_laid_out(w().window(), find_item(root, QStringLiteral("SettingsCloseButton")));
    EXPECT_TRUE(pump_until([] { return !w().get_settings_visible(); }));
    // The window may close before the id has been stored, so the settings and the save state are
    // polled as well instead of being read once.
    EXPECT_TRUE(pump_until([&] { return ctx->settings->lock()->qwen_workspace_id == "ws-click-1"; }))
        << ctx->settings->lock()->qwen_workspace_id;
    EXPECT_TRUE(pump_until([] { return w().get_workspace_save_state() == ui::WorkspaceSaveState::Saved; }));
    EXPECT_EQ(text(w().get_workspace_id_text()), "ws-click-1");
    w().set_settings_visible(false);
    w().set_signed_in(false);
}

TEST_F(ServiceChoice, TheKeyGuideOpensOnTheServiceOfThisRun) {
    actions::register_api_key_guide_handler(w(), stand_ins);
    stand_ins->base = "https://api.vokari.cn/";
    emit w().service_keys().key_guide_requested(ui::ServiceProvider::Qwen);
    EXPECT_EQ(workers.opened, (std::vector<std::string>{"https://api.vokari.cn/guides/api-keys?lang=zh#qwen"}));
    EXPECT_EQ(text(prop("key_guide_error_text")), "");

    // No service known: nothing opens, and the window says why.
    stand_ins->base.reset();
    emit w().service_keys().key_guide_requested(ui::ServiceProvider::Qwen);
    // The count stays at 1 from the first request, which shows that nothing was opened without a
    // base.
    EXPECT_EQ(workers.opened.size(), 1u);
    EXPECT_EQ(text(prop("key_guide_error_text")), "服务网页地址无效");

    // The guide reads the live address, not one kept from before.
    stand_ins->base = "https://api.vokari.com/";
    emit w().service_keys().key_guide_requested(ui::ServiceProvider::Qwen);
    EXPECT_EQ(workers.opened.back(), "https://api.vokari.com/guides/api-keys?lang=zh#qwen");
}

// An address passes in one of two ways: over https on one of the service hosts, or on the very
// origin this run uses as its base. With no base, only the first way is left.
TEST(WebPages, OnlyServicePagesOverHttpsOrOfThisRunsServiceAreOpened) {
    struct Case {
        const char* address;
        std::optional<std::string> base;
        bool allowed;
    };
    // The host is compared as a whole, so "api.vokari.cn.evil.example" fails although it begins
    // with a service name. A user part, an extra port, a leading character or a blank inside also
    // fails. Plain http passes only through the base, and the port counts there: with base port
    // 8080, the address on 8080 is allowed and the one on 9999 is not.
    const Case cases[] = {
        {"https://api.vokari.cn/guides/byok", std::nullopt, true},
        {"https://api.vokari.com/guides/api-keys?lang=en#doubao", std::nullopt, true},
        {"http://api.vokari.cn/guides/byok", std::nullopt, false},
        {"https://evil.example/guides/byok", std::nullopt, false},
        {"https://api.vokari.cn.evil.example/x", std::nullopt, false},
        {"https://user@api.vokari.cn/x", std::nullopt, false},
        {"https://api.vokari.cn:8443/x", std::nullopt, false},
        {"-https://api.vokari.cn/x", std::nullopt, false},
        {" https://api.vokari.cn/x", std::nullopt, false},
        {"https://api.vokari.cn/x y", std::nullopt, false},
        {"file:///etc/passwd", std::nullopt, false},
        {"http://127.0.0.1:8080/guides/byok", std::string("http://127.0.0.1:8080/"), true},
        {"http://127.0.0.1:9999/guides/byok", std::string("http://127.0.0.1:8080/"), false},
        {"https://dev.example/guides/byok", std::string("https://dev.example/"), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wiring::may_open_web_address(c.address, c.base), c.allowed) << c.address;
    }
}

// The real engine behind the handlers, with the fake Doubao and Qwen services as each service's
// own endpoint: the service chosen in the window is the one the next start connects to.
class ServiceChangeAgainstPeers : public ServiceChoice {
protected:
    // Everything the engine needs is written into its inputs first, and the thread that takes them
    // over is started last. An input changed after that point would no longer reach the engine
    // through this object.
    void SetUp() override {
        ServiceChoice::SetUp();
        providers::runtime::ensure_tls_provider();
        auto& inputs = engine_session.inputs();
        providers::ProviderKeys keys;
        keys.doubao_api_key = "doubao-key";
        keys.dashscope_api_key = "qwen-key";
        inputs.keys = std::make_shared<engine::Shared<providers::ProviderKeys>>(keys);
        inputs.personal_mode = std::make_shared<engine::Shared<bool>>(true);
        auto fixed = std::make_shared<engine::FixedSettings>();
        // Slots 0 and 3 are Doubao and Qwen, the same numbers as in the table of choices above.
        // Both services get an endpoint and a key, so which of them is contacted depends on the
        // choice alone.
        fixed->endpoint_overrides[0] = doubao.url();
        fixed->endpoint_overrides[3] = qwen.url();
        inputs.settings = fixed;
        // The fake services use certificates from the test authority, which no system store knows;
        // without this root the TLS handshake would fail before a connection counts.
        inputs.connect.extra_roots_pem.push_back(peers::TestCa::shared().cert_pem());
        account = std::make_shared<engine::LocalAccount>();
        inputs.account = account;
        // Replaces the fixture's command channel, so that starts and stops from the handlers reach
        // the running engine instead of waiting for drain().
        ctx->commands = &engine_session.commands;
        ctx->provider_keys->set({true, false, false, true});
        ctx->audio->virtual_mic_ready = true;
        ctx->audio->speak_input_ready = true;
        ctx->audio->microphones = {actions::DeviceChoice::device("mic-1", "USB Mic")};
        ctx->audio->speak_input_index = 0;
        // take_inputs() is evaluated in the capture on the test's thread, before the new thread
        // begins. The lambda is mutable because it moves the captured inputs on into the engine.
        engine_thread = std::thread([inputs = engine_session.take_inputs()]() mutable {
            engine::engine_runtime_thread(std::move(inputs));
        });
    }
    void TearDown() override {
        // The shutdown handle is dropped before the join, since the engine thread has to be told
        // to end or the join would keep waiting. The base TearDown comes last, when no engine
        // thread is running any more. The joinable() test covers a SetUp that ended before the
        // thread was made.
        engine_session.shutdown.reset();
        if (engine_thread.joinable()) engine_thread.join();
        ServiceChoice::TearDown();
    }
    // A start as the window makes it: the handler arms the speak direction, the poll starts it.
    void start() {
        auto admission = account->new_start_admission(vokari::api::SessionMode::Meeting, vokari::api::AccessMode::PersonalKey);
        // A fatal assertion in a helper returns from the helper only, so after a failure here the
        // test goes on and then fails at its wait for a connection.
        ASSERT_TRUE(admission);
        // The admission is handed over before any start command is sent, so it is in place when
        // the engine handles the start.
        engine_session.commands.set_admission(*admission);
        w().set_session_active(true);
        actions::start_translation(w(), *ctx);
        // Set once more after start_translation, so that the poll on the next line finds the
        // microphone ready whatever the start did to this flag.
        ctx->audio->speak_input_ready = true;
        actions::consume_restarts(w().as_weak(), *ctx);
    }

    // Members are destroyed in reverse order, so the fake services outlive the engine session that
    // connects to them. The thread goes first and must have been joined by then, because
    // destroying a joinable std::thread ends the program.
    peers::DoubaoPeer doubao;
    peers::QwenPeer qwen;
    engine::SessionAssembly engine_session{engine::SessionOptions{}};
    std::shared_ptr<engine::LocalAccount> account;
    std::thread engine_thread;
};

TEST_F(ServiceChangeAgainstPeers, TheNewServiceIsTheOneContacted) {
    w().set_service_provider(ui::ServiceProvider::Qwen);
    emit w().service_keys().service_provider_requested(ui::ServiceProvider::Qwen);
    start();
    ASSERT_TRUE(qwen.wait_connection(20s)) << "the chosen Qwen service is contacted";
    // Doubao was the service before the change and has a valid key and endpoint too, so a count of
    // zero shows that the start followed the new choice.
    EXPECT_EQ(doubao.server().connection_count(), 0u);

    actions::stop_translation(w().as_weak(), *ctx);
    // A change of service is refused while a session is active, so the flag must be cleared before
    // Doubao is requested.
    w().set_session_active(false);
    w().set_service_provider(ui::ServiceProvider::Doubao);
    emit w().service_keys().service_provider_requested(ui::ServiceProvider::Doubao);
    start();
    ASSERT_TRUE(doubao.wait_connection(20s)) << "after the change, Doubao is contacted";
    // Still the single connection from the first start: the second start went to Doubao and did
    // not contact Qwen again.
    EXPECT_EQ(qwen.server().connection_count(), 1u);
    actions::stop_translation(w().as_weak(), *ctx);
}

}  // namespace
