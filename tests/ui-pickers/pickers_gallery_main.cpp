// Renders the language and device pickers and the console's audio setup rows on the real window,
// in both themes and both interface languages, to PNG files for people to look at. Run it under a
// real window system (Xvfb): pickers_gallery <output dir>.
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/interface_font.hpp"
#include "vokari/ui/language_pickers.hpp"
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/theme.hpp"
#include "vokari/ui/window_states.hpp"

#include <QDir>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QVariant>

#include <cstdio>
#include <functional>

namespace {

using vokari::ui::MainWindow;
namespace languages = vokari::ui::languages;

// Waits in a nested event loop, so bindings, queued calls and repaints go on while the caller
// stands still; a plain sleep would block them. The loop leaves by its own timer, and other events
// are delivered in the meantime.
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Reaches a window property by its name as text, so a misspelt name is not caught when compiling.
void set(const MainWindow& w, const char* name, const QVariant& value) {
    w.write_for_test(name, value);
}

// Each entry gives the code first, then the Chinese, English and native names in that order.
std::vector<languages::SpeechLanguage> openai_list() {
    return {{"en", "英语", "English", "English"}, {"zh", "中文", "Chinese", "中文"}, {"es", "西班牙语", "Spanish", "Español"},
            {"pt", "葡萄牙语", "Portuguese", "Português"}, {"fr", "法语", "French", "Français"},
            {"ja", "日语", "Japanese", "日本語"}, {"ru", "俄语", "Russian", "Русский"}, {"de", "德语", "German", "Deutsch"},
            {"ko", "韩语", "Korean", "한국어"}};
}

// Builds the entries from two parallel arrays and sets the code and the native name from them.
std::vector<languages::SpeechLanguage> qwen_inputs() {
    // The position ties a name to its code: entry 3 is Deutsch here and de below. Both arrays hold
    // 14 entries and the loop counts to 14, so a language added to one must be added to the other
    // and to the count.
    const char* natives[] = {"中文", "English", "العربية", "Deutsch", "Français", "Español", "Português",
                             "Bahasa Indonesia", "Italiano", "한국어", "Русский", "ไทย", "Tiếng Việt", "日本語"};
    const char* codes[] = {"zh", "en", "ar", "de", "fr", "es", "pt", "id", "it", "ko", "ru", "th", "vi", "ja"};
    std::vector<languages::SpeechLanguage> out;
    for (int i = 0; i < 14; ++i) out.push_back({codes[i], "", "", QString::fromUtf8(natives[i])});
    return out;
}

// All scenes share one window, so this closes what the last one opened and leaves venue mode. It
// restores nothing else: language lists and the Hi-Fi Cable flags carry over, and a scene that
// depends on them sets them itself.
void reset(const MainWindow& w) {
    set(w, "language_picker_open", false);
    set(w, "device_picker_open", false);
    w.set_session_mode(vokari::ui::SessionMode::Meeting);
    // Lets the closing take effect before the theme and language change.
    settle(30);
}

// The console rows of the audio setup area, stacked on a plain page in the window.
QQuickItem* make_setup_page(const MainWindow& w) {
    // The rows find the window through their parents: a direct child of the Column climbs two
    // levels to the Rectangle, and an item inside a Row climbs three. Moving an item in or out of
    // a Row means changing that chain.
    static const char* source = R"(
import QtQuick
import Vokari.Ui
Rectangle {
    property var window
    x: 260; y: 60; width: 760; height: 700
    color: Theme.dark_mode ? "#1F1F1F" : "#FAFAFA"
    Column {
        x: 0; y: 10; spacing: 6; width: 760
        WindowsAudioCheckButton { window: parent.parent.window; page_width: 760; visible: window.shell.windows_platform }
        HifiCableSuggestion { window: parent.parent.window; page_width: 760; visible: window.shell.windows_platform }
        HeadphonesAdvice { page_width: 760; visible: !parent.parent.window.shell.windows_platform }
        Row {
            x: 32; spacing: 12
            MeetingSpeakerRow { window: parent.parent.parent.window; width: 320; visible: window.shell.windows_platform }
            HeadphonesHint { width: 160 }
        }
        IncomingAudioRow { window: parent.parent.window; page_width: 760; visible: window.shell.windows_platform }
        Row {
            x: 32; spacing: 16
            SetupTipsButton { window: parent.parent.parent.window; width: 96 }
            SetupExampleButton { window: parent.parent.parent.window }
        }
        Row {
            x: 32; spacing: 16
            visible: !parent.parent.window.shell.windows_platform
            DeviceCopyRow { window: parent.parent.parent.window }
            DeviceCopyRow { window: parent.parent.parent.window; listen: true }
        }
    }
}
)";
    // The window's own engine is used because QML singletons exist once per engine: the page's
    // Theme is then the one whose dark mode main switches.
    auto* engine = qmlEngine(w.window());
    QQmlComponent component(engine);
    // The address names no real file; it gives the inline text a base for resolving relative names
    // and a label in error messages.
    component.setData(source, QUrl(QStringLiteral("qrc:/gallery/SetupPage.qml")));
    // The window goes in as an initial property, so it is there when the bindings first read
    // window.shell; set after creation, it would be undefined at that moment.
    QObject* object = component.createWithInitialProperties({{"window", QVariant::fromValue<QObject*>(w.window())}});
    // A page that does not compile is reported on stderr and yields null; main then takes the
    // picture without it.
    if (!object) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return nullptr;
    }
    auto* item = qobject_cast<QQuickItem*>(object);
    // The visual parent makes the item appear in the window but does not own it, so the caller has
    // to delete it.
    item->setParentItem(w.window()->contentItem());
    return item;
}

}  // namespace

