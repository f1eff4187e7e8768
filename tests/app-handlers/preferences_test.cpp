// The key screens' saves, the dialog's result line, and the saves of the first-run setup.
#include "handler_fixture.hpp"

#include "vokari/runtime_text/runtime_text.hpp"

#include "cables/audio_setup.hpp"
#include "setup/cable_check_window.hpp"
#include "vokari/ui/said_text.hpp"
#include "vokari/ui/service_page_logic.hpp"

namespace {

using namespace handler_test;

class Preferences : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        store = std::make_shared<actions::KeyStore>();
        store->session_keys = std::make_shared<engine::Shared<providers::ProviderKeys>>();
        store->file = std::make_shared<CredentialsFileOf>([this](const Credentials& c) -> actions::CommandStatus {
            saved.push_back(c);
            if (save_error) return Err(ErrorCode::CredentialsWrite, *save_error);
            return {};
        });
        key_store = store;
        ctx->provider_keys->set({true, false, false, false});
        w().set_service_provider(ui::ServiceProvider::Qwen);
        w().set_key_status(ui::KeyStatus::KeyPresent);
        w().set_personal_key_ready(false);
        w().service_keys().answer_key_save_for_test(ui::KeySaveState::KeyNotSaved, QString());
        actions::register_preference_handlers(w(), preference_ports());
    }
    // The service page's key line, as the state makes it for the chosen service.
    std::string key_line() {
        return text(ui::service_page::key_status_line(state<ui::KeyStatus>("key_status"),
                                                      state<bool>("service_key_configured"), false));
    }
    std::shared_ptr<actions::KeyStore> store;
    std::vector<Credentials> saved;
    std::optional<std::string> save_error;
};

TEST_F(Preferences, AKeyIsTrimmedStoredAndShownForItsOwnServiceOnly) {
    actions::save_api_key(w(), *ctx, key_store.get(), api::ProviderKind::Qwen, QStringLiteral("  sk-qwen \t"));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].qwen, std::optional<std::string>("sk-qwen"));
    EXPECT_EQ(store->session_keys->get().dashscope_api_key, std::optional<std::string>("sk-qwen"));
    EXPECT_EQ(ctx->provider_keys->get(), (std::array<bool, 4>{true, false, false, true}));
    EXPECT_EQ(w().state_holder("provider_flags")->property("provider_flags").toList(), (QVariantList{true, false, false, true}));
    EXPECT_EQ(w().service_keys().key_save_state(), ui::KeySaveState::KeySavedToFile);
    EXPECT_EQ(state<ui::KeyStatus>("key_status"), ui::KeyStatus::KeySavedOnDevice);
    EXPECT_EQ(key_line(), "已保存到本机文件");
    EXPECT_TRUE(prop("personal_key_ready") == "true");
    EXPECT_EQ(stand_ins->status_refreshes, 1);

    // Another service: its flag changes, the selected service's status does not.
    actions::save_api_key(w(), *ctx, key_store.get(), api::ProviderKind::Gemini, QStringLiteral("g-1"));
    EXPECT_EQ(saved.back().gemini, std::optional<std::string>("g-1"));
    EXPECT_EQ(saved.back().qwen, std::optional<std::string>("sk-qwen"));
    EXPECT_EQ(state<ui::KeyStatus>("key_status"), ui::KeyStatus::KeySavedOnDevice);
    EXPECT_EQ(key_line(), "已保存到本机文件");

    // Only blanks: the key is gone.
    actions::save_api_key(w(), *ctx, key_store.get(), api::ProviderKind::Qwen, QStringLiteral("   "));
    EXPECT_EQ(saved.back().qwen, std::nullopt);
    EXPECT_EQ(store->session_keys->get().dashscope_api_key, std::nullopt);
    EXPECT_EQ(state<ui::KeyStatus>("key_status"), ui::KeyStatus::KeyMissing);
    EXPECT_EQ(key_line(), "未配置密钥");
    EXPECT_TRUE(prop("personal_key_ready") == "false");
}

