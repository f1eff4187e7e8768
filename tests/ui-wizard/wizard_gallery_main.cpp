// Renders every step of the first-run wizard through the window's facade, in both themes and both
// interface languages, for people to look at; the cable step also as it looks on Windows and
// while the cable is missing. Run it under Xvfb.
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include "gallery.hpp"

Q_IMPORT_QML_PLUGIN(Vokari_UiPlugin)

namespace {

using vokari::ui::MainWindow;
namespace gallery = vokari::ui::gallery;

struct Step {
    QString name;
    int step;
    bool windows;
    bool missing;
    QString save_error;
};

}  // namespace

int main(int argc, char** argv) {
    // The system's own reason for a failed save, and the devices' own names.
    const QStringList said = {QStringLiteral("Read-only file system (os error 30)"),
                              QStringLiteral("MacBook Pro Microphone"), QStringLiteral("AirPods Pro"),
                              QStringLiteral("External Headphones"),
                              // The parser's own reason for refusing the settings file.
                              QStringLiteral("expected an integer")};
    return gallery::run(argc, argv, QStringLiteral("wizard"), 400, [](const MainWindow& w) {
        w.window()->resize(1100, 720);
        w.window()->show();
        w.set_startup_state_loaded(true);
        w.set_signed_in(true);
        w.set_first_run_wizard_open(true);
        w.set_speak_input_devices({QStringLiteral("默认"), QStringLiteral("MacBook Pro Microphone")});
        w.set_speak_input_index(1);
        w.set_voice_output_devices({QStringLiteral("AirPods Pro"), QStringLiteral("External Headphones")});
        w.set_voice_output_index(0);
        w.set_listen_source_label(QStringLiteral("VokariMeetingBus"));

        const std::vector<Step> steps = {
            {QStringLiteral("0-welcome"), 0, false, false, {}},
            {QStringLiteral("1-permissions"), 1, false, false, {}},
            {QStringLiteral("1-permissions-windows"), 1, true, false, {}},
            {QStringLiteral("2-devices-missing"), 2, false, true, {}},
            {QStringLiteral("2-devices-ready"), 2, false, false, {}},
            {QStringLiteral("2-cables-windows-missing"), 2, true, true, {}},
            {QStringLiteral("3-meeting-app"), 3, false, false, {}},
            {QStringLiteral("3-meeting-app-windows"), 3, true, false, {}},
            {QStringLiteral("3-save-failed"), 3, false, false, QStringLiteral("设置无法保存：数据文件夹无法写入（Read-only file system (os error 30)）。请释放磁盘空间或检查数据文件夹后重试。")},
        };
        std::vector<gallery::Scene> scenes;
        for (const Step& s : steps) {
            scenes.push_back({s.name, [&w, s] {
                                  w.set_windows_platform(s.windows);
                                  w.set_virtual_cable_missing(s.missing);
                                  w.set_onboarding_save_error(s.save_error);
                                  w.set_settings_file_notice({});
                                  w.write_for_test("onboarding_step", s.step);
                              }});
        }
        // The cable step on Windows with the Hi-Fi Cable found ready: no recommendation to add it.
        scenes.push_back({QStringLiteral("2-cables-windows-hifi-ready"), [&w] {
                              w.set_windows_platform(true);
                              w.set_virtual_cable_missing(false);
                              w.set_onboarding_save_error({});
                              w.set_settings_file_notice({});
                              w.write_for_test("hifi_cable_absent", false);
                              w.write_for_test("hifi_cable_ready", true);
                              w.write_for_test("onboarding_step", 2);
                          }});
        // The settings file of an earlier run was set aside: said before the user redoes it.
        scenes.push_back({QStringLiteral("0-settings-reset"), [&w] {
                              w.set_windows_platform(false);
                              w.set_virtual_cable_missing(false);
                              w.set_onboarding_save_error({});
                              w.set_settings_file_notice(QStringLiteral(
                                  "设置文件无法读取，已改用默认设置；原文件保存为 settings.toml.bad：speaker_volume: expected an integer"));
                              w.write_for_test("onboarding_step", 0);
                          }});
        return scenes;
    }, said);
}
