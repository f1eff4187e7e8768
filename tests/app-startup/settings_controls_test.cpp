// The settings controls on a real window: meeting languages, voice choice, the ear monitor's
// switch and volume, and the setup-tips coach. Saves go through a writer the test can fail.
// Engine headers before Qt's: Qt defines `emit`.
#include "settings_window/meeting_language_control.hpp"
#include "settings_window/settings_controls.hpp"
#include "voices/window/voice_picker.hpp"
#include "voices/voice_texts.hpp"
#include "eventually.hpp"
#include "window_fixture.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <thread>
#include <QQuickItem>
#include <QQuickWindow>

#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/voices_controller.hpp"
#include "vokari/ui/window_states.hpp"

namespace {

using namespace vokari;
using api::LanguageDirection;
using api::ProviderKind;

// A settings writer that keeps what it was given, or fails like a read-only data folder.
struct Writer {
    bool fail = false;
    std::vector<Settings> saved;
    wiring::SettingsSaver saver() {
        return [this](const Settings& s) -> Status {
            if (fail) return Err(app_paths::os_failure(13));
            saved.push_back(s);
            return {};
        };
    }
};

class SettingsControls : public test::WindowSuite {
protected:
    void SetUp() override {
        w().set_session_active(false);
        w().set_english_ui(false);
        w().set_session_error_text(QString());
    }

    Writer writer;
};

// --- meeting languages

struct Applied {
    ProviderKind kind;
    bool fixed_voice;
    LanguageDirection direction;
};

class MeetingLanguagesOnWindow : public SettingsControls {
protected:
    std::shared_ptr<wiring::MeetingLanguages> make(Settings s) {
        settings = make_shared_settings(std::move(s));
        return std::make_shared<wiring::MeetingLanguages>(wiring::MeetingLanguages::Deps{
            w().as_weak(), settings, active, writer.saver(), [this] { ++direction_changes; },
            [this](const ui::MainWindow&, ProviderKind k, bool f, const LanguageDirection& d) {
                applied.push_back({k, f, d});
            },
            wiring::tell_settings_changes(*settings)});
    }
    SharedSettings settings;
    std::shared_ptr<engine::Shared<LanguageDirection>> active = std::make_shared<engine::Shared<LanguageDirection>>();
    int direction_changes = 0;
    std::vector<Applied> applied;
};

TEST_F(MeetingLanguagesOnWindow, RefreshSavesTheCorrectionAndRebuildsOnlyWhenInputsChange) {
    Settings s;
    s.direction = LanguageDirection::parse("en->ja").value();
    auto m = make(s);
    ASSERT_TRUE(m->refresh(false));
    ASSERT_EQ(writer.saved.size(), 1u);
    EXPECT_EQ(writer.saved[0].direction.to_text(), "en-zh");
    EXPECT_EQ(settings->lock()->direction.to_text(), "en-zh");
    EXPECT_EQ(active->get(), LanguageDirection::en_zh());
    EXPECT_EQ(direction_changes, 1);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].kind, ProviderKind::Doubao);

    // Unchanged inputs: neither a save nor a rebuild.
    ASSERT_TRUE(m->refresh(false));
    EXPECT_EQ(writer.saved.size(), 1u);
    EXPECT_EQ(applied.size(), 1u);

    // The interface language is an input of the pickers.
    w().set_english_ui(true);
    ASSERT_TRUE(m->refresh(false));
    EXPECT_EQ(applied.size(), 2u);
    EXPECT_EQ(writer.saved.size(), 1u);
    EXPECT_EQ(direction_changes, 1);
}

TEST_F(MeetingLanguagesOnWindow, TheyFollowAnyWriterOfTheSettingsAndTheInterfaceLanguage) {
    Settings s;
    s.direction = LanguageDirection::parse("zh-en").value();
    auto m = make(s);
    const auto follow = wiring::wire_meeting_languages(w(), m);
    ASSERT_EQ(applied.size(), 1u);
    // A burst of writes on another thread, none through the pickers: one rebuild, on the
    // posted events alone.
    std::thread writer_thread([this] {
        for (const auto& direction : {LanguageDirection::en_zh(), LanguageDirection::zh_en(), LanguageDirection::en_zh()})
            settings->lock()->direction = direction;
    });
    writer_thread.join();
    EXPECT_EQ(applied.size(), 1u) << "nothing inside the writes";
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[1].direction, LanguageDirection::en_zh());
    EXPECT_EQ(active->get(), LanguageDirection::en_zh());
    // The interface language, with nothing else.
    w().set_english_ui(true);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(applied.size(), 3u);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(applied.size(), 3u);
    EXPECT_TRUE(writer.saved.empty()) << "a direction already sound is not saved again";
}