TEST_F(Preferences, AFailedSaveKeepsTheKeyForThisRunAndAnUnreadableFileIsNeverWritten) {
    save_error = "disk full";
    actions::save_api_key(w(), *ctx, key_store.get(), api::ProviderKind::Qwen, QStringLiteral("sk-1"));
    EXPECT_EQ(w().service_keys().key_save_state(), ui::KeySaveState::KeyForThisRunOnly);
    EXPECT_EQ(state<ui::KeyStatus>("key_status"), ui::KeyStatus::KeyForThisRun);
    EXPECT_EQ(key_line(), "仅本次运行可用 · 保存失败");
    EXPECT_EQ(store->session_keys->get().dashscope_api_key, std::optional<std::string>("sk-1"));

    store->readable = false;
    saved.clear();
    actions::save_api_key(w(), *ctx, key_store.get(), api::ProviderKind::Doubao, QStringLiteral("d-1"));
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(w().service_keys().key_save_state(), ui::KeySaveState::KeySaveFailed);
    EXPECT_EQ(text(prop("session_error_text")), "凭据文件读取失败，未写入新密钥");
    EXPECT_EQ(store->session_keys->get().doubao_api_key, std::nullopt);

    // A service past the last one is ignored outright.
    w().service_keys().answer_key_save_for_test(ui::KeySaveState::KeySavedToFile, w().service_keys().key_message());
    actions::save_api_key(w(), *ctx, key_store.get(), static_cast<api::ProviderKind>(4), QStringLiteral("x"));
    actions::save_api_key(w(), *ctx, key_store.get(), static_cast<api::ProviderKind>(-1), QStringLiteral("x"));
    EXPECT_EQ(w().service_keys().key_save_state(), ui::KeySaveState::KeySavedToFile);
}

