// The venue in a real window: start-up's install fills the venue panel, the callbacks reach the
// venue runner, and a refused start shows its text where the venue shows errors.
// First: the engine's headers must meet Asio before Qt's keyword macros.
#include "venue/window/venue_wiring.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QQuickItem>
#include <QQuickWindow>

#include <filesystem>
#include <set>

#include "settings_window/settings_controls.hpp"
#include "shell/window_services.hpp"
#include "voices/window/voice_picker.hpp"
#include "venue_support.hpp"
#include "vokari/peers/qwen_peer.hpp"
#include "vokari/providers/runtime.hpp"
#include "vokari/ui/account_controller.hpp"
#include "vokari/archive/rows.hpp"
#include "vokari/archive/srt.hpp"
#include "vokari/ui/history_controller.hpp"
#include "vokari/ui/theme.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/session_phase.hpp"
#include "vokari/ui/venue_controller.hpp"

namespace vokari::wiring {
namespace venue_window_cases {

QVariant shown(const ui::MainWindow& w, const char* property) { return w.state_holder(property)->property(property); }

bool wait_for(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < deadline) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

venue::VenueDevices two_speakers() {
    venue::VenueDevices d;
    d.inputs = {{"mic", "Desk Microphone", "mic", 0}};
    d.outputs = {{"spk0", "Left Speaker", "spk0", 0}, {"spk1", "Right Speaker", "spk1", 0}};
    d.default_input = "mic";
    d.default_output = "spk0";
    return d;
}

// A venue runner of the Qwen service on the two speakers, installed on the window with its handlers.
// The install keeps the panel current while it lives.
std::optional<VenueInstall> install_two_speaker_venue(const ui::MainWindow& window, venue::test::VenueParts& parts,
                                                      bool signed_out) {
    VenueSettings v;
    v.provider = api::ProviderKind::Qwen;
    parts.set_venue(v);
    auto deps = parts.deps();
    deps.scan = [] { return Result<venue::VenueDevices, Error>(two_speakers()); };
    if (signed_out) deps.admission = [](bool, api::ProviderKind, bool) { return account::Admission::SignIn; };
    auto installed = install_venue(window, std::move(deps));
    if (!installed) return std::nullopt;
    register_venue_handlers(window, installed->runner);
    return std::move(installed).value();
}

TEST(VenueWindow, TheCallbacksEditTheVenueAndARefusedStartIsShown) {
    auto created = ui::MainWindow::create();
    ASSERT_TRUE(created) << created.error().message;
    auto window = std::move(created).value();
    window.set_english_ui(false);
    venue::test::VenueParts parts;
    const auto install = install_two_speaker_venue(window, parts, true);
    ASSERT_TRUE(install);
    // The catalogue's first scan reaches the panel as a change of the runner; at rest nothing polls.
    ASSERT_TRUE(wait_for([&] { return shown(window, "venue_speak_input_devices").toStringList().size() == 2; }));
    EXPECT_FALSE(venue_status_polling(*install));
    EXPECT_EQ(shown(window, "venue_speak_input_devices").toStringList().at(1), "Desk Microphone");
    EXPECT_EQ(shown(window, "venue_service_provider").toInt(), 3);
    EXPECT_FALSE(shown(window, "venue_several_outputs").toBool());
    const QStringList voices = shown(window, "venue_voice_options").toStringList();
    const int voice = shown(window, "venue_voice_index").toInt();
    ASSERT_FALSE(voices.isEmpty());

    window.venue_controller().set_venue_multi_output(true);
    EXPECT_TRUE(parts.venue().multi_output);
    ASSERT_EQ(parts.venue().additional_outputs.size(), 1u);
    EXPECT_EQ(parts.venue().additional_outputs[0].output, "uid:spk1") << "the speaker the main output leaves free";
    EXPECT_TRUE(shown(window, "venue_several_outputs").toBool());
    // The venue has one voice for all its outputs: its list and choice stay with several.
    EXPECT_EQ(shown(window, "venue_voice_options").toStringList(), voices);
    EXPECT_EQ(shown(window, "venue_voice_index").toInt(), voice);
    window.venue_controller().set_venue_output_choice(0, ui::VenueField::VenueOutputField, 0);
    EXPECT_EQ(parts.venue().additional_outputs[0].output, "uid:spk0");
    window.venue_controller().remove_venue_output(0);
    EXPECT_FALSE(parts.venue().multi_output);
    EXPECT_FALSE(shown(window, "venue_several_outputs").toBool());

    emit window.venue_controller().venue_start_requested();
    EXPECT_EQ(shown(window, "venue_error_text").toString(), "需要登录");
    EXPECT_FALSE(shown(window, "venue_live").toBool());
    EXPECT_EQ(shown(window, "venue_state").toInt(), 0);
    EXPECT_TRUE(shown(window, "sign_in_dialog_open").toBool()) << "the sign-in is offered";
}


// Qwen's venue speaks the input language the user chose, as Doubao's does: the header shows that
// language, not the list's first row.
TEST(VenueWindow, TheChosenInputLanguageIsShownForEveryService) {
    for (const auto provider : {api::ProviderKind::Qwen, api::ProviderKind::Doubao}) {
        SCOPED_TRACE(static_cast<int>(provider));
        auto created = ui::MainWindow::create();
        ASSERT_TRUE(created) << created.error().message;
        auto window = std::move(created).value();
        window.set_english_ui(true);
        venue::test::VenueParts parts;
        VenueSettings v;
        v.provider = provider;
        v.source_language = "en";
        v.target_language = "zh";
        parts.set_venue(v);
        auto deps = parts.deps();
        deps.scan = [] { return Result<venue::VenueDevices, Error>(two_speakers()); };
        const auto install = install_venue(window, std::move(deps));
        ASSERT_TRUE(install);
        ASSERT_TRUE(wait_for([&] { return shown(window, "venue_speak_input_devices").toStringList().size() == 2; }));
        const QStringList sources = shown(window, "venue_language_options").toStringList();
        const int row = shown(window, "venue_language_index").toInt();
        ASSERT_TRUE(row >= 0 && row < sources.size()) << row;
        EXPECT_NE(row, 0) << "English is not the list's first row";
        EXPECT_TRUE(sources.at(row).contains("English")) << sources.at(row).toStdString();
    }
}

QQuickItem* find_item(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = find_item(child, name)) return found;
    return nullptr;
}
std::vector<QQuickItem*> all_items(QQuickItem* item, const QString& name) {
    std::vector<QQuickItem*> out;
    if (item->objectName() == name) out.push_back(item);
    for (QQuickItem* child : item->childItems())
        for (QQuickItem* found : all_items(child, name)) out.push_back(found);
    return out;
}
// A window past start-up with a user signed in, large enough for the whole console.
ui::MainWindow signed_in_window(bool english) {
    auto created = ui::MainWindow::create();
    EXPECT_TRUE(created) << (created ? "" : created.error().message);
    auto window = std::move(created).value();
    window.set_english_ui(english);
    window.set_startup_state_loaded(true);
    window.set_signed_in(true);
    window.window()->resize(1280, 880);
    return window;
}
void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The venue names its languages in the interface language, on the setup card's direction row and
// in the header's language chip, and follows a switch of the interface language.
TEST(VenueWindow, TheVenuesLanguagesAreNamedInTheInterfaceLanguage) {
    auto window = signed_in_window(true);
    venue::test::VenueParts parts;
    VenueSettings v;
    v.provider = api::ProviderKind::Doubao;
    v.source_language = "zh";
    v.target_language = "en";
    parts.set_venue(v);
    auto deps = parts.deps();
    deps.scan = [] { return Result<venue::VenueDevices, Error>(two_speakers()); };
    const auto install = install_venue(window, std::move(deps));
    ASSERT_TRUE(install);
    window.set_session_mode(ui::SessionMode::Venue);
    ASSERT_TRUE(wait_for([&] { return shown(window, "venue_speak_input_devices").toStringList().size() == 2; }));
    struct Named {
        bool english;
        QString direction, source;
    };
    for (const Named& want : {Named{true, "Chinese → English", "Chinese"}, Named{false, "中文 → 英语", "中文"},
                              Named{true, "Chinese → English", "Chinese"}}) {
        window.set_english_ui(want.english);
        QQuickItem* routes = nullptr;
        EXPECT_TRUE(wait_for([&] {
            routes = find_item(window.window()->contentItem(), QStringLiteral("routes_status"));
            return routes && routes->property("text").toString() == want.direction;
        })) << want.english << ": " << (routes ? routes->property("text").toString().toStdString() : "no row");
        const QStringList sources = shown(window, "venue_language_options").toStringList();
        EXPECT_EQ(sources.value(shown(window, "venue_language_index").toInt()), want.source)
            << sources.join('|').toStdString();
        QQuickItem* chip = find_item(window.window()->contentItem(), QStringLiteral("LanguageSwapChip"));
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->property("self_name").toString(), want.source);
    }
}