TEST_F(MeetingLanguagesOnWindow, ARunningSessionShowsItsOwnDirection) {
    Settings s;
    s.direction = LanguageDirection::parse("zh-en").value();
    auto m = make(s);
    active->set(LanguageDirection::en_zh());
    w().set_session_active(true);
    ASSERT_TRUE(m->refresh(false));
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].direction, LanguageDirection::en_zh());
    EXPECT_EQ(settings->lock()->direction.to_text(), "en-zh");
    EXPECT_EQ(direction_changes, 0);
}

TEST_F(MeetingLanguagesOnWindow, AFailedSaveChangesNothingAndSaysSo) {
    Settings s;
    s.direction = LanguageDirection::parse("en->ja").value();
    auto m = make(s);
    writer.fail = true;
    EXPECT_FALSE(m->refresh(false));
    EXPECT_EQ(text("session_error_text"), QStringLiteral("语言设置保存失败，请重试"));
    EXPECT_EQ(settings->lock()->direction.to_text(), "en->ja");
    EXPECT_EQ(direction_changes, 0);
    EXPECT_TRUE(applied.empty());
}

TEST_F(MeetingLanguagesOnWindow, QwenRoutesStayUnsavedUntilASlotIsChosen) {
    Settings s;
    s.provider = api::ProviderKind::Qwen;
    s.direction = LanguageDirection::parse("en->ja").value();
    auto m = make(s);
    ASSERT_TRUE(m->refresh(false));
    EXPECT_TRUE(writer.saved.empty());
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].kind, ProviderKind::Qwen);
    EXPECT_EQ(applied[0].direction.to_text(), "en->ja|ja->en");

    m->select_qwen_language(ui::LanguageSlot::SpeakOutput, 29);  // past the 29 output languages
    EXPECT_TRUE(writer.saved.empty());
    m->select_qwen_language(ui::LanguageSlot::SpeakInput, 59);
    ASSERT_EQ(writer.saved.size(), 1u);
    ASSERT_TRUE(settings->lock()->qwen_meeting_languages);
    EXPECT_EQ(settings->lock()->qwen_meeting_languages->speak_input, "uk");
    EXPECT_EQ(active->get().to_text(), "uk->ja|ja->en");
    EXPECT_EQ(applied.size(), 2u);

    w().set_session_active(true);
    m->select_qwen_language(ui::LanguageSlot::SpeakInput, 1);
    EXPECT_EQ(writer.saved.size(), 1u);
}

TEST_F(MeetingLanguagesOnWindow, AStoredOutputQwenCannotSpeakIsReplacedAndSaved) {
    Settings s;
    s.provider = api::ProviderKind::Qwen;
    s.qwen_meeting_languages = QwenMeetingLanguages{"zh", "en", "en", "yue"};
    auto m = make(s);
    ASSERT_TRUE(m->refresh(false));
    ASSERT_EQ(writer.saved.size(), 1u);
    EXPECT_EQ(writer.saved[0].qwen_meeting_languages->listen_output, "zh");
}

