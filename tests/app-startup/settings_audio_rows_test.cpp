// The settings window's audio page on a real window, filled by the device timers from the test
// sound server's devices: each choice row shows the row of the window's list that the catalog
// chose, and picking another device through the page's picker moves the row with it.
#include "devices/window/device_timers.hpp"
#include "window_fixture.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickWindow>

#include <thread>

namespace {

using namespace vokari;
using namespace std::chrono_literals;

class SettingsAudioRows : public test::WindowSuite {
protected:
    static QStringList rows(const char* name) { return prop(name).toStringList(); }
    static QObject* item(const char* name) { return w().window()->findChild<QObject*>(QString::fromLatin1(name)); }
    static QString row_value(const char* name) {
        QObject* row = item(name);
        return row ? row->property("value").toString() : QStringLiteral("<no row %1>").arg(QLatin1String(name));
    }
};

// The device code's own sources against the test server; the audio host's process list is not
// what these rows show, so it is left empty.
wiring::CatalogSources server_devices() {
    auto s = wiring::CatalogSources::devices({}, 0);
    s.processes = [] { return Result<std::vector<devices::ListenSource>, Error>(std::vector{devices::ListenSource::system()}); };
    return s;
}

TEST_F(SettingsAudioRows, TheChoiceRowsShowTheServersDevicesTheCatalogChose) {
    if (!std::getenv("VOKARI_TEST_AUDIO")) GTEST_SKIP() << "needs the test sound server";
    auto catalog = wiring::AudioCatalog::spawn(server_devices());
    ASSERT_TRUE(catalog) << catalog.error().message;
    auto selection = std::make_shared<actions::AudioSelection>();
    wiring::DeviceTimers timers({w().as_weak(), make_shared_settings(Settings{}), selection, *catalog, nullptr, nullptr,
                                     {nullptr, nullptr}, nullptr, nullptr});
    w().set_speak_input_devices({});
    (*catalog)->request();
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (rows("speak_input_devices").isEmpty() && std::chrono::steady_clock::now() < deadline) {
        timers.take_in_catalog();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(5ms);
    }
    const QStringList microphones = rows("speak_input_devices");
    const QStringList outputs = rows("voice_output_devices");
    ASSERT_TRUE(microphones.contains(QStringLiteral("Test Microphone"))) << microphones.join(", ").toStdString();
    ASSERT_TRUE(outputs.join("|").contains(QStringLiteral("Headset B"))) << outputs.join(", ").toStdString();

    w().set_startup_state_loaded(true);
    w().set_signed_in(true);
    w().set_settings_page(ui::SettingsPage::AudioDevicesPage);
    w().set_settings_visible(true);
    QCoreApplication::processEvents();

    EXPECT_EQ(row_value("MicrophoneChoiceRow"), microphones.value(prop("speak_input_index").toInt()));
    EXPECT_EQ(row_value("MicrophoneChoiceRow"), QStringLiteral("Test Microphone")) << "the server's default source";
    EXPECT_EQ(row_value("SpeakerChoiceRow"), outputs.value(prop("voice_output_index").toInt()));
    EXPECT_EQ(row_value("ListenSourceRow"), rows("listen_sources").value(prop("listen_source_index").toInt()));

    // Another microphone picked in the window moves the row at once.
    const int other = microphones.indexOf(QStringLiteral("Test Microphone")) == 0 ? 1 : 0;
    w().set_speak_input_index(other);
    EXPECT_EQ(row_value("MicrophoneChoiceRow"), microphones.value(other));
    // An index past the list shows an empty box.
    w().set_speak_input_index(static_cast<int>(microphones.size()));
    EXPECT_EQ(row_value("MicrophoneChoiceRow"), QString());
    w().set_settings_visible(false);
}

}  // namespace
