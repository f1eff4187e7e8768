// The settings handlers save through the background writer: the window hears a failure once the
// write has ended, and a burst leaves the newest state saved last.
#include "handler_fixture.hpp"

namespace {

using namespace handler_test;

class BackgroundSaves : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        ctx->settings_writer = std::make_shared<settings::SettingsWriter>(ctx->save_settings);
        handlers::register_device_handlers(w(), ctx);
        handlers::register_preference_handlers(w(), ctx);
    }
    void TearDown() override {
        // No report of this test may reach the next one's window.
        ctx->settings_writer->stop();
        QCoreApplication::processEvents();
        HandlerTest::TearDown();
    }
    void set_save_error(handlers::CommandResult error) {
        ctx->settings_writer->flush();
        workers.save_error = std::move(error);
    }
};

TEST_F(BackgroundSaves, AVolumeBurstSavesTheLastValueLastAndAFailureReachesTheWindow) {
    for (int v = 1; v <= 30; ++v) w().invoke_set_speaker_volume(v);
    ctx->settings_writer->flush();
    ASSERT_FALSE(workers.saves.empty());
    EXPECT_EQ(workers.saves.back().speaker_volume, 30u);
    for (std::size_t i = 1; i < workers.saves.size(); ++i) {
        EXPECT_LT(workers.saves[i - 1].speaker_volume, workers.saves[i].speaker_volume);
    }
    EXPECT_EQ(workers.volumes.back(), 30u) << "the volume itself applies at once";

    set_save_error("disk full");
    w().invoke_set_speaker_volume(31);
    EXPECT_TRUE(pump_until([&] { return text(prop("session_error_text")) == "音量保存失败：disk full"; }));
}

TEST_F(BackgroundSaves, ADirectionIsAnnouncedOnlyOnceItIsStored) {
    set_save_error("read-only");
    w().set_session_error_text(QStringLiteral("old error"));
    w().invoke_swap_direction(1);
    EXPECT_TRUE(pump_until([&] { return text(prop("session_error_text")) == "方向设置保存失败：read-only"; }));
    EXPECT_NE(text(prop("session_status_text")), "方向已更改");
    EXPECT_EQ(workers.saves.back().direction, "en-zh");

    set_save_error(std::nullopt);
    w().invoke_swap_direction(0);
    ctx->settings_writer->flush();
    QCoreApplication::processEvents();
    EXPECT_EQ(text(prop("session_error_text")), "") << "a saved change clears the old error";
    EXPECT_EQ(workers.saves.back().direction, "zh-en");
    EXPECT_TRUE(pump_until([&] { return text(prop("session_status_text")) == "方向已更改"; }));
}

TEST_F(BackgroundSaves, AFailedOnboardingSaveBringsTheWizardBackWithTheReason) {
    set_save_error("locked");
    w().set_first_run_wizard_open(false);
    w().invoke_finish_onboarding();
    EXPECT_TRUE(pump_until([&] { return text(prop("onboarding_save_error")) == "locked"; }));
    EXPECT_TRUE(w().get_first_run_wizard_open());
    EXPECT_TRUE(workers.saves.back().onboarding_complete);

    set_save_error(std::nullopt);
    w().set_first_run_wizard_open(false);
    w().invoke_finish_onboarding();
    EXPECT_TRUE(pump_until([&] { return text(prop("onboarding_save_error")).empty(); }));
    EXPECT_FALSE(w().get_first_run_wizard_open());
}

TEST_F(BackgroundSaves, LanguageAndAppearanceReachTheWriterInOrder) {
    w().invoke_set_ui_language(true);
    w().invoke_save_appearance(true);
    w().invoke_set_ui_language(false);
    ctx->settings_writer->flush();
    ASSERT_FALSE(workers.saves.empty());
    EXPECT_EQ(workers.saves.back().ui_language, "zh");
    EXPECT_TRUE(workers.saves.back().dark_mode);
}

}  // namespace