// The pickers the window shows for a direction: which rows each side may take, and the Qwen
// slots' rows in their lists.
TEST_F(SettingsControls, ThePickersShowTheRowsEachSideMayTake) {
    const auto parse = [](std::string_view text) { return *LanguageDirection::parse(text); };
    const auto rows = [] { return w().devices_controller().language_picker_rows(); };
    const auto reals = [](const char* name) {
        QList<double> out;
        for (const QVariant& v : prop(name).toList()) out.push_back(v.toDouble());
        return out;
    };

    wiring::apply_meeting_language_pickers(w(), ProviderKind::Doubao, false, parse("zh->en"));
    ASSERT_EQ(rows().size(), 2u);
    EXPECT_EQ(rows()[0], (ui::LanguagePickerItem{"中文", "zh", "Chinese", "中文", 0, 0}));
    EXPECT_EQ(rows()[1], (ui::LanguagePickerItem{"英语", "en", "English", "English", 1, 1}));
    EXPECT_EQ(w().devices_controller().selectable_language_rows(ui::LanguageSide::SourceSide), (QList<double>{0, 1}));
    EXPECT_EQ(w().devices_controller().selectable_language_rows(ui::LanguageSide::TargetSide), (QList<double>{0, 1}));

    wiring::apply_meeting_language_pickers(w(), ProviderKind::OpenAI, false, parse("ja->en"));
    EXPECT_EQ(rows().size(), 13u);

    const std::pair<const char*, QList<double>> qwen[] = {
        {"en->ja", {1, 13, 13, 1}},
        {"zh->en|yue->zh", {0, 1, 29, 0}},
        {"zh->yue|en->zh", {0, -1, 1, 0}},
    };
    for (const auto& [direction, indexes] : qwen) {
        wiring::apply_meeting_language_pickers(w(), ProviderKind::Qwen, false, parse(direction));
        EXPECT_EQ(reals("slot_language_indexes"), indexes) << direction;
    }
}

// The header's swap button on a pair from the service's catalogue: the window's own chip confirms
// the other side's language for the user's side, so the two languages change places in the
// settings and on the chip.
TEST_F(MeetingLanguagesOnWindow, TheHeadersSwapExchangesACataloguePair) {
    Settings s;
    s.direction = LanguageDirection::parse("zh-en").value();
    settings = make_shared_settings(s);
    auto m = std::make_shared<wiring::MeetingLanguages>(wiring::MeetingLanguages::Deps{
        w().as_weak(), settings, active, writer.saver(), [this] { ++direction_changes; },
        wiring::apply_meeting_language_pickers, wiring::tell_settings_changes(*settings)});
    const auto follow = wiring::wire_meeting_languages(w(), m);
    ASSERT_TRUE(prop("language_catalogue_mode").toBool());
    // The workspace's header, as a user sees it.
    w().window()->show();
    const std::function<QQuickItem*(QQuickItem*)> find_chip = [&find_chip](QQuickItem* item) -> QQuickItem* {
        if (item->objectName() == QStringLiteral("LanguageSwapChip")) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = find_chip(child)) return found;
        return nullptr;
    };
    QObject* chip = nullptr;
    ASSERT_TRUE(test::eventually([&] {
        QCoreApplication::processEvents();
        return (chip = find_chip(w().window()->contentItem())) != nullptr;
    }));
    struct Step {
        const char* direction;
        int pair_index;
        const char* self_name;
    };
    // The chip names the languages in the interface language, Chinese here.
    for (const Step step : {Step{"en-zh", 1, "英语"}, Step{"zh-en", 0, "中文"}}) {
        ASSERT_TRUE(QMetaObject::invokeMethod(chip, "swap_languages"));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(settings->lock()->direction.to_text(), step.direction);
        EXPECT_EQ(prop("language_pair_index").toInt(), step.pair_index);
        EXPECT_EQ(chip->property("self_name").toString(), QString::fromUtf8(step.self_name));
    }
    EXPECT_EQ(writer.saved.size(), 2u);
    EXPECT_EQ(direction_changes, 2);

    // Nothing changes while a session runs.
    w().set_session_active(true);
    ASSERT_TRUE(QMetaObject::invokeMethod(chip, "swap_languages"));
    EXPECT_EQ(settings->lock()->direction.to_text(), "zh-en");
    EXPECT_EQ(writer.saved.size(), 2u);
    w().window()->hide();
}

// --- voice choice

TEST_F(SettingsControls, ChangingTheQwenVoice) {
    const SharedSettings stored = make_shared_settings(Settings{});  // Tina, real-time cloning
    wiring::refresh_voice_picker(w(), *stored->lock());
    EXPECT_FALSE(wiring::change_voice(w(), stored, 6, writer.saver()));  // already chosen
    EXPECT_FALSE(wiring::change_voice(w(), stored, 7, writer.saver()));  // saved voices are chosen elsewhere
    EXPECT_TRUE(writer.saved.empty());

    EXPECT_TRUE(wiring::change_voice(w(), stored, 2, writer.saver()));
    EXPECT_EQ(stored->lock()->qwen_voice, "Cindy");
    EXPECT_FALSE(stored->lock()->qwen_realtime_clone);
    EXPECT_FALSE(w().state_holder("qwen_realtime_clone_selected")->property("qwen_realtime_clone_selected").toBool());

    writer.fail = true;
    EXPECT_FALSE(wiring::change_voice(w(), stored, 5, writer.saver()));
    EXPECT_EQ(stored->lock()->qwen_voice, "Cindy");
    writer.fail = false;

    w().set_session_active(true);
    EXPECT_FALSE(wiring::change_voice(w(), stored, 5, writer.saver()));
    EXPECT_EQ(stored->lock()->qwen_voice, "Cindy");
    EXPECT_EQ(writer.saved.size(), 1u);
}

