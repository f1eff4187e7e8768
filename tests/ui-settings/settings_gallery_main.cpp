// Renders every page of the settings window through the window's facade, in both themes and both
// interface languages, for people to look at; the audio page also as it looks on Windows, with
// the cables missing, and with the Hi-Fi Cable ready. Run it under Xvfb.
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include "gallery.hpp"

Q_IMPORT_QML_PLUGIN(Vokari_UiPlugin)

namespace {

using vokari::ui::MainWindow;
using vokari::ui::SettingsPage;
namespace gallery = vokari::ui::gallery;

struct Page {
    QString name;
    SettingsPage page;
    bool windows;
    bool missing;
    bool hifi_ready;
    double scroll;
};

}  // namespace

int main(int argc, char** argv) {
    return gallery::run(argc, argv, QStringLiteral("settings"), 400, [](const MainWindow& w) {
        w.window()->resize(1000, 800);
        w.window()->show();
        w.set_startup_state_loaded(true);
        w.set_signed_in(true);
        w.set_first_run_wizard_open(false);
        w.set_speak_input_devices({QStringLiteral("默认"), QStringLiteral("Built-in Microphone")});
        w.set_speak_input_index(1);
        w.set_voice_output_devices({QStringLiteral("默认"), QStringLiteral("External Headphones")});
        w.set_voice_output_index(1);
        w.set_listen_sources({QStringLiteral("VokariMeetingBus"), QStringLiteral("系统声音")});
        w.set_listen_source_index(0);
        w.set_listen_source_label(QStringLiteral("VokariMeetingBus"));
        w.set_app_version(QStringLiteral("0.1.0 (42)"));
        w.set_settings_path_text(QStringLiteral("/home/user/.config/Vokari/settings.toml"));
        w.set_virtual_driver_status_text(QStringLiteral("已就绪"));
        w.set_virtual_driver_ready(true);
        w.set_hifi_cable_status_text(QStringLiteral("已就绪"));
        w.set_hifi_cable_detail_text(QStringLiteral("已安装 · 端点就绪"));
        w.set_settings_visible(true);

        const std::vector<Page> pages = {
            {QStringLiteral("0-service"), SettingsPage::ServicePage, false, false, false, 0},
            {QStringLiteral("1-audio"), SettingsPage::AudioDevicesPage, false, false, false, 0},
            {QStringLiteral("1-audio-bottom"), SettingsPage::AudioDevicesPage, false, false, false, 2000},
            {QStringLiteral("1-audio-missing"), SettingsPage::AudioDevicesPage, false, true, false, 300},
            {QStringLiteral("1-audio-windows"), SettingsPage::AudioDevicesPage, true, false, true, 0},
            {QStringLiteral("1-audio-windows-cables"), SettingsPage::AudioDevicesPage, true, false, true, 330},
            {QStringLiteral("1-audio-windows-bottom"), SettingsPage::AudioDevicesPage, true, false, true, 2000},
            {QStringLiteral("2-general"), SettingsPage::GeneralPage, false, false, false, 0},
            {QStringLiteral("2-general-windows"), SettingsPage::GeneralPage, true, false, false, 0},
            {QStringLiteral("3-account"), SettingsPage::AccountPage, false, false, false, 0},
            {QStringLiteral("5-contact"), SettingsPage::ContactPage, false, false, false, 0},
        };
        std::vector<gallery::Scene> scenes;
        for (const Page& p : pages) {
            scenes.push_back({p.name, [&w, p] {
                                  w.set_windows_platform(p.windows);
                                  w.set_virtual_cable_missing(p.missing);
                                  w.set_virtual_driver_missing(p.missing);
                                  w.set_hifi_cable_ready(p.hifi_ready);
                                  w.set_settings_page(p.page);
                                  gallery::settle(50);
                                  // Scrolls the hosted page's viewport to show its lower blocks.
                                  if (auto* viewport = w.window()->findChild<QObject*>(QStringLiteral("settings_page_viewport"))) {
                                      const double most = viewport->property("contentHeight").toDouble() -
                                                          viewport->property("height").toDouble();
                                      viewport->setProperty("contentY", std::max(0.0, std::min(p.scroll, most)));
                                  }
                              }});
        }
        return scenes;
    });
}
