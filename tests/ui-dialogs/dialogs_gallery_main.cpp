// Renders the modal dialogs (translation stopped, delete record, postpaid voice, the voice list,
// driver install, setup example, the voice library, creation and training pages, client update
// optional and required), the Hi-Fi Cable guide and
// the guided tour through the window's facade, in both themes and both interface languages, for
// people to look at. Run it under Xvfb.
#include <QQuickWindow>
#include <QStringList>
#include <QtQml/qqmlextensionplugin.h>

#include "gallery.hpp"
#include "vokari/ui/history_controller.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/said_text.hpp"
#include "vokari/ui/voices_controller.hpp"
#include "vokari/ui/window_states.hpp"
#include "vokari/ui/wizard_controller.hpp"

// Puts one window into a series of named states, one dialog or page each, and hands them to
// gallery::run as a list of scenes. The lambda in main prepares the window once, then wraps each
// scene's closure so that quiet() and a short settle() run ahead of the scene's own changes. The
// scenes therefore share one window, and a scene writes only what differs from the state quiet()
// leaves. They do so through facade setters, controller calls and, for properties written by name,
// through set().
Q_IMPORT_QML_PLUGIN(Vokari_UiPlugin)

namespace {

namespace gallery = vokari::ui::gallery;

// The state lives in the window's group objects, each property in the one that holds it.
void set(const vokari::ui::MainWindow& w, const char* name, const QVariant& value) {
    // The property is found by its name as a string, so the compiler can't catch a misspelled one.
    w.write_for_test(name, value);
}

// Every dialog closed, the window at its ordinary size.
void quiet(const vokari::ui::MainWindow& w) {
    // A flag that a new scene turns on has to be turned off here too, or its dialog stays open in
    // the scenes after it. Values such as setup_tip_index and hifi_cable_detail_text are not reset
    // and keep what was last written.
    QQuickWindow* root = w.window();
    w.set_session_stopped_visible(false);
    // The "stopped" scene sets a text but no advice and relies on this reset; otherwise it could
    // show the advice of a scene that ran earlier.
    w.set_session_stopped_advice(vokari::ui::StopCause::CauseUnknown);
    gallery::show_windows_platform(w);
    w.set_update_available(false);
    w.set_postpaid_voice_confirm_visible(false);
    w.set_session_active(false);
    set(w, "delete_record_dialog_open", false);
    set(w, "list_overlay_open", false);
    set(w, "driver_install_dialog_open", false);
    set(w, "meeting_app_example_open", false);
    set(w, "setup_tips_open", false);
    set(w, "hifi_guide_open", false);
    set(w, "voice_training_open", false);
    set(w, "reference_reading_active", false);
    set(w, "voice_library_open", false);
    set(w, "audio_status_text", QString());
    // Comes after show_windows_platform(), so the flag ends up false whatever that call did to it.
    // Scenes that need Windows raise it again themselves.
    w.set_windows_platform(false);
    // Two scenes shrink the window, to 980x760 and 520x700; without this the scenes after them
    // would keep the small size.
    root->resize(1280, 880);
}

}  // namespace