// --- the postpaid voice's first-use approval

class PostpaidApproval : public SettingsControls {
protected:
    void SetUp() override {
        SettingsControls::SetUp();
        Settings s;
        s.doubao_clones = {SavedDoubaoVoice{"主持人", DoubaoClonedVoice{DoubaoVoiceSlot{DoubaoVoiceSlot::Postpaid{"MyVoice01"}},
                                                                         "S_paid", DoubaoVoiceState::Ready, 5, std::nullopt},
                                            false}};
        settings = make_shared_settings(s);
        w().voices_controller().ask_postpaid_voice_fee(QStringLiteral("S_paid"), QString());
    }
    bool dialog_open() const {
        return w().state_holder("postpaid_voice_confirm_visible")->property("postpaid_voice_confirm_visible").toBool();
    }
    QString error() const { return w().state_holder("voice_settings_error")->property("voice_settings_error").toString(); }
    SharedSettings settings;
};

TEST_F(PostpaidApproval, TheYesIsSavedWithTheChoiceBeforeASessionMayUseTheVoice) {
    EXPECT_EQ(voices::doubao_clone_for_use(*settings->lock(), "S_paid").error().code, ErrorCode::SavedVoiceNeedsApproval);
    EXPECT_EQ(voices::voice_choice_text(Err(voices::doubao_clone_for_use(*settings->lock(), "S_paid").error())), voices::kConfirmPostpaid);
    QObject::connect(&w().voices_controller(), &ui::VoicesController::postpaid_voice_confirm_requested, w().window(),
                     [&] { wiring::confirm_postpaid_voice(w(), settings, writer.saver()); });
    w().voices_controller().confirm_postpaid_voice();

    ASSERT_EQ(writer.saved.size(), 1u);
    EXPECT_TRUE(writer.saved[0].doubao_clones[0].usage_approved) << "the approval is on disk";
    EXPECT_EQ(writer.saved[0].selected_doubao_clone, "S_paid");
    EXPECT_TRUE(voices::doubao_clone_for_use(*settings->lock(), "S_paid"));
    EXPECT_FALSE(dialog_open());
    EXPECT_EQ(error(), QString());
}

// What a yes that cannot be recorded leaves: the settings untouched, the reason shown, the
// dialog closed.
TEST_F(PostpaidApproval, AYesThatCannotBeRecordedChangesNothing) {
    struct Case {
        const char* name;
        bool session_active;
        bool save_fails;
        const char* voice_id;
        const char* error;
    };
    const Case cases[] = {
        {"a session runs", true, false, "S_paid", "翻译中不能更改音色，请先停止翻译"},
        {"the save fails", false, true, "S_paid", "音色设置保存失败，请重试"},
        {"the voice is gone", false, false, "S_other", "已保存的音色不可用，请重新选择"},
    };
    const Settings before = *settings->lock();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w().set_session_active(c.session_active);
        writer.fail = c.save_fails;
        w().voices_controller().ask_postpaid_voice_fee(QString::fromUtf8(c.voice_id), QString());
        wiring::confirm_postpaid_voice(w(), settings, writer.saver());
        EXPECT_TRUE(writer.saved.empty());
        EXPECT_EQ(*settings->lock(), before);
        EXPECT_EQ(error(), QString::fromUtf8(c.error));
        EXPECT_FALSE(dialog_open());
    }
}

