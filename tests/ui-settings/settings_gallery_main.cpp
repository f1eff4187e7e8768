// Renders every page of the settings window through the window's facade, in both themes and both
// interface languages, for people to look at; the audio page also as it looks on Windows, with
// the cables missing, and with the Hi-Fi Cable ready; the account page signed in, with
// its usage records, the recharge link and a notice (signed out, the landing covers the window).
// Run it under Xvfb.
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include "gallery.hpp"
#include "vokari/ui/history_controller.hpp"

// In a static build nothing else refers to the module's plugin, so the linker could drop it and
// the QML import would fail.
Q_IMPORT_QML_PLUGIN(Vokari_UiPlugin)

namespace {

using vokari::ui::LanguagePickerItem;
using vokari::ui::MainWindow;
using vokari::ui::ServiceProvider;
using vokari::ui::SettingsPage;
namespace gallery = vokari::ui::gallery;

// One picture of a settings page, with the state it needs. The table in main fills it by position,
// so the order of the fields matters.
struct Page {
    QString name;
    SettingsPage page;
    bool windows;
    // Sets both the missing cable and the missing driver.
    bool missing;
    bool hifi_ready;
    // The wished scroll position in pixels. It is limited to the page's real range when applied,
    // so a value past the end shows the bottom.
    double scroll;
    // What the chosen listen source sends beyond the meeting.
    vokari::ui::CaptureNotice notice = vokari::ui::CaptureNotice::NoCaptureNotice;
};

// A QR-like pattern of black modules, as the application hands a decoded code to the window.
QString pattern_png() {
    // 29 modules of 8 pixels a side, 232 pixels square.
    QImage image(29 * 8, 29 * 8, QImage::Format_RGBA8888);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 29; ++x) {
            // The three 7 by 7 corner marks: columns 0 to 6 or 22 to 28 at the top, and columns 0
            // to 6 in rows 22 to 28.
            const bool finder = ((x < 7 || x > 21) && y < 7) || (x < 7 && y > 21);
            // The remainder by 22 folds the far corners onto 0 to 6, so one test draws all three:
            // an outer ring at 0 and 6, a white gap at 1 and 5, a black core from 2 to 4. Column
            // 28 gives 6, on the ring. Elsewhere a fixed formula decides, so each run draws the
            // same pattern: module (10, 10) gives 300, divisible by 3, and is black; (8, 8) gives
            // 224 and stays white.
            const bool on = finder ? (x % 22 == 0 || x % 22 == 6 || y % 22 == 0 || y % 22 == 6 ||
                                      (x % 22 >= 2 && x % 22 <= 4 && y % 22 >= 2 && y % 22 <= 4))
                                   : ((x * 7 + y * 13 + x * y) % 3 == 0);
            if (on) painter.fillRect(x * 8, y * 8, 8, 8, Qt::black);
        }
    // Painting has to be finished before the image is encoded.
    painter.end();
    QByteArray png;
    // The buffer writes straight into png, which therefore has to outlive it.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The data URL carries the whole picture inside the string, so no file is needed to show it.
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// The service page's catalogue: a few languages as a service lists them.
std::vector<LanguagePickerItem> gallery_catalogue() {
    // Each row holds the Chinese name, the English name and the code. The loop below counts to 9,
    // the number of rows here.
    const char* names[][3] = {{"中文", "Chinese", "zh"}, {"英语", "English", "en"}, {"日语", "Japanese", "ja"},
                              {"韩语", "Korean", "ko"}, {"法语", "French", "fr"}, {"德语", "German", "de"},
                              {"西班牙语", "Spanish", "es"}, {"俄语", "Russian", "ru"}, {"葡萄牙语", "Portuguese", "pt"}};
    std::vector<LanguagePickerItem> rows;
    for (int i = 0; i < 9; ++i) {
        LanguagePickerItem row;
        row.chinese_name = QString::fromUtf8(names[i][0]);
        row.english_name = QString::fromUtf8(names[i][1]);
        row.code = QString::fromUtf8(names[i][2]);
        // The native name repeats the English one, so these rows show no native spelling.
        row.native_name = row.english_name;
        // Both row numbers equal the position in the list, so source row 0 is Chinese and target
        // row 1 is English when the service scenes choose them.
        row.source_row = i;
        row.target_row = i;
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

// Hands the gallery a function that sets the common state and returns the scenes. The scenes are
// closures over one window and run in its current state, so whatever one leaves behind is there
// for the next, and several rely on their place in the list.
int main(int argc, char** argv) {
    // What this gallery hands the window in Chinese only, where the program builds the usage records and
    // the voice list in the interface language: the check leaves them alone here.
    const QStringList given = {QStringLiteral("我听"), QStringLiteral("我说"), QStringLiteral("千问"),
                               QStringLiteral("分钟"), QStringLiteral("服务商已确认"), QStringLiteral("温柔女声"),
                               QStringLiteral("沉稳男声"), QStringLiteral("活力女声"),
                               // The system's devices and the account as they are called.
                               QStringLiteral("Built-in Microphone"), QStringLiteral("External Headphones"),
                               QStringLiteral("Ada Lovelace"),
                               // The driver's state, which the program says in the interface language.
                               QStringLiteral("待就绪")};
    // The window belongs to the caller. The scenes keep a reference to it and are still used after
    // this function has returned, so it must outlive them; what is local here they have to copy.
    return gallery::run(argc, argv, QStringLiteral("settings"), 400, [](const MainWindow& w) {
        w.window()->resize(1000, 800);
        w.window()->show();
        w.set_startup_state_loaded(true);
        // Signed in and with the wizard closed, so that neither the landing nor the wizard stands
        // in front of the settings.
        w.set_signed_in(true);
        w.set_first_run_wizard_open(false);
        w.set_speak_input_devices({QStringLiteral("默认"), QStringLiteral("Built-in Microphone")});
        // Index 1 is the named device; index 0 is the default entry.
        w.set_speak_input_index(1);
        w.set_voice_output_devices({QStringLiteral("默认"), QStringLiteral("External Headphones")});
        w.set_voice_output_index(1);
        w.set_listen_source_label(QStringLiteral("VokariMeetingBus"));
        w.set_app_version(QStringLiteral("0.1.0 (42)"));
        w.set_settings_path_text(QStringLiteral("/home/user/.config/Vokari/settings.toml"));
        w.set_virtual_driver_status_text(QStringLiteral("已就绪"));
        w.set_virtual_driver_ready(true);
        w.set_hifi_cable_status_text(QStringLiteral("已就绪"));
        w.set_hifi_cable_detail_text(QStringLiteral("已安装 · 端点就绪"));
        w.set_settings_visible(true);

        // After the name and the page come the Windows layout, the missing cables, the Hi-Fi Cable
        // ready and the scroll position. The notice is last and may be left out, which means no
        // notice.
        const std::vector<Page> pages = {
            {QStringLiteral("0-service"), SettingsPage::ServicePage, false, false, false, 0},
            {QStringLiteral("1-audio"), SettingsPage::AudioDevicesPage, false, false, false, 0},
            {QStringLiteral("1-audio-bottom"), SettingsPage::AudioDevicesPage, false, false, false, 2000},
            {QStringLiteral("1-audio-missing"), SettingsPage::AudioDevicesPage, false, true, false, 300},
            {QStringLiteral("1-audio-windows"), SettingsPage::AudioDevicesPage, true, false, true, 0},
            {QStringLiteral("1-audio-windows-cables"), SettingsPage::AudioDevicesPage, true, false, true, 330},
            {QStringLiteral("1-audio-windows-bottom"), SettingsPage::AudioDevicesPage, true, false, true, 2000},
            {QStringLiteral("1-audio-system-capture"), SettingsPage::AudioDevicesPage, true, false, true, 200,
             vokari::ui::CaptureNotice::SystemCaptureNotice},
            {QStringLiteral("1-audio-process-capture"), SettingsPage::AudioDevicesPage, true, false, true, 200,
             vokari::ui::CaptureNotice::ProcessCaptureNotice},
            {QStringLiteral("1-audio-meeting-notes"), SettingsPage::AudioDevicesPage, false, false, false, 560},
            {QStringLiteral("2-general"), SettingsPage::GeneralPage, false, false, false, 0},
            {QStringLiteral("2-general-windows"), SettingsPage::GeneralPage, true, false, false, 0},
            {QStringLiteral("5-contact"), SettingsPage::ContactPage, false, false, false, 0},
            {QStringLiteral("5-contact-bottom"), SettingsPage::ContactPage, false, false, false, 2000},
        };
        std::vector<gallery::Scene> scenes;
        for (const Page& p : pages) {
            // The page is copied into the closure, because the table is gone by the time the scene
            // runs.
            scenes.push_back({p.name, [&w, p] {
                                  // Each flag is written even when false, since an earlier scene
                                  // may have left it true.
                                  w.set_windows_platform(p.windows);
                                  w.set_virtual_cable_missing(p.missing);
                                  w.set_virtual_driver_missing(p.missing);
                                  w.set_hifi_cable_ready(p.hifi_ready);
                                  // The source row names the source whose notice shows.
                                  using vokari::ui::CaptureNotice;
                                  // The result is a position in the source list set below: 1 is
                                  // the system audio, 2 is Zoom, and with no notice 0 is the
                                  // meeting bus. Reordering that list would put the notice beside
                                  // the wrong source.
                                  const int source = p.notice == CaptureNotice::SystemCaptureNotice    ? 1
                                                     : p.notice == CaptureNotice::ProcessCaptureNotice ? 2
                                                                                                       : 0;
                                  // In the interface language, as the program labels them.
                                  const bool english = w.state_holder("english_ui")->property("english_ui").toBool();
                                  // The label follows the language read while the scene runs, not
                                  // while the list of scenes is built, so one closure serves both
                                  // languages.
                                  w.set_listen_sources({QStringLiteral("VokariMeetingBus"),
                                                        english ? QStringLiteral("System audio (all apps)")
                                                                : QStringLiteral("系统声音（所有应用）"),
                                                        QStringLiteral("Zoom (4120)")});
                                  // Follows the new list, because the index only has meaning
                                  // against it.
                                  w.set_listen_source_index(source);
                                  w.set_listen_capture_notice(p.notice);
                                  w.set_settings_page(p.page);
                                  // Gives the page time to appear and get its height; the scroll
                                  // range is computed from it right after.
                                  gallery::settle(50);
                                  // Scrolls the hosted page's viewport to show its lower blocks.
                                  if (auto* viewport = w.window()->findChild<QObject*>(QStringLiteral("settings_page_viewport"))) {
                                      // The furthest scroll position. With content 1500 high in a
                                      // viewport of 700 it is 800.
                                      const double most = viewport->property("contentHeight").toDouble() -
                                                          viewport->property("height").toDouble();
                                      // Limits the wish to the range from 0 to the end: with an
                                      // end of 800, a wish of 2000 gives 800 and 330 stays 330.
                                      // For a page shorter than its viewport the end is negative,
                                      // and the outer max turns it into 0.
                                      viewport->setProperty("contentY", std::max(0.0, std::min(p.scroll, most)));
                                  }
                              }});
        }
        // A VB-CABLE with one of its devices missing offers the install; the fixed meeting-bus
        // route in place of the listen source; the voice notice of a failed save.
        scenes.push_back({QStringLiteral("1-audio-windows-incomplete"), [&w] {
                              w.set_windows_platform(true);
                              // The cable counts as missing while the driver does not, and the
                              // incomplete flag below says why. The page table sets the first two
                              // always to the same value, so this mix needs a scene of its own.
                              w.set_virtual_cable_missing(true);
                              w.set_virtual_driver_missing(false);
                              w.write_for_test("virtual_driver_incomplete", true);
                              w.set_virtual_driver_status_text(QStringLiteral("待就绪"));
                              w.set_virtual_driver_ready(false);
                              w.set_settings_page(SettingsPage::AudioDevicesPage);
                              gallery::settle(50);
                              if (auto* viewport = w.window()->findChild<QObject*>(QStringLiteral("settings_page_viewport")))
                                  viewport->setProperty("contentY", 330.0);
                          }});
        scenes.push_back({QStringLiteral("1-audio-fixed-route"), [&w] {
                              // The lines down to the ready driver undo what the incomplete scene
                              // left; only then does this scene set its own state.
                              w.set_windows_platform(false);
                              w.set_virtual_cable_missing(false);
                              w.write_for_test("virtual_driver_incomplete", false);
                              w.set_virtual_driver_status_text(QStringLiteral("已就绪"));
                              w.set_virtual_driver_ready(true);
                              w.write_for_test("meeting_bus_route_fixed", true);
                              // This error is left standing on purpose for the next scene, which
                              // shows it.
                              w.write_for_test("voice_settings_error", QStringLiteral("音色设置保存失败，请重试"));
                              w.set_settings_page(SettingsPage::AudioDevicesPage);
                              gallery::settle(50);
                              if (auto* viewport = w.window()->findChild<QObject*>(QStringLiteral("settings_page_viewport")))
                                  viewport->setProperty("contentY", 0.0);
                          }});
        scenes.push_back({QStringLiteral("1-audio-voice-notice"), [&w] {
                              // Only the fixed route is taken back. The voice error comes from the
                              // scene before, so this one has to stay directly after it.
                              w.write_for_test("meeting_bus_route_fixed", false);
                              w.set_settings_page(SettingsPage::AudioDevicesPage);
                              gallery::settle(50);
                              if (auto* viewport = w.window()->findChild<QObject*>(QStringLiteral("settings_page_viewport")))
                                  viewport->setProperty("contentY", std::max(0.0, viewport->property("contentHeight").toDouble() -
                                                                                      viewport->property("height").toDouble()));
                          }});
        // The contact page while the code loads, after a failure (with the browser note), and loaded.
        const auto contact = [&w](bool loading, bool failed, bool loaded) {
            w.set_windows_platform(false);
            // Passes through the general page, so the contact page is entered anew even when the
            // scene before left it open. The account and service scenes take the same detour.
            w.set_settings_page(SettingsPage::GeneralPage);
            gallery::settle(20);
            w.set_settings_page(SettingsPage::ContactPage);
            w.set_community_invite_link(QStringLiteral("https://discord.gg/vokari"));
            // One flag drives both failures: the invite link here and the code below.
            w.set_community_link_failed(failed);
            w.set_support_qr_loading(loading);
            w.set_support_qr_failed(failed);
            // Without a loaded code the image is emptied, so a code from an earlier picture does
            // not show through.
            w.set_support_qr_image(loaded ? pattern_png() : QString());
            w.set_support_qr_loaded(loaded);
            // Lets the page take up the new state before the picture.
            gallery::settle(80);
        };
        // The account page: `usage` the API usage view, `records` how many usage records.
        struct Account {
            QString name;
            // Managed chooses the access mode and, reversed, the low balance: the account with its
            // own keys is the one shown as short of money.
            bool signed_in, managed, usage;
            // With 3 records each of the three kinds of status appears; 0 gives the empty view.
            int records;
            // Brings up the recharge link and the notice together, and in the usage view also the
            // link to the usage page.
            bool link_failed;
            double scroll;
        };
        const std::vector<Account> accounts = {
            {QStringLiteral("3-account-signed-in"), true, true, false, 0, false, 0},
            {QStringLiteral("3-account-own-keys-bottom"), true, false, false, 0, true, 2000},
            {QStringLiteral("4-usage-empty"), true, true, true, 0, false, 0},
            {QStringLiteral("4-usage-records"), true, true, true, 3, false, 0},
            {QStringLiteral("4-usage-records-bottom"), true, true, true, 3, true, 2000},
        };
        for (const Account& a : accounts) {
            // The account is copied for the same reason as the page above: the closure outlives
            // the table.
            scenes.push_back({a.name, [&w, a] {
                                  w.set_windows_platform(false);
                                  w.set_settings_page(SettingsPage::GeneralPage);
                                  gallery::settle(20);
                                  w.set_signed_in(a.signed_in);
                                  w.set_access_mode(a.managed ? vokari::ui::AccessMode::Managed : vokari::ui::AccessMode::PersonalKey);
                                  w.set_account_name(QStringLiteral("Ada Lovelace"));
                                  w.set_account_detail_text(QStringLiteral("ada@example.com · Google"));
                                  w.set_account_id(QStringLiteral("usr_01HZX4K9Q2M7P3R8"));
                                  w.set_google_bound(true);
                                  w.set_phone_bound(false);
                                  w.set_available_balance_text(QStringLiteral("可用余额 ¥12.50"));
                                  w.set_balance_breakdown_text(QStringLiteral("余额 ¥12.50 · 已预留 ¥0.00 · 待冲抵 ¥0.00"));
                                  // True just for the account that uses its own keys.
                                  w.set_balance_insufficient(!a.managed);
                                  // Longer than the field: it shows from its start, elided at its end.
                                  w.set_recharge_link(a.link_failed
                                                          ? QStringLiteral("https://127.0.0.1:41234/account/recharge?intent=rci_abcdefghijklmnop")
                                                          : QString());
                                  // Needs both the failure and the usage view, so the account page
                                  // with a failed link gets only the recharge link.
                                  w.set_usage_page_link(a.link_failed && a.usage ? QStringLiteral("https://vokari.example/account/usage")
                                                                                 : QString());
                                  w.set_account_notice(a.link_failed ? QStringLiteral("无法打开系统浏览器；可复制链接或重试打开") : QString());
                                  // Built in the interface language, as the program builds them: the
                                  // second with no total, the third with a partial confirmation.
                                  const bool english = w.state_holder("english_ui")->property("english_ui").toBool();
                                  // Chooses between the two texts by the language current when the
                                  // scene runs. It holds a copy of that flag, so all rows of one
                                  // picture agree.
                                  const auto pick = [english](const char* zh, const char* en) {
                                      return QString::fromUtf8(english ? en : zh);
                                  };
                                  std::vector<vokari::ui::UsageRow> rows;
                                  for (int i = 0; i < a.records; ++i) {
                                      // The second of at least three records lacks its total. With
                                      // two records it would be an ordinary one.
                                      const bool missing = i == 1 && a.records > 2;
                                      const bool partial = i == 2;
                                      // Partial is tested first, then missing; with three records
                                      // the rows read confirmed, not returned and partial, in that
                                      // order.
                                      const QString status = partial ? pick("部分用量，未取得完整确认", "Partial usage; final confirmation unavailable")
                                                             : missing ? pick("服务商未返回 Token 用量", "Provider did not return token usage")
                                                                       : pick("服务商已确认", "Provider confirmed");
                                      // The row number becomes the last digit: 3.20, 3.21 and 3.22
                                      // minutes.
                                      const QString minutes = QStringLiteral("3.2%1 %2").arg(i).arg(pick("分钟", "minutes"));
                                      // The fields go in by position. The totals grow by 517 a
                                      // row, 1834 for the first and 2868 for the third, while the
                                      // second shows a text instead and leaves out the breakdown.
                                      // The breakdown adds up to the first total: 1200 in and 634
                                      // out, made of 1100 and 100, and of 600 and 34. The days run
                                      // 18, 17, 16, so the newest stands on top, and the odd row
                                      // is a Listen record between two Speak ones.
                                      rows.push_back({QStringLiteral("record-%1").arg(i),
                                                      missing ? pick("未返回 Token", "Not reported Token")
                                                              : QStringLiteral("%1 Token").arg(1834 + i * 517),
                                                      QStringLiteral("qwen3-livetranslate-flash · %1 · %2").arg(minutes, status) +
                                                          (missing ? QString()
                                                                   : pick("\n输入: 1200 · 输出: 634\n输入音频: 1100 / 文本: 100 · 输出音频: 600 / 文本: 34",
                                                                          "\nInput: 1200 · Output: 634\nInput audio: 1100 / text: 100 · Output audio: 600 / text: 34")),
                                                      QStringLiteral("2026-12-1%1 09:30:00 · %2").arg(8 - i).arg(i % 2 ? pick("我听", "Listen") : pick("我说", "Speak")),
                                                      // A model the program has no short name for is named by itself.
                                                      QStringLiteral("%1 · %2 · %3")
                                                          .arg(partial ? QStringLiteral("gpt-realtime-translate") : pick("千问", "Qwen"), minutes, status)});
                                  }
                                  // Called for every account, also with an empty list, which is
                                  // what the usage-empty picture needs.
                                  w.history_controller().show_usage(rows);
                                  w.set_settings_page(a.usage ? SettingsPage::ApiUsagePage : SettingsPage::AccountPage);
                                  w.set_settings_visible(true);
                                  // The records change the height of the page, so the scroll range
                                  // is read only after this wait.
                                  gallery::settle(80);
                                  if (auto* viewport = w.window()->findChild<QObject*>(QStringLiteral("settings_page_viewport"))) {
                                      const double most = viewport->property("contentHeight").toDouble() -
                                                          viewport->property("height").toDouble();
                                      viewport->setProperty("contentY", std::max(0.0, std::min(a.scroll, most)));
                                  }
                              }});
        }
        // The helper is captured by copy, because it is a local of the builder; the copy still
        // refers to the same window. The service scenes below do the same with theirs.
        scenes.push_back({QStringLiteral("5-contact-loading"), [contact] { contact(true, false, false); }});
        scenes.push_back({QStringLiteral("5-contact-failed"), [contact] { contact(false, true, false); }});
        scenes.push_back({QStringLiteral("5-contact-loaded"), [contact] { contact(false, false, true); }});
        // The service page: Doubao with its catalogue, its language list open, Qwen with its four
        // route languages and workspace, and a running session with a voice error.
        const auto service = [&w](ServiceProvider provider, bool qwen_routes, bool session, int open_field, double scroll,
                                  bool windows = false) {
            // Sets the whole state of the service page on every call, so these scenes do not
            // depend on one another's order.
            w.set_windows_platform(windows);
            w.set_settings_page(SettingsPage::GeneralPage);
            gallery::settle(20);
            w.set_service_provider(provider);
            w.set_provider_flags({false, false, false, true});
            w.set_key_status(vokari::ui::KeyStatus::KeyPresent);
            w.set_doubao_voice_options({QStringLiteral("温柔女声"), QStringLiteral("沉稳男声"), QStringLiteral("活力女声")});
            // Position 1 is the second voice of the list just set.
            w.set_doubao_voice_index(1);
            w.set_qwen_voice_options({QStringLiteral("Tina"), QStringLiteral("Cindy"), QStringLiteral("Ethan")});
            // Lies outside the list, so none of the three voices is chosen.
            w.set_qwen_voice_index(-1);
            w.set_language_picker_rows(gallery_catalogue());
            // Rows 0 and 1 of the catalogue, Chinese into English.
            w.set_source_language_row(0);
            w.set_target_language_row(1);
            // The catalogue and the four route languages exclude each other, so both switches come
            // from the same flag, here reversed.
            w.set_language_catalogue_mode(!qwen_routes);
            w.set_slot_input_language_rows({QStringLiteral("中文"), QStringLiteral("English"), QStringLiteral("日本語")});
            w.set_slot_output_language_rows({QStringLiteral("中文"), QStringLiteral("English")});
            // Both lists begin with Chinese and English, so the four positions read Chinese,
            // English, English, Chinese: a route in each direction.
            w.set_slot_language_indexes({0, 1, 1, 0});
            w.set_slot_languages_active(qwen_routes);
            w.set_workspace_id_text(qwen_routes ? QStringLiteral("llm-workspace") : QString());
            w.set_session_active(session);
            // The error belongs to a running session. In the other scenes it is cleared, which
            // also removes one left by an earlier call.
            w.set_voice_settings_error(session ? QStringLiteral("翻译中不能更改音色，请先停止翻译") : QString());
            w.set_settings_page(SettingsPage::ServicePage);
            gallery::settle(50);
            // A negative number leaves the language lists closed; 0 and 1 are the fields the
            // scenes open.
            if (open_field >= 0) {
                if (auto* page = w.window()->findChild<QObject*>(QStringLiteral("ServiceSettingsPage")))
                    page->setProperty("open_language_field", open_field);
                // The open list may change the height of the content, so it gets its time before
                // the scroll range is read.
                gallery::settle(30);
            }
            if (auto* viewport = w.window()->findChild<QObject*>(QStringLiteral("settings_page_viewport"))) {
                // The same limit as on the other pages: never above 0, never past the end, and 0
                // for content that fits.
                const double most = viewport->property("contentHeight").toDouble() - viewport->property("height").toDouble();
                viewport->setProperty("contentY", std::max(0.0, std::min(scroll, most)));
            }
            // Lets the scrolled position be drawn before the picture is taken.
            gallery::settle(30);
        };
        // After the provider come the route languages, the running session, the open field and the
        // scroll position.
        scenes.push_back({QStringLiteral("0-service-doubao"), [service] { service(ServiceProvider::Doubao, false, false, -1, 0); }});
        scenes.push_back({QStringLiteral("0-service-doubao-bottom"), [service] { service(ServiceProvider::Doubao, false, false, -1, 2000); }});
        scenes.push_back({QStringLiteral("0-service-language-open"), [service] { service(ServiceProvider::Doubao, false, false, 0, 0); }});
        scenes.push_back({QStringLiteral("0-service-qwen"), [service] { service(ServiceProvider::Qwen, true, false, -1, 0); }});
        scenes.push_back({QStringLiteral("0-service-qwen-bottom"), [service] { service(ServiceProvider::Qwen, true, false, -1, 2000); }});
        // The one service scene in the Windows layout; it also opens field 1 and scrolls down
        // towards it.
        scenes.push_back({QStringLiteral("0-service-windows"), [service] { service(ServiceProvider::Doubao, false, false, 1, 300, true); }});
        scenes.push_back({QStringLiteral("0-service-session"), [service] { service(ServiceProvider::Qwen, true, true, -1, 400); }});
        // The voice library opened from the service page stands over the settings window (last: it stays open).
        scenes.push_back({QStringLiteral("0-service-voice-library"), [service, &w] {
                              // The service page is prepared first and the library opened
                              // afterwards, so the library lies over a finished page.
                              service(ServiceProvider::Qwen, true, false, -1, 0);
                              w.set_voice_library_open(true);
                          }});
        // The order of this list is the order the scenes rely on: some use the state left by the
        // one before, and the voice library is never closed again.
        return scenes;
    }, given);
}