// The routing panel of the console, in venue mode, against the runner: its cards are the
// runner's additional outputs, and its buttons and selectors edit them.
// A voice saved while the venue panel is shown joins its voice list as it joins the meeting's,
// without any edit of the venue.
TEST(VenueWindow, ANewSavedVoiceJoinsTheVenuesVoiceList) {
    auto window = signed_in_window(true);
    venue::test::VenueParts parts;
    const auto install = install_two_speaker_venue(window, parts, false);
    ASSERT_TRUE(install);
    ASSERT_TRUE(wait_for([&] { return shown(window, "venue_voice_options").toStringList().size() == 7; }));
    Settings saved;
    {
        auto s = parts.settings->lock();
        SavedQwenVoice voice;
        voice.name = "Hall voice";
        voice.voice.voice_id = "qwen-tts-vc-hall";
        s->qwen_clones.push_back(voice);
        saved = *s;
    }
    refresh_voice_picker(window, saved);
    EXPECT_TRUE(wait_for([&] {
        return shown(window, "venue_voice_options").toStringList().contains(QStringLiteral("My saved voice · Hall voice"));
    })) << shown(window, "venue_voice_options").toStringList().join('|').toStdString();
}

TEST(VenueWindow, TheRoutingPanelShowsTheRunnersOutputsAndEditsThem) {
    auto window = signed_in_window(false);
    venue::test::VenueParts parts;
    const auto install = install_two_speaker_venue(window, parts, false);
    ASSERT_TRUE(install);
    ASSERT_TRUE(wait_for([&] { return shown(window, "venue_speak_input_devices").toStringList().size() == 2; }));
    window.set_session_mode(ui::SessionMode::Venue);
    settle();
    QQuickItem* root = window.window()->contentItem();
    const auto press = [&](QQuickItem* button) {
        ASSERT_NE(button, nullptr);
        QMetaObject::invokeMethod(button, "activate");
        settle();
    };
    const auto cards = [&] { return all_items(root, QStringLiteral("OutputRouteRow")); };

    QQuickItem* panel = find_item(root, QStringLiteral("RoutingPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_DOUBLE_EQ(panel->height(), 48) << "one output: the mode row only, 16 px under the card";
    EXPECT_TRUE(cards().empty());

    press(find_item(root, QStringLiteral("multi_output_button")));
    EXPECT_TRUE(parts.venue().multi_output);
    ASSERT_EQ(cards().size(), 1u) << "switching to several outputs adds the first one";
    EXPECT_EQ(find_item(cards()[0], QStringLiteral("output_title"))->property("text").toString(), QStringLiteral("输出 2"));
    QQuickItem* speaker = find_item(cards()[0], QStringLiteral("speaker_selector"));
    EXPECT_EQ(speaker->property("currentIndex").toInt(), 1) << "the speaker the main output leaves free";

    press(find_item(root, QStringLiteral("add_output_button")));
    ASSERT_EQ(parts.venue().additional_outputs.size(), 2u);
    ASSERT_EQ(cards().size(), 2u);
    EXPECT_DOUBLE_EQ(find_item(root, QStringLiteral("add_output_button"))->y(), 240);
    // The keyboard goes on to the new output's language.
    EXPECT_TRUE(wait_for([&] { return find_item(cards()[1], QStringLiteral("language_selector"))->hasActiveFocus(); }));

    // A pick in the second card's speaker selector stores that output's device.
    QQuickItem* second_speaker = find_item(cards()[1], QStringLiteral("speaker_selector"));
    QMetaObject::invokeMethod(second_speaker, "activated", Q_ARG(int, 0));
    settle();
    EXPECT_EQ(parts.venue().additional_outputs[1].output, "uid:spk0");
    EXPECT_EQ(find_item(cards()[1], QStringLiteral("speaker_selector"))->property("currentIndex").toInt(), 0);

    ASSERT_EQ(cards().size(), 2u);
    press(find_item(cards()[0], QStringLiteral("remove_output_button")));
    ASSERT_EQ(parts.venue().additional_outputs.size(), 1u);
    EXPECT_EQ(parts.venue().additional_outputs[0].output, "uid:spk0") << "the second output moved up";
    ASSERT_EQ(cards().size(), 1u);
    press(find_item(cards()[0], QStringLiteral("remove_output_button")));
    EXPECT_FALSE(parts.venue().multi_output) << "removing the last output goes back to one output";
    EXPECT_TRUE(cards().empty());
    EXPECT_DOUBLE_EQ(panel->height(), 48);
}

// What the venue says of itself reaches the window in its language: the default speaker's row
// names the device, and the output limit shows under the console's bar where the venue's notices do.
TEST(VenueWindow, TheDefaultSpeakerAndTheOutputLimitAreShownInTheInterfaceLanguage) {
    auto window = signed_in_window(true);
    venue::test::VenueParts parts;
    const auto install = install_two_speaker_venue(window, parts, false);
    ASSERT_TRUE(install);
    ASSERT_TRUE(wait_for([&] { return shown(window, "venue_speak_input_devices").toStringList().size() == 2; }));
    // Every row the venue writes follows a switch either way: the default microphone, the default
    // speaker and the voice that clones the speaker.
    struct Shown {
        bool english;
        QString input, output, voice;
    };
    for (const Shown& want : {Shown{false, "系统默认", "系统默认 · Left Speaker", "实时克隆输入声音"},
                              Shown{true, "System default", "System default · Left Speaker", "Clone input voice in real time"}}) {
        window.set_english_ui(want.english);
        EXPECT_TRUE(wait_for([&] {
            return shown(window, "venue_speak_input_devices").toStringList().value(0) == want.input &&
                   shown(window, "venue_voice_output_devices").toStringList().value(0) == want.output &&
                   shown(window, "venue_voice_options").toStringList().contains(want.voice);
        })) << want.english << ": " << shown(window, "venue_speak_input_devices").toStringList().join('|').toStdString()
            << " / " << shown(window, "venue_voice_options").toStringList().join('|').toStdString();
    }
    window.set_english_ui(false);

    window.set_session_mode(ui::SessionMode::Venue);
    for (int i = 0; i < 31; ++i) window.venue_controller().add_venue_output();
    ASSERT_EQ(parts.venue().additional_outputs.size(), 31u);
    settle();
    QQuickItem* hint = find_item(window.window()->contentItem(), QStringLiteral("mode_hint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->property("text").toString(), QStringLiteral("现场发言翻译为目标语言，通过所选扬声器播报"));
    window.venue_controller().add_venue_output();
    settle();
    EXPECT_EQ(parts.venue().additional_outputs.size(), 31u);
    EXPECT_EQ(hint->property("text").toString(), QStringLiteral("最多支持 32 路输出"));
    // A failed save says so in the same place; the next good one clears it.
    *parts.save_fails = true;
    window.venue_controller().remove_venue_output(0);
    settle();
    EXPECT_EQ(hint->property("text").toString(), QStringLiteral("会场配置保存失败：disk full"));
    // A change of language shows the same message in the new language, with no edit between.
    window.set_english_ui(true);
    settle();
    EXPECT_EQ(hint->property("text").toString(), QStringLiteral("Could not save venue settings: disk full"));
    window.set_english_ui(false);
    settle();
    EXPECT_EQ(hint->property("text").toString(), QStringLiteral("会场配置保存失败：disk full"));
    *parts.save_fails = false;
    window.venue_controller().remove_venue_output(0);
    settle();
    EXPECT_EQ(hint->property("text").toString(), QStringLiteral("现场发言翻译为目标语言，通过所选扬声器播报"));
}

// A venue on the user's own Qwen key, in venue mode, whose every run fails: the catalogue names
// speakers the sound server does not have.
Result<VenueInstall, Error> failing_own_key_venue(const ui::MainWindow& window, venue::test::VenueParts& parts) {
    window.set_access_mode(ui::AccessMode::PersonalKey);
    VenueSettings v;
    v.provider = api::ProviderKind::Qwen;
    parts.set_venue(v);
    auto deps = parts.deps();
    deps.keys->set(providers::ProviderKeys{.dashscope_api_key = "sk-own"});
    deps.scan = [] { return Result<venue::VenueDevices, Error>(two_speakers()); };
    auto installed = install_venue(window, std::move(deps));
    if (!installed) return installed;
    register_venue_handlers(window, installed->runner);
    if (!wait_for([&] { return shown(window, "venue_speak_input_devices").toStringList().size() == 2; })) {
        return Err(ErrorCode::Devices, std::string("the venue's devices never came"));
    }
    window.set_session_mode(ui::SessionMode::Venue);
    settle();
    return installed;
}

// The header's status pill, found anew: the header is rebuilt at a change of mode.
QString pill_tone(const ui::MainWindow& window) {
    QQuickItem* pill = find_item(window.window()->contentItem(), QStringLiteral("StatusPill"));
    return pill ? pill->property("tone").toString() : QStringLiteral("no pill");
}

// A failed run raises the translation-stopped notice once, keyed by the run; closing it ends the
// failure: the header says "Idle" again and the failure's line goes, as for a meeting translation.
TEST(VenueWindow, AFailedRunTellsOnceAndIsOverOnceTheUserClosesTheNotice) {
    auto window = signed_in_window(true);
    venue::test::VenueParts parts;
    auto installed = failing_own_key_venue(window, parts);
    ASSERT_TRUE(installed) << installed.error().message;
    ASSERT_TRUE(wait_for([&] { return shown(window, "venue_key_ready").toBool(); }));
    for (std::uint64_t run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        emit window.venue_controller().venue_start_requested();
        ASSERT_TRUE(wait_for([&] { return shown(window, "session_stopped_visible").toBool(); }));
        EXPECT_EQ(shown(window, "venue_state").toInt(), 5);
        EXPECT_TRUE(window.session_controller().failure_shown(QStringLiteral("venue:%1").arg(run)));
        EXPECT_FALSE(shown(window, "session_stopped_text").toString().isEmpty());
        settle();
        EXPECT_EQ(pill_tone(window), QStringLiteral("danger"));
        // "Got it" (or Escape) closes the notice.
        window.set_session_stopped_visible(false);
        ASSERT_TRUE(wait_for([&] { return shown(window, "venue_state").toInt() == 4; }));
        settle();
        EXPECT_EQ(installed->runner->snapshot().state, venue::VenueState::Stopped);
        EXPECT_EQ(pill_tone(window), QStringLiteral("idle"));
        EXPECT_TRUE(shown(window, "venue_error_text").toString().isEmpty());
        EXPECT_FALSE(shown(window, "session_stopped_visible").toBool()) << "the same failure is not told twice";
    }
}

// The chosen capture device follows the scans: gone, it is listed as disconnected under the name
// it had and loses its ready mark; back, it is itself again. A run that failed on it keeps its
// line after the notice is read and a language switch, until the device is back or another is
// chosen.
TEST(VenueWindow, AChosenCaptureDeviceThatGoesIsSaidUntilItIsBackOrAnotherIsChosen) {
    auto window = signed_in_window(false);
    venue::test::VenueParts parts;
    window.set_access_mode(ui::AccessMode::PersonalKey);
    VenueSettings v;
    v.provider = api::ProviderKind::Qwen;
    v.input = "uid:mic";
    parts.set_venue(v);
    auto deps = parts.deps();
    deps.keys->set(providers::ProviderKeys{.dashscope_api_key = "sk-own"});
    auto present = std::make_shared<std::atomic<bool>>(true);
    deps.scan = [present] {
        auto d = two_speakers();
        if (!*present) d.inputs.clear();
        return Result<venue::VenueDevices, Error>(d);
    };
    auto installed = install_venue(window, std::move(deps));
    ASSERT_TRUE(installed) << installed.error().message;
    register_venue_handlers(window, installed->runner);
    window.set_session_mode(ui::SessionMode::Venue);
    const auto row = [&] {
        const QStringList rows = shown(window, "venue_speak_input_devices").toStringList();
        const int i = shown(window, "venue_speak_input_index").toInt();
        return i >= 0 && i < rows.size() ? rows[i] : QStringLiteral("no row");
    };
    const auto line = [&] {
        settle();
        return shown(window, "venue_error_text").toString();
    };
    const auto scan = [&](bool there) {
        *present = there;
        const auto before = installed->runner->catalog_serial();
        emit window.venue_controller().venue_catalog_refresh_requested();
        return wait_for([&] { return installed->runner->catalog_serial() > before; }) && (settle(), true);
    };
    const QString missing_line = QStringLiteral("所选会场麦克风不可用，请重新选择");

    const struct {
        const char* name;
        bool there;
        const char *zh, *en;
        bool ready;
    } steps[] = {
        {"there", true, "Desk Microphone", "Desk Microphone", true},
        {"gone", false, "设备未连接 · Desk Microphone", "Device disconnected · Desk Microphone", false},
        {"back", true, "Desk Microphone", "Desk Microphone", true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(scan(step.there));
        ASSERT_TRUE(wait_for([&] { return row() == QString::fromUtf8(step.zh); }));
        EXPECT_EQ(shown(window, "venue_speak_input_label").toString(), QString::fromUtf8(step.zh));
        EXPECT_EQ(shown(window, "venue_speak_input_ready").toBool(), step.ready) << "the mark goes with the label";
        window.set_english_ui(true);
        ASSERT_TRUE(wait_for([&] { return row() == QString::fromUtf8(step.en); }));
        EXPECT_EQ(shown(window, "venue_speak_input_ready").toBool(), step.ready);
        window.set_english_ui(false);
        ASSERT_TRUE(wait_for([&] { return row() == QString::fromUtf8(step.zh); }));
    }

    // The sound server has no such microphone, so each run fails on it; the scan decides when it is back.
    const struct {
        const char* name;
        std::function<void()> mend;
    } mends[] = {
        {"the device comes back", [&] { ASSERT_TRUE(scan(true)); }},
        {"another is chosen", [&] { emit window.venue_controller().venue_setting_requested(ui::VenueField::VenueInputField, 0); }},
    };
    for (const auto& mend : mends) {
        SCOPED_TRACE(mend.name);
        ASSERT_TRUE(scan(false));
        window.session_controller().note_failure_shown(QString());
        emit window.venue_controller().venue_start_requested();
        ASSERT_TRUE(wait_for([&] { return shown(window, "session_stopped_visible").toBool(); }));
        EXPECT_EQ(line(), missing_line);
        window.set_session_stopped_visible(false);
        ASSERT_TRUE(wait_for([&] { return shown(window, "venue_state").toInt() == 4; }));
        EXPECT_EQ(line(), missing_line) << "the notice was read, the device is still missing";
        window.set_english_ui(true);
        EXPECT_EQ(line(), missing_line);
        window.set_english_ui(false);
        ASSERT_TRUE(scan(false));
        EXPECT_EQ(line(), missing_line) << "a scan that still misses it";
        mend.mend();
        ASSERT_TRUE(wait_for([&] { return shown(window, "venue_error_text").toString().isEmpty(); }));
        EXPECT_TRUE(shown(window, "venue_speak_input_ready").toBool());
        parts.set_venue(v);
    }
}

// On the user's own key a failed run keeps its error on screen, and the session button offers
// "Start again", enabled, which starts the next run.
TEST(VenueWindow, AFailedRunOnTheUsersOwnKeyCanBeStartedAgain) {
    auto window = signed_in_window(true);
    venue::test::VenueParts parts;
    auto installed = failing_own_key_venue(window, parts);
    ASSERT_TRUE(installed) << installed.error().message;
    QQuickItem* root = window.window()->contentItem();
    QQuickItem* button = find_item(root, QStringLiteral("session_touch"));
    QQuickItem* label = find_item(root, QStringLiteral("session_icon_row"));
    ASSERT_TRUE(button && label);
    ASSERT_TRUE(wait_for([&] { return shown(window, "venue_key_ready").toBool(); }));
    settle();
    EXPECT_EQ(label->property("text").toString(), QStringLiteral("Start interpretation"));
    ASSERT_TRUE(button->isEnabled());

    for (std::uint64_t run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        emit window.venue_controller().venue_start_requested();
        ASSERT_TRUE(wait_for([&] { return shown(window, "venue_state").toInt() == 5; }));
        EXPECT_EQ(installed->runner->snapshot().run, run);
        settle();
        EXPECT_FALSE(shown(window, "venue_error_text").toString().isEmpty()) << "the failure stays shown";
        EXPECT_EQ(label->property("text").toString(), QStringLiteral("Start again"));
        EXPECT_TRUE(button->isEnabled()) << "a failed run can be started again";
        EXPECT_TRUE(window.venue_controller().own_key_start_ready());
        // The captions' badges name the hall's language and output 1's, never a count of outputs.
        const auto venue = installed->runner->venue_settings();
        EXPECT_EQ(shown(window, "venue_speak_language_code").toString().toStdString(), venue.source_language);
        EXPECT_EQ(shown(window, "venue_listen_language_code").toString().toStdString(), venue.target_language);
    }

    // The header says the run failed until the user leaves the venue mode; back in it, nothing runs
    // and the header says so. A failed meeting translation is over at the change of mode as well.
    const auto tone = [&] { return pill_tone(window); };
    EXPECT_EQ(tone(), QStringLiteral("danger"));
    window.set_session_mode(ui::SessionMode::Meeting);
    venue_mode_changed(window, installed->runner, ui::SessionMode::Meeting);
    ui::show_session_phase(window, ui::SessionPhase::Failed);
    settle();
    EXPECT_EQ(tone(), QStringLiteral("danger")) << "the meeting translation's own failure";
    window.set_session_mode(ui::SessionMode::Venue);
    venue_mode_changed(window, installed->runner, ui::SessionMode::Venue);
    settle();
    EXPECT_EQ(installed->runner->snapshot().state, venue::VenueState::Stopped);
    EXPECT_EQ(tone(), QStringLiteral("idle"));
    EXPECT_FALSE(shown(window, "venue_error_text").toString().isEmpty()) << "why the last run failed stays";
    window.set_session_mode(ui::SessionMode::Meeting);
    venue_mode_changed(window, installed->runner, ui::SessionMode::Meeting);
    settle();
    EXPECT_EQ(tone(), QStringLiteral("idle"));
    EXPECT_EQ(window.get_session_phase(), ui::SessionPhase::Idle);
}

// A two-language venue on the user's own Qwen key against the fake service, installed on the
// window in venue mode with its handlers (the record's exports go to `downloads`).
Result<VenueInstall, Error> own_key_qwen_venue(const ui::MainWindow& window, venue::test::VenueParts& parts,
                                               const peers::QwenPeer& peer, std::filesystem::path downloads = {}) {
    window.set_access_mode(ui::AccessMode::PersonalKey);
    parts.set_venue(venue::test::two_language_venue("qwen"));
    auto deps = parts.deps();
    venue::test::on_fake_qwen(deps, peer.url(), "sk-own");
    auto installed = install_venue(window, std::move(deps));
    if (!installed) return installed;
    register_venue_handlers(window, installed->runner, std::move(downloads));
    window.set_session_mode(ui::SessionMode::Venue);
    // A start before the catalogue's first scan would find no speaker.
    if (!wait_for([&] { return shown(window, "venue_key_ready").toBool() && shown(window, "venue_voice_output_ready").toBool(); }))
        return Err(ErrorCode::Devices, std::string("the venue's key or speaker was never ready"));
    return installed;
}

// A run on the user's own key with two outputs in two languages, on the test sound server against
// the fake Qwen service: every caption of the list shows its own row's time above its bubble,
// never an output's language and last translation, and the badge of its own output's language.
TEST(VenueWindow, EveryCaptionOfATwoOutputRunShowsItsOwnTimeAndLanguage) {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "PULSE_SERVER is not set";
    providers::runtime::ensure_tls_provider();
    peers::QwenPeer::Script script;
    script.captions = {{"你好，欢迎参加今天的会议。", "Hello, welcome to today's meeting."},
                       {"我们先看上周的进展。", "Let's first look at last week's progress."}};
    script.answer_in_session_languages = true;  // output 2's Japanese comes marked "[ja]"
    peers::QwenPeer peer(script);
    auto window = signed_in_window(true);
    venue::test::VenueParts parts;
    auto installed = own_key_qwen_venue(window, parts, peer);
    ASSERT_TRUE(installed) << installed.error().message;
    emit window.venue_controller().venue_start_requested();

    // Both outputs' captions: two rows each, each translated. The rows come one caption at a
    // time, a row's speech before its translation.
    const auto rows = [&] { return window.venue_controller().shown_captions().size(); };
    const auto translated = [&] {
        const auto captions = window.venue_controller().shown_captions();
        return captions.size() >= 4 && std::all_of(captions.begin(), captions.end(), [](const auto& c) {
                   return !c.row.translation.isEmpty();
               });
    };
    ASSERT_TRUE(wait_for(translated)) << rows() << " rows; " << venue::error_line_text(installed->runner->snapshot());
    std::vector<QQuickItem*> blocks;
    ASSERT_TRUE(wait_for([&] {
        blocks = all_items(window.window()->contentItem(), QStringLiteral("CaptionBlock"));
        return blocks.size() >= 2;
    })) << blocks.size() << " captions shown";
    // The list makes entries only for the rows in view; the times of all rows are checked too.
    const QRegularExpression clock(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
    const auto captions = window.venue_controller().shown_captions();
    for (const auto& caption : captions) {
        EXPECT_TRUE(clock.match(caption.time).hasMatch()) << "one time per caption row: " << caption.time.toStdString();
        EXPECT_FALSE(caption.language.isEmpty()) << "one language per caption row";
    }
    for (QQuickItem* block : blocks) {
        const QString time = block->property("time_text").toString();
        EXPECT_TRUE(clock.match(time).hasMatch()) << time.toStdString() << " above "
                                                  << block->property("original").toString().toStdString();
        const QString translation = block->property("translation").toString();
        EXPECT_EQ(block->property("badge").toString(), translation.startsWith(QStringLiteral("[ja]")) ? "JA" : "EN")
            << translation.toStdString();
    }
    // The stopped run's record is listed at once, in the history and in the short list, as a
    // meeting's is at its stop.
    const auto listed = [&](const std::vector<ui::SessionListRow>& rows) {
        return std::any_of(rows.begin(), rows.end(),
                           [](const ui::SessionListRow& r) { return r.title.startsWith(QStringLiteral("Venue interpretation · ")); });
    };
    EXPECT_FALSE(listed(window.history_controller().shown_sessions()));
    emit window.venue_controller().venue_stop_requested();
    EXPECT_TRUE(wait_for([&] { return listed(window.history_controller().shown_sessions()); }));
    EXPECT_TRUE(listed(window.history_controller().shown_recent_sessions()));

    // The record keeps each caption's output language, names every output's language in its
    // detail line and the service as the window does, and its SubRip cues say which output
    // each came from, in the interface language of the export.
    auto guard = archive::lock_history(*parts.history);
    ASSERT_FALSE(guard->sessions.empty());
    const archive::Session& record = guard->sessions.front();
    ASSERT_EQ(record.mode, api::SessionMode::Venue);
    EXPECT_EQ(record.target_code, "en / ja");
    std::set<std::string> languages;
    for (const auto& c : record.captions) {
        languages.insert(c.target_language);
        EXPECT_EQ(c.source_language, "zh");
        EXPECT_EQ(c.translation.starts_with("[ja]"), c.target_language == "ja") << c.translation;
    }
    EXPECT_EQ(languages, (std::set<std::string>{"en", "ja"}));
    const std::string detail = archive::session_list_label(record, true, true, archive::Timestamp::now());
    EXPECT_TRUE(detail.ends_with(" · Chinese → English / Japanese")) << detail;
    EXPECT_NE(detail.find(" · Qwen Live · Personal API"), std::string::npos) << detail;
    const std::string srt = archive::srt_text(record, true);
    EXPECT_NE(srt.find("[Venue · EN] "), std::string::npos) << srt;
    EXPECT_NE(srt.find("[Venue · JA] "), std::string::npos) << srt;
    EXPECT_EQ(srt.find("[会场"), std::string::npos) << srt;
}

// Two outputs on one speaker: the panel says so, naming both, before any start; a start is
// refused in the same words, as a choice to change rather than a failed device, and no record
// of it is left in the sessions folder.
TEST(VenueWindow, TwoOutputsOnOneSpeakerAreSaidOnThePanelAndRefuseTheStartWithoutARecord) {
    auto window = signed_in_window(true);
    window.set_access_mode(ui::AccessMode::PersonalKey);
    venue::test::VenueParts parts;
    VenueSettings v = venue::test::two_language_venue("qwen");
    v.output = "uid:spk1";
    v.additional_outputs = {{"uid:spk0", "ja"}, {"uid:spk1", "de"}};
    parts.set_venue(v);
    auto deps = parts.deps();
    deps.scan = [] { return Result<venue::VenueDevices, Error>(two_speakers()); };
    venue::test::on_fake_qwen(deps, "wss://127.0.0.1:9/none", "sk-own");
    auto installed = install_venue(window, std::move(deps));
    ASSERT_TRUE(installed) << installed.error().message;
    register_venue_handlers(window, installed->runner);
    window.set_session_mode(ui::SessionMode::Venue);
    ASSERT_TRUE(wait_for([&] { return !shown(window, "venue_shared_speaker_text").toString().isEmpty(); }));
    EXPECT_EQ(shown(window, "venue_shared_speaker_text").toString(),
              QStringLiteral("Output 1 and Output 3 use the same speaker. Choose a different speaker for each output."));
    window.set_english_ui(false);
    ASSERT_TRUE(wait_for([&] {
        return shown(window, "venue_shared_speaker_text").toString() ==
               QStringLiteral("输出 1 和输出 3 使用了同一个扬声器，请为每个输出选择不同的扬声器。");
    }));

    window.window()->show();
    ASSERT_TRUE(wait_for([&] {
        const auto warnings = all_items(window.window()->contentItem(), QStringLiteral("shared_speaker_warning"));
        return !warnings.empty() && warnings.front()->isVisible();
    })) << "the panel says it under its note";
    // For people to look at: the smallest window, both themes and languages.
    if (const QString folder = qEnvironmentVariable("VOKARI_VENUE_SHOTS"); !folder.isEmpty()) {
        window.window()->resize(980, 760);
        for (bool dark : {false, true}) {
            for (bool english : {false, true}) {
                window.global_theme().set_dark_mode(dark);
                window.set_english_ui(english);
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
                while (std::chrono::steady_clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                window.window()->grabWindow().save(QStringLiteral("%1/venue-shared-speaker-%2-%3.png")
                                                       .arg(folder, dark ? "dark" : "light", english ? "en" : "zh"));
            }
        }
        window.global_theme().set_dark_mode(false);
        window.set_english_ui(false);
        settle();
    }

    emit window.venue_controller().venue_start_requested();
    EXPECT_FALSE(installed->runner->live());
    EXPECT_EQ(venue::error_line_text(installed->runner->snapshot(), false),
              "输出 1 和输出 3 使用了同一个扬声器，请为每个输出选择不同的扬声器。");
    EXPECT_TRUE(std::filesystem::is_empty(parts.folder.path / "sessions") ||
                !std::filesystem::exists(parts.folder.path / "sessions"));
    EXPECT_TRUE(archive::lock_history(*parts.history)->sessions.empty());
    const auto said = [&](const QString& text) {
        return wait_for([&] { return shown(window, "venue_error_text").toString() == text; });
    };
    EXPECT_TRUE(said(QStringLiteral("输出 1 和输出 3 使用了同一个扬声器，请为每个输出选择不同的扬声器。")))
        << shown(window, "venue_error_text").toString().toStdString();

    // The refusal's line follows the outputs as they change on the panel, and goes with its cause.
    emit window.venue_controller().venue_output_remove_requested(0);
    ASSERT_EQ(parts.venue().additional_outputs.size(), 1u);
    EXPECT_TRUE(said(QStringLiteral("输出 1 和输出 2 使用了同一个扬声器，请为每个输出选择不同的扬声器。")))
        << shown(window, "venue_error_text").toString().toStdString();
    emit window.venue_controller().venue_output_choice_requested(0, ui::VenueField::VenueOutputField, 0);
    ASSERT_EQ(parts.venue().additional_outputs[0].output, "uid:spk0");
    EXPECT_TRUE(said(QString())) << shown(window, "venue_error_text").toString().toStdString();

    // Another speaker for output 3 ends the warning.
    v.additional_outputs[1].output = "uid:headset_b";
    parts.set_venue(v);
    emit window.venue_controller().venue_devices_check_requested();
    EXPECT_TRUE(wait_for([&] { return shown(window, "venue_shared_speaker_text").toString().isEmpty(); }));
}

// A run's end offers its record on the venue page: exported as subtitles into the folder given
// (a folder that cannot be made says why on the card), opened in the history, or put away, after
// which the same run offers it no more.
TEST(VenueWindow, AnEndedRunsRecordIsExportedOpenedInTheHistoryOrPutAway) {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "PULSE_SERVER is not set";
    providers::runtime::ensure_tls_provider();
    peers::QwenPeer::Script script;
    script.captions = {{"你好，欢迎参加今天的会议。", "Hello, welcome to today's meeting."}};
    peers::QwenPeer peer(script);
    auto window = signed_in_window(false);
    venue::test::VenueParts parts;
    venue::test::TempFolder downloads;
    auto installed = own_key_qwen_venue(window, parts, peer, downloads.path / "Downloads");
    ASSERT_TRUE(installed) << installed.error().message;
    EXPECT_FALSE(shown(window, "venue_record_offered").toBool()) << "no run yet";
    emit window.venue_controller().venue_start_requested();
    ASSERT_TRUE(wait_for([&] { return !window.venue_controller().shown_captions().empty(); }));
    EXPECT_FALSE(shown(window, "venue_record_offered").toBool()) << "not while it runs";
    emit window.venue_controller().venue_stop_requested();
    ASSERT_TRUE(wait_for([&] { return shown(window, "venue_record_offered").toBool(); }));
    const auto record = installed->runner->snapshot().record_id;
    ASSERT_TRUE(record);
    settle();
    QQuickItem* card = find_item(window.window()->contentItem(), QStringLiteral("VenueRecordCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());

    // The Downloads folder cannot be made where a file stands: the card says so, nothing is written.
    std::ofstream(downloads.path / "Downloads") << "a file";
    window.venue_controller().export_venue_record();
    EXPECT_TRUE(shown(window, "venue_record_error_text").toString().startsWith(QStringLiteral("导出失败：")))
        << shown(window, "venue_record_error_text").toString().toStdString();
    window.set_english_ui(true);
    settle();
    EXPECT_TRUE(shown(window, "venue_record_error_text").toString().startsWith(QStringLiteral("Export failed: ")));
    window.set_english_ui(false);
    std::filesystem::remove(downloads.path / "Downloads");
    window.venue_controller().export_venue_record();
    const auto srt = downloads.path / "Downloads" / ("Vokari-" + *record + ".srt");
    EXPECT_TRUE(std::filesystem::exists(srt));
    EXPECT_TRUE(shown(window, "venue_record_error_text").toString().isEmpty()) << "the failure went with its cause";
    EXPECT_EQ(shown(window, "toast_text").toString(), QStringLiteral("已导出：") + QString::fromStdString(srt.string()));

    // The history opens on the record; back on the venue page the offer still stands.
    QStringList opened;
    QObject::connect(&window.history_controller(), &ui::HistoryController::open_requested,
                     [&](const QString& id) { opened << id; });
    window.venue_controller().open_venue_history();
    settle();
    EXPECT_EQ(window.session_controller().mode(), ui::SessionMode::Archive);
    EXPECT_EQ(opened, QStringList{QString::fromStdString(*record)});
    window.set_session_mode(ui::SessionMode::Venue);
    settle();
    EXPECT_TRUE(shown(window, "venue_record_offered").toBool());

    // Put away: gone, also after the next status refresh of the same run.
    window.venue_controller().close_venue_session();
    EXPECT_FALSE(shown(window, "venue_record_offered").toBool());
    emit window.venue_controller().venue_catalog_refresh_requested();
    settle();
    EXPECT_FALSE(shown(window, "venue_record_offered").toBool());
}

// A start the balance refuses offers the top-up on the venue page; the top-up opens the account's
// recharge when signed in, else the sign-in. A start refused otherwise offers none.
TEST(VenueWindow, ABalanceRefusalOffersTheTopUp) {
    const struct {
        const char* name;
        account::Admission admission;
        bool signed_in;
        bool offered;
    } cases[] = {
        {"balance, signed in", account::Admission::InsufficientBalance, true, true},
        {"balance, signed out since", account::Admission::InsufficientBalance, false, true},
        {"no price", account::Admission::PriceUnavailable, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = signed_in_window(false);
        venue::test::VenueParts parts;
        VenueSettings v;
        v.provider = api::ProviderKind::Qwen;
        parts.set_venue(v);
        auto deps = parts.deps();
        deps.scan = [] { return Result<venue::VenueDevices, Error>(two_speakers()); };
        deps.admission = [admission = c.admission](bool, api::ProviderKind, bool) { return admission; };
        auto installed = install_venue(window, std::move(deps));
        ASSERT_TRUE(installed) << installed.error().message;
        register_venue_handlers(window, installed->runner);
        window.set_session_mode(ui::SessionMode::Venue);
        emit window.venue_controller().venue_start_requested();
        settle();
        EXPECT_EQ(shown(window, "venue_top_up_offered").toBool(), c.offered);
        QQuickItem* card = find_item(window.window()->contentItem(), QStringLiteral("VenueTopUpCard"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->isVisible(), c.offered);
        if (!c.offered) continue;
        int recharges = 0;
        QObject::connect(&window.account_controller(), &ui::AccountController::recharge_requested, [&] { ++recharges; });
        window.set_signed_in(c.signed_in);
        window.venue_controller().venue_recharge();
        EXPECT_EQ(recharges, c.signed_in ? 1 : 0);
        EXPECT_EQ(shown(window, "sign_in_dialog_open").toBool(), !c.signed_in);
    }
}

// The account's start gate already knows the balance is short: the venue page offers the top-up
// before any start, in either language, and takes it away once the balance suffices or the venue
// runs. The gate's other reasons offer none.
TEST(VenueWindow, AShortBalanceOffersTheTopUpBeforeAnyStart) {
    const struct {
        const char* name;
        ui::StartBlocker blocker;
        bool offered;
    } cases[] = {
        {"balance short", ui::StartBlocker::TopUpToStart, true},
        {"balance suffices", ui::StartBlocker::StartAllowed, false},
        {"service not open", ui::StartBlocker::ServiceNotOpen, false},
        {"update first", ui::StartBlocker::UpdateClientFirst, false},
    };
    for (const bool english : {false, true}) {
        auto window = signed_in_window(english);
        window.set_session_mode(ui::SessionMode::Venue);
        window.window()->show();
        settle();
        QQuickItem* card = find_item(window.window()->contentItem(), QStringLiteral("VenueTopUpCard"));
        ASSERT_NE(card, nullptr);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (english ? ", English" : ", Chinese"));
            window.set_start_blocker(c.blocker);
            settle();
            EXPECT_EQ(card->isVisible(), c.offered);
            EXPECT_FALSE(shown(window, "venue_top_up_offered").toBool()) << "no start was refused";
            if (!c.offered) continue;
            QQuickItem* message = find_item(card, QStringLiteral("offer_message"));
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(message->property("text").toString(),
                      english ? "Your balance is too low. Top up to start venue interpretation"
                              : "余额不足，充值后即可开始会场口译");
            ASSERT_NE(find_item(card, QStringLiteral("venue_top_up_button")), nullptr);
        }
        window.set_start_blocker(ui::StartBlocker::TopUpToStart);
        window.set_venue_live(true);
        settle();
        EXPECT_FALSE(card->isVisible()) << "a running venue needs no top-up";
    }
}

// The venue page of a balance short of a start, on screen: its top-up card.
QQuickItem* shown_top_up_card(const ui::MainWindow& window) {
    window.set_session_mode(ui::SessionMode::Venue);
    window.set_start_blocker(ui::StartBlocker::TopUpToStart);
    window.window()->show();
    settle();
    return find_item(window.window()->contentItem(), QStringLiteral("VenueTopUpCard"));
}

// The recharge page the browser could not open: the venue's top-up card says why, and says
// nothing more once the link is withdrawn. (Its English comes from the application's translator,
// which this window does not install.)
TEST(VenueWindow, ATopUpTheBrowserCouldNotOpenSaysSoOnTheVenueCard) {
    auto window = signed_in_window(false);
    QQuickItem* card = shown_top_up_card(window);
    ASSERT_NE(card, nullptr);
    QQuickItem* failure = find_item(card, QStringLiteral("offer_failure"));
    ASSERT_NE(failure, nullptr);
    EXPECT_FALSE(failure->isVisible());
    const QString unopened = QStringLiteral("无法打开系统浏览器；可复制链接或重试打开");
    window.account_controller().show_recharge_page_unopened(QStringLiteral("https://vokari.test/account/recharge?t=1"),
                                                          unopened, true);
    settle();
    EXPECT_TRUE(failure->isVisible());
    EXPECT_EQ(failure->property("text").toString(), unopened);
    window.account_controller().withdraw_recharge_link();
    settle();
    EXPECT_FALSE(failure->isVisible());
}

// The reason on the venue's top-up card asks to copy the link: the card shows it, Copy puts exactly
// that link on the clipboard and says so, Open again tries the browser once more, and the link
// goes with the reason.
TEST(VenueWindow, TheTopUpLinkTheBrowserCouldNotOpenIsShownToCopy) {
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Chinese");
        auto window = signed_in_window(english);
        actions::register_window_service_handlers(window);
        QQuickItem* card = shown_top_up_card(window);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(find_item(card, QStringLiteral("VenueRechargeLinkPanel")), nullptr) << "no link before a failed open";
        const QString link = QStringLiteral("https://vokari.test/account/recharge?t=1&u=%E4%BD%A0");
        window.account_controller().show_recharge_page_unopened(
            link, QStringLiteral("无法打开系统浏览器；可复制链接或重试打开"), true);
        settle();
        QQuickItem* panel = find_item(card, QStringLiteral("VenueRechargeLinkPanel"));
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isVisible());
        QQuickItem* field = find_item(panel, QStringLiteral("link_field"));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->property("text").toString(), link);
        // The failure line says why; the panel does not say it a second time.
        EXPECT_FALSE(find_item(panel, QStringLiteral("link_message"))->isVisible());
        QQuickItem* failure = find_item(card, QStringLiteral("offer_failure"));
        ASSERT_NE(failure, nullptr);
        EXPECT_GE(card->height(), failure->mapToItem(card, QPointF(0, 0)).y() + failure->height() + panel->height())
            << "the card holds the link and its buttons";

        QGuiApplication::clipboard()->clear();
        QQuickItem* copy = find_item(panel, QStringLiteral("copy_link_button"));
        ASSERT_NE(copy, nullptr);
        QMetaObject::invokeMethod(copy, "activate");
        settle();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), link);
        EXPECT_EQ(shown(window, "toast_text").toString(), english ? "Copied" : "已复制");

        int reopened = 0;
        QObject::connect(&window.account_controller(), &ui::AccountController::browser_reopen_requested,
                         [&] { ++reopened; });
        QMetaObject::invokeMethod(find_item(panel, QStringLiteral("reopen_button")), "activate");
        settle();
        EXPECT_EQ(reopened, 1);

        window.account_controller().withdraw_recharge_link();
        settle();
        EXPECT_EQ(find_item(card, QStringLiteral("VenueRechargeLinkPanel")), nullptr);
    }
}

}  // namespace venue_window_cases
}  // namespace vokari::wiring