// The window's Doubao voice list offers the saved voices after the three of its own, so the
// postpaid one can be chosen there, and once chosen it is the list's current row.
TEST_F(PostpaidApproval, TheDoubaoVoiceListOffersTheSavedVoices) {
    const auto strings = [](const char* name) { return w().state_holder(name)->property(name).toStringList(); };
    wiring::refresh_voice_picker(w(), *settings->lock());
    const QStringList labels = strings("doubao_voice_options");
    const QStringList ids = strings("doubao_voice_ids");
    ASSERT_EQ(labels.size(), 4);
    ASSERT_EQ(ids.size(), 4);
    EXPECT_EQ(labels[3], QStringLiteral("我的预先音色 · 主持人"));
    EXPECT_EQ(ids[3], QStringLiteral("S_paid"));
    EXPECT_EQ(w().state_holder("doubao_voice_index")->property("doubao_voice_index").toInt(), 0);

    // Its row goes to the voice settings' save, which asks before the first use.
    w().set_postpaid_voice_confirm_visible(false);
    wiring::save_voice_choice(w(), settings, {}, ui::VoiceSettingsRecord{ui::ServiceProvider::Doubao, ids[3]}, writer.saver());
    EXPECT_TRUE(dialog_open());
    wiring::confirm_postpaid_voice(w(), settings, writer.saver());
    EXPECT_EQ(w().state_holder("doubao_voice_index")->property("doubao_voice_index").toInt(), 3);
    EXPECT_FALSE(w().state_holder("doubao_realtime_clone_selected")->property("doubao_realtime_clone_selected").toBool());
}

// The voice list's saved Doubao voice: a postpaid one asks first and chooses nothing; the yes
// then chooses it. A refused choice names its reason.
TEST_F(PostpaidApproval, TheVoiceListAsksBeforeAPostpaidVoiceAndTheYesChoosesIt) {
    // No voice asked about, the dialog closed.
    w().voices_controller().ask_postpaid_voice_fee(QString(), QString());
    w().voices_controller().close_postpaid_voice_confirm();
    // A service that keeps no saved voices neither chooses the id nor asks of it.
    for (const auto other : {ui::ServiceProvider::Gemini, ui::ServiceProvider::OpenAI}) {
        wiring::save_voice_choice(w(), settings, {}, ui::VoiceSettingsRecord{other, QStringLiteral("S_paid")}, writer.saver());
        EXPECT_TRUE(writer.saved.empty());
        EXPECT_FALSE(dialog_open());
    }
    wiring::save_voice_choice(w(), settings, {}, ui::VoiceSettingsRecord{ui::ServiceProvider::Doubao, QStringLiteral("S_paid")}, writer.saver());
    EXPECT_TRUE(writer.saved.empty()) << "nothing is chosen before the fee is approved";
    EXPECT_TRUE(dialog_open());
    EXPECT_EQ(w().voices_controller().postpaid_voice_id(), QStringLiteral("S_paid"));
    EXPECT_EQ(w().state_holder("postpaid_voice_text")->property("postpaid_voice_text").toString(), QStringLiteral("主持人"));

    wiring::confirm_postpaid_voice(w(), settings, writer.saver());
    ASSERT_EQ(writer.saved.size(), 1u);
    EXPECT_EQ(writer.saved[0].selected_doubao_clone, "S_paid");
    EXPECT_TRUE(writer.saved[0].doubao_clones[0].usage_approved);
    EXPECT_FALSE(dialog_open());

    // Approved now: a second choice from the list needs no confirmation.
    wiring::save_voice_choice(w(), settings, {}, ui::VoiceSettingsRecord{ui::ServiceProvider::Doubao, QStringLiteral("S_paid")}, writer.saver());
    EXPECT_FALSE(dialog_open());
    EXPECT_EQ(error(), QString());

    wiring::save_voice_choice(w(), settings, {}, ui::VoiceSettingsRecord{ui::ServiceProvider::Doubao, QStringLiteral("S_gone")}, writer.saver());
    EXPECT_EQ(error(), QStringLiteral("已保存的音色不可用，请重新选择"));
    EXPECT_FALSE(dialog_open());

    w().set_session_active(true);
    wiring::choose_doubao_voice_option(w(), settings, 1, writer.saver());
    EXPECT_EQ(error(), QStringLiteral("翻译中不能更改音色，请先停止翻译"));
    w().set_session_active(false);
    const auto saves = writer.saved.size();
    wiring::choose_doubao_voice_option(w(), settings, 1, writer.saver());
    ASSERT_EQ(writer.saved.size(), saves + 1);
    EXPECT_EQ(writer.saved.back().doubao_voice, "zh_female_vv_uranus_bigtts");
    EXPECT_TRUE(writer.saved.back().selected_doubao_clone.empty()) << "a system voice leaves the saved voice";
    EXPECT_EQ(error(), QString());
}