TEST_F(Preferences, TheDialogLineFollowsTheSaveAndTheInterfaceLanguage) {
    struct Case {
        bool english;
        std::optional<std::string> save_error;
        bool readable;
        const char* line;
    };
    const Case cases[] = {
        {false, std::nullopt, true, "密钥已保存"},
        {true, std::nullopt, true, "Key saved"},
        {false, "disk full", true, "仅本次运行可用 · 保存失败"},
        {true, "disk full", true, "Available for this run only; save failed"},
        {false, std::nullopt, false, "凭据文件无法读取，未保存。再次保存：保留损坏的文件为 credentials.dpapi.bad 并新建"},
        {true, std::nullopt, false,
         "The credentials file cannot be read; not saved. Save again to keep the damaged file as credentials.dpapi.bad and start a new one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        w().set_english_ui(c.english);
        save_error = c.save_error;
        store->readable = c.readable;
        store->set_aside_offered.reset();
        emit w().service_keys().key_save_requested(ui::ServiceProvider::Qwen, QStringLiteral("sk"));
        EXPECT_EQ(text(w().service_keys().key_message()), c.line);
    }
    w().set_english_ui(false);
}

// A file damaged a second time is kept under the next free name: the offer names that one, the
// file the second save will really write.
TEST_F(Preferences, TheSetAsideOfferNamesTheCopyThatWillBeWritten) {
    auto* file = static_cast<CredentialsFileOf*>(store->file.get());
    file->aside_name = "credentials.dpapi.bad.2";
    store->readable = false;
    store->set_aside_offered.reset();
    for (const bool english : {false, true}) {
        w().set_english_ui(english);
        emit w().service_keys().key_save_requested(ui::ServiceProvider::Qwen, english ? QStringLiteral("sk-e") : QStringLiteral("sk-z"));
        EXPECT_EQ(text(w().service_keys().key_message()),
                  english ? "The credentials file cannot be read; not saved. Save again to keep the damaged file as "
                            "credentials.dpapi.bad.2 and start a new one"
                          : "凭据文件无法读取，未保存。再次保存：保留损坏的文件为 credentials.dpapi.bad.2 并新建");
    }
    w().set_english_ui(false);
    file->aside_name = "credentials.dpapi.bad";
    store->set_aside_offered.reset();
}

// The notices of the key store on the error line are its faults alone, and the one found at
// start names the file a second save keeps the damaged one as, in both languages.
TEST_F(Preferences, AnUnreadableCredentialsFileAtStartIsSaidWithTheNameItWillBeKeptAs) {
    ui::forget_notices(w());
    w().session_controller().clear_failure();
    actions::hold_credentials_unreadable(w(), "credentials.dpapi.bad.2");
    const std::string said = text(prop("session_error_text"));
    EXPECT_NE(said.find("credentials.dpapi.bad.2 "), std::string::npos) << said;
    EXPECT_NE(runtime_text::translate_runtime_text(said, true).find("credentials.dpapi.bad.2 "), std::string::npos)
        << runtime_text::translate_runtime_text(said, true);
    EXPECT_NE(runtime_text::translate_runtime_text(said, true), said) << "no English for it";

    // A refusal of the damaged file then stays on the line, until a save sets the file aside.
    store->readable = false;
    store->set_aside_offered.reset();
    emit w().service_keys().key_save_requested(ui::ServiceProvider::Qwen, QStringLiteral("sk-9"));
    EXPECT_EQ(text(prop("session_error_text")), "凭据文件读取失败，未写入新密钥");
    emit w().service_keys().key_save_requested(ui::ServiceProvider::Qwen, QStringLiteral("sk-9"));
    EXPECT_TRUE(store->readable);
    EXPECT_EQ(text(prop("session_error_text")), "") << "a success drawn as a fault";
    EXPECT_TRUE(ui::held_notices(w()).empty());
    ui::forget_notices(w());
}

// A credentials file that cannot be read is set aside only when the user saves the same key for
// the same service a second time; the new file then starts with that key alone.
TEST_F(Preferences, AnUnreadableCredentialsFileIsSetAsideOnlyOnTheSecondSaveOfTheSameKey) {
    auto* file = static_cast<CredentialsFileOf*>(store->file.get());
    ui::forget_notices(w());
    store->readable = false;
    const auto save = [&](ui::ServiceProvider service, const char* key) {
        emit w().service_keys().key_save_requested(service, QString::fromUtf8(key));
        return text(w().service_keys().key_message());
    };
    const std::string offer = "凭据文件无法读取，未保存。再次保存：保留损坏的文件为 credentials.dpapi.bad 并新建";
    EXPECT_EQ(save(ui::ServiceProvider::Qwen, "sk-1"), offer);
    // Another key, then another service: each is a new refusal, never an acceptance.
    EXPECT_EQ(save(ui::ServiceProvider::Qwen, "sk-2"), offer);
    EXPECT_EQ(save(ui::ServiceProvider::Gemini, "sk-2"), offer);
    EXPECT_EQ(file->set_asides, 0);
    EXPECT_TRUE(saved.empty()) << "the unreadable file was written over";
    EXPECT_EQ(store->session_keys->get().gemini_api_key, std::nullopt);

    // Setting aside fails: nothing is written, the file stays unreadable, the offer stands.
    file->set_aside_error = "Permission denied (os error 13)";
    save(ui::ServiceProvider::Gemini, "sk-2");
    EXPECT_EQ(text(prop("session_error_text")),
              "无法将损坏的凭据文件移到一旁（Permission denied (os error 13)），未写入新密钥");
    EXPECT_TRUE(saved.empty());
    EXPECT_FALSE(store->readable);

    file->set_aside_error.reset();
    w().set_toast_text(QString());
    EXPECT_EQ(save(ui::ServiceProvider::Gemini, "  sk-2 "), "密钥已保存");
    EXPECT_EQ(file->set_asides, 2);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], (Credentials{.gemini = "sk-2"}));
    EXPECT_TRUE(store->readable);
    EXPECT_EQ(store->session_keys->get().gemini_api_key, std::optional<std::string>("sk-2"));
    // Good news, told as such: in a toast, not on the error line, which loses the refusals and
    // the unreadable file's condition.
    EXPECT_TRUE(ui::held_notices(w()).empty());
    EXPECT_EQ(text(prop("session_error_text")), "");
    EXPECT_EQ(text(prop("toast_text")), "无法读取的凭据文件已保留为 credentials.dpapi.bad，已新建凭据文件");
    w().set_english_ui(true);
    EXPECT_EQ(text(prop("toast_text")),
              "The credentials file that could not be read was kept as credentials.dpapi.bad; a new one was started.");
    w().set_english_ui(false);
    // The next save is an ordinary one.
    save(ui::ServiceProvider::Qwen, "sk-3");
    EXPECT_EQ(file->set_asides, 2);
    EXPECT_EQ(saved.back(), (Credentials{.gemini = "sk-2", .qwen = "sk-3"}));
    ui::forget_notices(w());
}