int main(int argc, char** argv) {
    // What the check leaves alone: a session's title and a release's notes are outside text; the voice
    // list and the two status lines are what this gallery hands the window in Chinese only, where
    // the program writes them in the interface language.
    const QStringList given = {QStringLiteral("下周的发布计划和测试安排"), QStringLiteral("Vokari 1.4 可用"),
                               QStringLiteral("需要升级 Vokari"), QStringLiteral("字幕更稳定"), QStringLiteral("修复耳返音量"),
                               QStringLiteral("<b>不是富文本</b>"), QStringLiteral("此版本更换了连接协议。"),
                               QStringLiteral("Tina · 温柔女声"), QStringLiteral("实时克隆输入声音"), QStringLiteral("我的声音"),
                               QStringLiteral("Hi-Fi Cable 已安装，等待重启后生效")};
    return gallery::run(argc, argv, QStringLiteral("dialogs"), 300, [](const vokari::ui::MainWindow& w) {
        QQuickWindow* root = w.window();
        root->resize(1280, 880);
        root->show();
        // quiet() touches neither of these two, so setting them once here holds for all the
        // scenes.
        w.set_startup_state_loaded(true);
        w.set_signed_in(true);

        // The closures outlive this lambda, since the list is returned. That works because w is
        // itself a reference: [&w] binds to the window, not to the parameter, so only the window
        // has to stay alive.
        std::vector<gallery::Scene> scenes = {
            {QStringLiteral("stopped"), [&w] {
                 w.set_session_stopped_text(QStringLiteral("我说：连接翻译服务超时，请检查网络后重试"));
                 w.set_session_stopped_visible(true);
             }},
            // A refused key and a reached limit ask for what they need, not for the network.
            {QStringLiteral("stopped-key"), [&w] {
                 w.set_session_stopped_text(QStringLiteral("我说：API Key 被服务拒绝，请检查服务与密钥"));
                 w.set_session_stopped_advice(vokari::ui::StopCause::CauseServiceSettings);
                 w.set_session_stopped_visible(true);
             }},
            {QStringLiteral("stopped-limit-smallest"), [&w, root] {
                 // By now quiet() has put the window back to 1280x880, so the smaller size has to
                 // be set inside the scene.
                 root->resize(980, 760);
                 w.set_session_stopped_text(QStringLiteral("我听：本次翻译已达到时长上限，请重新开始"));
                 w.set_session_stopped_advice(vokari::ui::StopCause::CauseService);
                 w.set_session_stopped_visible(true);
             }},
            {QStringLiteral("delete"), [&w] {
                 // The record is put in place before the dialog's flag goes up, so the dialog
                 // doesn't open on whatever record was there before.
                 w.history_controller().show_session(QStringLiteral("s-1"), QStringLiteral("下周的发布计划和测试安排"),
                                                     QString(), false);
                 set(w, "delete_record_dialog_open", true);
             }},
            {QStringLiteral("postpaid"), [&w] {
                 // No flag is written here: the call itself brings up the confirmation, and
                 // quiet() takes it down through set_postpaid_voice_confirm_visible().
                 w.voices_controller().ask_postpaid_voice_fee(QStringLiteral("S_paid"), QStringLiteral("主持人的声音 · MyVoice01"));
             }},
            {QStringLiteral("postpaid-session-narrow"), [&w, root] {
                 root->resize(520, 700);
                 w.set_session_active(true);
                 w.voices_controller().ask_postpaid_voice_fee(
                     QStringLiteral("S_paid"), QStringLiteral("一段很长的音色描述，超出卡片宽度时在边缘截断而不换行 · MyVoice02"));
             }},
            {QStringLiteral("voice-list"), [&w] {
                 set(w, "list_overlay_kind", 1);
                 set(w, "qwen_voice_options", QStringList{QStringLiteral("Tina · 温柔女声"), QStringLiteral("Cindy"),
                                                            QStringLiteral("Ethan"), QStringLiteral("Serena"),
                                                            QStringLiteral("Dylan"), QStringLiteral("Jada"),
                                                            QStringLiteral("实时克隆输入声音"), QStringLiteral("我的声音")});
                 set(w, "qwen_voice_index", 6);
                 set(w, "list_overlay_highlight", 2);
                 set(w, "list_overlay_open", true);
             }},
            {QStringLiteral("driver-windows"), [&w] {
                 w.set_windows_platform(true);
                 set(w, "driver_install_dialog_open", true);
             }},
            {QStringLiteral("driver-linux"), [&w] {
                 gallery::show_linux_platform(w);
                 set(w, "driver_install_dialog_open", true);
             }},
            {QStringLiteral("driver-other"), [&w] {
                 // The flag is already false after quiet(). What sets this scene apart from
                 // "driver-linux" is that show_linux_platform() isn't called.
                 w.set_windows_platform(false);
                 set(w, "driver_install_dialog_open", true);
             }},
            {QStringLiteral("example-windows"), [&w] {
                 w.set_windows_platform(true);
                 set(w, "meeting_app_example_open", true);
             }},
            {QStringLiteral("voice-library"), [&w] { set(w, "voice_library_open", true); }},
            {QStringLiteral("voice-creation"), [&w] { set(w, "reference_reading_active", true); }},
            {QStringLiteral("voice-training"), [&w] { set(w, "voice_training_open", true); }},
            {QStringLiteral("tour-step1"), [&w] {
                 w.navigation().offer_setup_tips();
             }},
            {QStringLiteral("tour-step2"), [&w] {
                 // The index is written after the offer, so it replaces whatever step the offer
                 // starts on. It counts from zero: 1 is the second step, 2 the third.
                 w.navigation().offer_setup_tips();
                 set(w, "setup_tip_index", 1);
             }},
            {QStringLiteral("tour-step3"), [&w] {
                 w.navigation().offer_setup_tips();
                 set(w, "setup_tip_index", 2);
             }},
            {QStringLiteral("guide-download"), [&w] {
                 // The platform and the cable's state are written first, so that open_hifi_guide()
                 // runs with them already in place.
                 w.set_windows_platform(true);
                 set(w, "hifi_cable_absent", true);
                 w.wizard_controller().open_hifi_guide(vokari::ui::HifiGuideEntry::SuggestionEntry);
             }},
            {QStringLiteral("guide-install"), [&w] {
                 w.set_windows_platform(true);
                 set(w, "hifi_cable_absent", false);
                 set(w, "hifi_cable_detail_text", QStringLiteral("Hi-Fi Cable 已安装，等待重启后生效"));
                 // This line is given in both languages, so it needs no entry in the list of texts
                 // left alone. The cable's detail text above it is Chinese only and has one.
                 vokari::ui::say(w, vokari::ui::SaidLine::AudioStatus,
                                 vokari::ui::SaidText("无法打开 Windows 声音设置：拒绝访问。",
                                                      "Could not open Windows Sound settings: Access is denied."));
                 w.wizard_controller().open_hifi_guide(vokari::ui::HifiGuideEntry::SuggestionEntry);
             }},
            // On the sound server the guide adds the devices by command and draws no vendor page.
            {QStringLiteral("guide-add-linux"), [&w] {
                 // The detail text is emptied below because "guide-install" fills it and quiet()
                 // doesn't clear it.
                 gallery::show_linux_platform(w);
                 set(w, "hifi_cable_absent", true);
                 set(w, "hifi_cable_detail_text", QString());
                 w.wizard_controller().open_hifi_guide(vokari::ui::HifiGuideEntry::SuggestionEntry);
             }},
            {QStringLiteral("guide-detect-linux"), [&w] {
                 gallery::show_linux_platform(w, false);
                 set(w, "hifi_cable_absent", false);
                 set(w, "hifi_cable_detail_text", QString());
                 vokari::ui::say(w, vokari::ui::SaidLine::AudioStatus,
                                 vokari::ui::SaidText("未安装声音设置程序 pavucontrol，请先安装（例如 sudo apt install pavucontrol）",
                                                      "The sound settings program pavucontrol is not installed. Install it first "
                                                      "(for example: sudo apt install pavucontrol)."));
                 // The step is written after the guide is opened, so that opening it can't
                 // overwrite the choice.
                 w.wizard_controller().open_hifi_guide(vokari::ui::HifiGuideEntry::SuggestionEntry);
                 set(w, "hifi_guide_step", 1);
             }},
            {QStringLiteral("update-optional"), [&w] {
                 w.set_update_title(QStringLiteral("Vokari 1.4 可用"));
                 w.set_update_release_text(QStringLiteral("1.4.0 · 2031"));
                 // The last line carries markup and says in Chinese that it is not rich text, so
                 // the tags should appear as typed. The list of texts left alone holds each of
                 // these lines without its bullet.
                 w.set_update_notes(QStringLiteral("• 字幕更稳定\n• 修复耳返音量\n<b>不是富文本</b>"));
                 w.set_update_page_url(QStringLiteral("https://vokari.example.com/download/windows/latest"));
                 w.set_update_required(false);
                 // The "update-required" scene writes an error here and quiet() leaves it
                 // standing, so it is cleared in case that scene ran earlier.
                 w.set_update_error_text(QString());
                 // Raised last, so the dialog opens with its title, notes and required flag
                 // already filled in.
                 w.set_update_available(true);
             }},
            {QStringLiteral("update-required"), [&w] {
                 w.set_update_title(QStringLiteral("需要升级 Vokari"));
                 w.set_update_release_text(QStringLiteral("2.0.0 · 2100"));
                 w.set_update_notes(QStringLiteral("此版本更换了连接协议。"));
                 w.set_update_page_url(QStringLiteral("https://vokari.example.com/download"));
                 w.set_update_required(true);
                 w.set_update_error_text(QStringLiteral("升级下载地址无效"));
                 w.set_update_available(true);
             }},
        };
        for (auto& scene : scenes) {
            // The old closure is moved into the capture before the new one is assigned to
            // scene.apply. A wrapper that called scene.apply instead would call itself without
            // end.
            scene.apply = [&w, apply = std::move(scene.apply)] {
                quiet(w);
                // Neighbouring scenes can use the same dialog, as "stopped" and "stopped-key" do.
                // The pause separates closing it from opening it again, so the window can react to
                // both changes.
                gallery::settle(100);
                apply();
            };
        }
        return scenes;
    }, given);
}