// --- ear monitor

class EarMonitor : public SettingsControls {
protected:
    void SetUp() override {
        SettingsControls::SetUp();
        w().set_monitor_error_text(QString());
        Settings s;
        s.speak_monitor_enabled = true;
        s.speak_monitor_volume = 15;
        settings = make_shared_settings(s);
        monitor = audio::SpeakMonitor::create(std::make_shared<std::atomic<std::uint64_t>>(0), false, 0);
        wiring::apply_speak_monitor_settings(w(), settings, monitor, writer.saver());
    }
    bool monitor_on() const { return (monitor->state() & 1) != 0; }
    SharedSettings settings;
    std::shared_ptr<audio::SpeakMonitor> monitor;
};

TEST_F(EarMonitor, StartUpAppliesTheSavedSwitchAndVolume) {
    EXPECT_TRUE(w().get_monitor_enabled());
    EXPECT_EQ(w().get_monitor_volume(), 15);
    EXPECT_TRUE(monitor_on());
    EXPECT_EQ(monitor->volume(), 15u);
}

TEST_F(EarMonitor, TheSliderActsAtOnceAndSavesOnRelease) {
    emit w().devices_controller().monitor_volume_preview_requested(40);
    EXPECT_EQ(monitor->volume(), 40u);
    EXPECT_TRUE(writer.saved.empty());
    emit w().devices_controller().monitor_volume_requested(40);
    ASSERT_EQ(writer.saved.size(), 1u);
    EXPECT_EQ(writer.saved[0].speak_monitor_volume, 40);

    emit w().devices_controller().monitor_switch_requested(false);
    EXPECT_FALSE(monitor_on());
    emit w().devices_controller().monitor_volume_preview_requested(70);  // off: moving the slider changes nothing
    EXPECT_EQ(monitor->volume(), 40u);
}

TEST_F(EarMonitor, VolumesAreClampedAndAnUnchangedOneIsNotSaved) {
    struct Case {
        int value;
        int saved;
    };
    for (const auto& c : {Case{-5, 0}, Case{300, 100}, Case{55, 55}}) {
        writer.saved.clear();
        emit w().devices_controller().monitor_volume_requested(c.value);
        ASSERT_EQ(writer.saved.size(), 1u) << c.value;
        EXPECT_EQ(writer.saved[0].speak_monitor_volume, c.saved);
        EXPECT_EQ(w().get_monitor_volume(), c.saved);
    }
    writer.saved.clear();
    w().set_monitor_error_text(QStringLiteral("left over"));
    emit w().devices_controller().monitor_volume_requested(55);
    EXPECT_TRUE(writer.saved.empty());
}

TEST_F(EarMonitor, SwitchingOnSavesTheSlidersVolumeWithIt) {
    emit w().devices_controller().monitor_switch_requested(false);
    w().set_monitor_volume(33);
    emit w().devices_controller().monitor_switch_requested(true);
    ASSERT_FALSE(writer.saved.empty());
    EXPECT_TRUE(writer.saved.back().speak_monitor_enabled);
    EXPECT_EQ(writer.saved.back().speak_monitor_volume, 33);
    EXPECT_TRUE(monitor_on());
    EXPECT_EQ(monitor->volume(), 33u);
}

TEST_F(EarMonitor, AFailedSaveNeverLeavesTheMonitorLouder) {
    const QString restored = QStringLiteral("无法保存耳返设置，已恢复原设置。");
    const QString muted = QStringLiteral("耳返已静音，但设置未能保存。下次启动请检查耳返设置。");
    writer.fail = true;

    emit w().devices_controller().monitor_volume_requested(50);
    EXPECT_EQ(monitor->volume(), 15u);
    EXPECT_EQ(w().get_monitor_volume(), 15);
    EXPECT_EQ(text("monitor_error_text"), restored);

    emit w().devices_controller().monitor_volume_requested(0);
    EXPECT_EQ(monitor->volume(), 0u);
    EXPECT_EQ(text("monitor_error_text"), muted);

    emit w().devices_controller().monitor_switch_requested(false);
    EXPECT_FALSE(monitor_on());
    EXPECT_FALSE(w().get_monitor_enabled());
    EXPECT_EQ(text("monitor_error_text"), muted);

    emit w().devices_controller().monitor_switch_requested(true);
    EXPECT_FALSE(monitor_on());
    EXPECT_EQ(text("monitor_error_text"), restored);

    w().set_english_ui(true);
    emit w().devices_controller().monitor_volume_requested(60);
    EXPECT_EQ(text("monitor_error_text"),
              QStringLiteral("Could not save monitoring settings. Your previous settings were restored."));
}