TEST_F(Preferences, AFailedSetupSaveIsShownAndASuccessfulOneClearsIt) {
    workers.save_error = "Read-only file system (os error 30)";
    emit w().wizard_controller().finish_requested();
    EXPECT_TRUE(ctx->settings->lock()->onboarding_complete) << "in effect for this run";
    // Said in words, the system's reason inside; the wizard shows it in the interface language.
    const std::string said = text(prop("onboarding_save_error"));
    EXPECT_EQ(said,
              "设置无法保存：数据文件夹无法写入（Read-only file system (os error 30)）。请释放磁盘空间或检查数据文件夹后重试。");
    EXPECT_EQ(runtime_text::translate_runtime_text(said, true),
              "The settings could not be saved: the data folder cannot be written (Read-only file system (os error "
              "30)). Free up disk space or check the data folder, then retry.");
    workers.save_error.reset();
    emit w().wizard_controller().finish_requested();
    EXPECT_EQ(text(prop("onboarding_save_error")), "");
    ASSERT_EQ(workers.saves.size(), 2u);
    EXPECT_TRUE(workers.saves.back().onboarding_complete);
}

TEST_F(Preferences, LanguageAndAppearanceAreSavedInPlace) {
    const auto qwen_voices = [&] {
        return w().state_holder("qwen_voice_options")->property("qwen_voice_options").toStringList();
    };
    // Without a session history the labels the application built still change language.
    w().set_meeting_bus_selected(false);
    w().set_english_ui(true);
    emit w().account_controller().ui_language_requested(true);
    EXPECT_EQ(text(prop("listen_source_label")), "Your headphones · capture meeting app in Vokari");
    EXPECT_TRUE(qwen_voices().contains("Clone input voice in real time")) << "the voice names follow";
    w().settings_controller().save_appearance(true);
    ASSERT_EQ(workers.saves.size(), 2u);
    EXPECT_EQ(workers.saves[0].ui_language, UiLanguage::English);
    EXPECT_TRUE(workers.saves[1].dark_mode);
    EXPECT_EQ(workers.saves[1].ui_language, UiLanguage::English);
    w().set_english_ui(false);
    emit w().account_controller().ui_language_requested(false);
    EXPECT_EQ(workers.saves.back().ui_language, UiLanguage::Chinese);
    EXPECT_EQ(text(prop("listen_source_label")), "你的耳机 · 在 Vokari 中采集会议应用");
    EXPECT_TRUE(qwen_voices().contains("实时克隆输入声音"));
}

// The cables' badge and detail, the finished-detection line and the account's texts were built by
// the application in the language of their time: the switch writes each again in the new one.
TEST_F(Preferences, ASwitchWritesTheCableAndAccountTextsAgain) {
    cables::CableDetection detection;
    detection.vbcable = cables::CableState::of(cables::CableState::Kind::Ready);
    detection.hifi = cables::CableState::of(cables::CableState::Kind::NotInstalled);
    ctx->audio->shown_cables = detection;
    ctx->audio->refresh_completed_shown = true;
    wiring::device_window::show_driver_status(w(), *ctx->settings->lock(), detection);
    wiring::device_window::show_detection_complete(w());
    const int account_texts = stand_ins->status_refreshes;
    for (const bool english : {true, false, true}) {
        SCOPED_TRACE(english ? "to English" : "to Chinese");
        w().set_english_ui(english);
        emit w().account_controller().ui_language_requested(english);
        EXPECT_EQ(text(prop("virtual_driver_status_text")), english ? "Ready" : "已就绪");
        EXPECT_EQ(text(prop("hifi_cable_detail_text")), english ? "Not installed" : "未安装");
        EXPECT_EQ(text(prop("audio_refresh_text")), english ? "Detection complete · Not installed" : "检测完成 · 未安装");
    }
    EXPECT_EQ(stand_ins->status_refreshes, account_texts + 3);
}