// Renders 8 scenes in 2 themes and 2 languages, 32 pictures in all, one after another on a single
// window.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString out_dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("pickers-screenshots");
    QDir().mkpath(out_dir);
    auto made = MainWindow::create();
    if (!made) {
        std::fprintf(stderr, "no window: %s\n", made.error().message.c_str());
        return 1;
    }
    const MainWindow w = std::move(made).value();
    // The font the application picks on this system, so that the pictures show what users see.
    w.set_ui_font_family(vokari::ui::interface_font_family(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()));
    w.window()->show();

    w.set_speak_input_devices({"关闭", "MacBook Microphone", "USB Headset Mic"});
    w.set_voice_output_devices({"Speakers", "USB Headset"});
    w.set_listen_sources({"关闭", "系统声音（所有应用）", "Zoom"});
    // Indexes count from 0, so this is MacBook Microphone and the listen source below is Zoom.
    w.set_speak_input_index(1);
    w.set_listen_source_index(2);

    // Accepts a pair when at least one side is Chinese or English: ja with en passes, ja with ko
    // does not.
    const auto pairs = [](const QString& a, const QString& b) { return a == "zh" || b == "zh" || a == "en" || b == "en"; };

    struct Scene {
        const char* name;
        // Returns an item the main loop must delete after the picture, or null when the scene only
        // changes the window's state. The lambdas hold references to locals of main, so they must
        // not outlive it.
        std::function<QQuickItem*()> show;
    };
    const std::vector<Scene> scenes = {
        {"language-catalogue", [&]() -> QQuickItem* {
             languages::apply_language_pickers(w, openai_list(), "zh", "en", pairs);
             w.set_service_provider(vokari::ui::ServiceProvider(0));
             w.devices_controller().open_language_picker(vokari::ui::LanguageSide::SourceSide);
             return nullptr;
         }},
        {"language-slots", [&]() -> QQuickItem* {
             // Gives four slot languages at once, where the catalogue scene gives a single pair.
             languages::apply_qwen_language_pickers(w, qwen_inputs(), 14, {"zh", "ja", "ja", "zh"});
             w.devices_controller().open_language_picker_secondary(1);
             return nullptr;
         }},
        {"language-venue", [&]() -> QQuickItem* {
             set(w, "slot_languages_active", false);
             // The mode comes before the venue languages and the picker; reset puts it back to
             // Meeting for the next picture.
             w.set_session_mode(vokari::ui::SessionMode::Venue);
             w.set_venue_language_options({"中文", "English", "日本語", "한국어"});
             w.set_venue_language_index(1);
             w.devices_controller().open_language_picker(vokari::ui::LanguageSide::SourceSide);
             return nullptr;
         }},
        {"device-console-mic", [&]() -> QQuickItem* {
             w.devices_controller().open_device_picker(true, vokari::ui::DeviceRole::ConsoleMicrophoneRole);
             return nullptr;
         }},
        {"device-meeting-speaker", [&]() -> QQuickItem* {
             // Overrides the false that the main loop sets before each scene.
             w.set_windows_platform(true);
             w.set_hifi_cable_ready(true);
             w.devices_controller().open_device_picker(false, vokari::ui::DeviceRole::SpeakerRouteRole);
             return nullptr;
         }},
        {"device-settings-output", [&]() -> QQuickItem* {
             w.devices_controller().open_settings_device_picker(false, true);
             return nullptr;
         }},
        {"setup-rows-windows", [&]() -> QQuickItem* {
             w.set_windows_platform(true);
             // Set again here because the meeting speaker scene leaves the cable marked as ready.
             w.set_hifi_cable_ready(false);
             w.set_hifi_cable_absent(true);
             w.set_audio_status_text("未检测到可用的扬声器");
             return make_setup_page(w);
         }},
        {"setup-rows-other", [&]() -> QQuickItem* {
             w.set_windows_platform(false);
             return make_setup_page(w);
         }},
    };

    for (const Scene& scene : scenes) {
        for (const bool dark : {false, true}) {
            for (const bool english : {false, true}) {
                // Everything common is put in place before the scene runs, so a scene can override
                // it, as the Windows scenes do with the platform.
                reset(w);
                w.global_theme().set_dark_mode(dark);
                w.set_english_ui(english);
                w.set_windows_platform(false);
                settle(30);
                QQuickItem* extra = scene.show();
                // Gives the opened picker or the new page time to be laid out and drawn; the grab
                // would otherwise catch an earlier state.
                settle(150);
                const QImage image = w.window()->grabWindow();
                // For example, the venue scene in the dark theme and English gives
                // language-venue-dark-en.png.
                const QString file = QStringLiteral("%1/%2-%3-%4.png")
                                         .arg(out_dir, QString::fromLatin1(scene.name), dark ? "dark" : "light",
                                              english ? "en" : "zh");
                image.save(file);
                std::printf("%s\n", qPrintable(file));
                // Takes the setup page out of the window, or the next picture would show it too.
                // For picker scenes this is null and deleting it does nothing.
                delete extra;
            }
        }
    }
    return 0;
}