// --- the setup-tips coach

class Coach : public SettingsControls {
protected:
    void SetUp() override {
        SettingsControls::SetUp();
        w().write_for_test("setup_tips_open", false);
        w().set_signed_in(true);
        w().set_first_run_wizard_open(false);
        w().set_sign_in_dialog_open(false);
        w().set_session_mode(ui::SessionMode{0});
    }
    void TearDown() override {
        w().write_for_test("setup_tips_open", false);
        w().set_signed_in(false);
    }
};

TEST_F(Coach, OffersOnceAtAQuietMoment) {
    auto settings = make_shared_settings(Settings{});
    wiring::ConfigurationCoach coach(w(), settings, writer.saver());
    w().set_session_active(true);
    coach.tick();
    EXPECT_FALSE(w().get_setup_tips_open());
    w().set_session_active(false);
    coach.tick();
    EXPECT_TRUE(w().get_setup_tips_open());

    // Closed without finishing: not offered again in this run.
    w().write_for_test("setup_tips_open", false);
    coach.tick();
    EXPECT_FALSE(w().get_setup_tips_open());
}

// No poll: a change of what decides it brings the offer, on the next turn of the event loop.
TEST_F(Coach, AChangeThatMakesItAQuietMomentBringsTheOffer) {
    auto settings = make_shared_settings(Settings{});
    w().set_session_active(true);
    wiring::ConfigurationCoach coach(w(), settings, writer.saver());
    QCoreApplication::processEvents();
    EXPECT_FALSE(w().get_setup_tips_open()) << "not while a session runs";
    w().set_session_active(false);
    EXPECT_FALSE(w().get_setup_tips_open()) << "not inside the write";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!w().get_setup_tips_open() && std::chrono::steady_clock::now() < deadline) QCoreApplication::processEvents();
    EXPECT_TRUE(w().get_setup_tips_open());
}

TEST_F(Coach, NeverOffersWhenNotReadyForIt) {
    struct Case {
        const char* what;
        std::function<void()> set;
    };
    const std::vector<Case> cases{
        {"finished before", [] {}},
        {"ready to start", [] { w().set_sign_in_dialog_open(true); }},
        {"venue mode", [] { w().set_session_mode(ui::SessionMode{2}); }},
        {"wizard open", [] { w().set_first_run_wizard_open(true); }},
        {"signed out", [] { w().set_signed_in(false); }},
    };
    for (const auto& c : cases) {
        SetUp();
        Settings s;
        s.configuration_coach_complete = std::string(c.what) == "finished before";
        wiring::ConfigurationCoach coach(w(), make_shared_settings(s), writer.saver());
        c.set();
        coach.tick();
        EXPECT_FALSE(w().get_setup_tips_open()) << c.what;
    }
    SetUp();
}

TEST_F(Coach, FinishingIsSavedAndAFailedSaveIsLogged) {
    auto settings = make_shared_settings(Settings{});
    wiring::ConfigurationCoach coach(w(), settings, writer.saver());
    emit w().navigation().setup_tips_finished();
    ASSERT_EQ(writer.saved.size(), 1u);
    EXPECT_TRUE(writer.saved[0].configuration_coach_complete);

    auto other = make_shared_settings(Settings{});
    wiring::ConfigurationCoach failing(w(), other, writer.saver());
    writer.fail = true;
    testing::internal::CaptureStderr();
    emit w().navigation().setup_tips_finished();
    const auto err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("VOKARI_SETTINGS configuration guide save failed: ", 0), 0u) << err;
    EXPECT_TRUE(other->lock()->configuration_coach_complete);
    // The window says why the tips will come back, and a later success clears it.
    EXPECT_FALSE(w().state_holder("onboarding_save_error")->property("onboarding_save_error").toString().isEmpty());
    writer.fail = false;
    emit w().navigation().setup_tips_finished();
    EXPECT_TRUE(w().state_holder("onboarding_save_error")->property("onboarding_save_error").toString().isEmpty());
}

}  // namespace