// Both cables found ready, with their four endpoints.
cables::CableDetection both_cables_ready() {
    cables::CableDetection detection;
    detection.vbcable = cables::CableState::of(cables::CableState::Kind::Ready);
    detection.hifi = cables::CableState::of(cables::CableState::Kind::Ready);
    detection.routes = {"vb_in", "vb_out", "hifi_in", "hifi_out"};
    for (const char* id : {"vb_in", "vb_out", "hifi_in", "hifi_out"}) {
        detection.endpoints.push_back(audio::AudioDevice{id, id, 48000, 2});
    }
    return detection;
}

// A line test that passed after the detection changes the Hi-Fi detail, not the line the
// detection wrote: a switch, either way and again, writes that same line in the new language.
TEST_F(Preferences, ASwitchWritesTheSameDetectionLineAfterALineTest) {
    const cables::CableDetection detection = both_cables_ready();
    ctx->audio->shown_cables = detection;
    ctx->audio->refresh_completed_shown = true;
    w().set_english_ui(false);
    wiring::device_window::show_driver_status(w(), *ctx->settings->lock(), detection);
    wiring::device_window::show_detection_complete(w());
    ASSERT_EQ(text(prop("audio_refresh_text")), "检测完成 · 已安装 · 端点就绪");
    // The check passed: the settings hold the verified cables, the detail says so.
    {
        auto s = ctx->settings->lock();
        s->windows_audio = audio_setup::to_settings_routes(detection.routes);
        s->windows_cables_verified = cables::cable_fingerprint(detection);
        ASSERT_TRUE(audio_setup::cables_verified(*s, detection));
    }
    ui::say(w(), ui::SaidLine::HifiCableDetail,
            ui::SaidText("已安装 · 线路信号与隔离检测通过", "Installed · cable signal and isolation check passed"));
    for (const bool english : {true, false, true}) {
        SCOPED_TRACE(english ? "to English" : "to Chinese");
        w().set_english_ui(english);
        emit w().account_controller().ui_language_requested(english);
        EXPECT_EQ(text(prop("audio_refresh_text")),
                  english ? "Detection complete · Installed · endpoints ready" : "检测完成 · 已安装 · 端点就绪");
    }
    // The next detection writes its own line, with the detail it finds then.
    w().set_english_ui(false);
    ui::say(w(), ui::SaidLine::HifiCableDetail,
            ui::SaidText("已安装 · 线路信号与隔离检测通过", "Installed · cable signal and isolation check passed"));
    wiring::device_window::show_detection_complete(w());
    EXPECT_EQ(text(prop("audio_refresh_text")), "检测完成 · 已安装 · 线路信号与隔离检测通过");
}

// The line test asks for a new scan; that scan finds the Hi-Fi detail changed and takes the
// detection line away. A switch, either way and again, writes the texts that show and never
// brings the line back.
TEST_F(Preferences, ASwitchLeavesAClearedDetectionLineCleared) {
    const cables::CableDetection detection = both_cables_ready();
    ctx->audio->shown_cables = detection;
    ctx->audio->refresh_completed_shown = true;
    w().set_english_ui(true);
    wiring::device_window::show_driver_status(w(), *ctx->settings->lock(), detection);
    wiring::device_window::show_detection_complete(w());
    ASSERT_EQ(text(prop("audio_refresh_text")), "Detection complete · Installed · endpoints ready");
    {
        auto s = ctx->settings->lock();
        s->windows_audio = audio_setup::to_settings_routes(detection.routes);
        s->windows_cables_verified = cables::cable_fingerprint(detection);
    }
    wiring::device_window::show_driver_status(w(), *ctx->settings->lock(), detection);
    ASSERT_EQ(text(prop("hifi_cable_detail_text")), "Installed · cable signal and isolation check passed");
    ASSERT_EQ(text(prop("audio_refresh_text")), "") << "the scan after the test takes the line away";
    for (const bool english : {false, true, false}) {
        SCOPED_TRACE(english ? "to English" : "to Chinese");
        w().set_english_ui(english);
        emit w().account_controller().ui_language_requested(english);
        EXPECT_EQ(text(prop("audio_refresh_text")), "");
        EXPECT_EQ(text(prop("hifi_cable_detail_text")),
                  english ? "Installed · cable signal and isolation check passed" : "已安装 · 线路信号与隔离检测通过");
    }
}

}  // namespace
