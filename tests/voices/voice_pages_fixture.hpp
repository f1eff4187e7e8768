#pragma once
// The real window with the voice wiring and handlers, the cloning services on their TLS fakes
// and the settings saved into memory. With VOKARI_VOICE_SHOTS=<folder> shots() saves the window
// in both themes and languages.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include <unistd.h>

#include "voices/window/voice_handlers.hpp"
#include "settings_window/settings_controls.hpp"
#include "voices/window/voice_picker.hpp"
#include "voices/window/voice_wiring.hpp"
#include "vokari/peers/voice_clone_peer.hpp"
#include "vokari/providers/provider_hosts.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/theme.hpp"
#include "vokari/ui/voices_controller.hpp"

// Qt last: its "emit" keyword would break the engine's headers.
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace vokari::wiring::page_cases {

inline bool wait_for(const std::function<bool()>& done, int seconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Searches the visual tree: the layers' items hang there.
inline QQuickItem* find_in(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = find_in(child, name)) return found;
    return nullptr;
}

inline QQuickItem* find(const ui::MainWindow& w, const char* name) {
    return find_in(w.window()->contentItem(), QString::fromLatin1(name));
}

inline QString text_of(const ui::MainWindow& w, const char* name) {
    QQuickItem* item = find(w, name);
    return item ? item->property("text").toString() : QString();
}

// A window state the application writes (no getter on the facade).
inline QVariant state(const ui::MainWindow& w, const char* name) { return w.state_holder(name)->property(name); }

inline SavedQwenVoice qwen_voice(const char* id) {
    return SavedQwenVoice{std::string("Voice ") + id,
                          QwenClonedVoice{id, "qwen3.8-livetranslate-flash-realtime", QwenVoiceScope{}, std::nullopt}};
}

// A 440 Hz tone as a 16-bit mono PCM WAV file.
inline std::filesystem::path tone_file(const char* tag, std::uint32_t rate, double seconds) {
    const auto count = static_cast<std::uint32_t>(rate * seconds);
    std::vector<std::uint8_t> bytes;
    auto put = [&bytes](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto tag4 = [&bytes](const char* s) { bytes.insert(bytes.end(), s, s + 4); };
    tag4("RIFF");
    put(36 + count * 2, 4);
    tag4("WAVE");
    tag4("fmt ");
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    tag4("data");
    put(count * 2, 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        const double v = 9000 * std::sin(2 * 3.14159265358979 * 440 * static_cast<double>(i) / rate);
        put(static_cast<std::uint16_t>(static_cast<std::int16_t>(v)), 2);
    }
    const auto path = std::filesystem::temp_directory_path() /
                      ("vokari-voice-" + std::string(tag) + "-" + std::to_string(::getpid()) + ".wav");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

struct VoicePagesFixture : ::testing::Test {
    // `held`: each save waits in `held_saves` until the test gives its outcome, as the program's
    // writer posts it to the UI thread once the write ended.
    void make(Settings initial, std::function<std::optional<MicChoice>()> microphone = nullptr, bool held = false) {
        auto created = ui::MainWindow::create();
        ASSERT_TRUE(created) << created.error().message;
        window.emplace(std::move(created).value());
        window->window()->resize(1000, 700);
        window->window()->show();
        settings = make_shared_settings(std::move(initial));
        VoiceWiringDeps deps{settings, keys, std::move(microphone), nullptr, {}};
        deps.save = [this](const Settings& s) -> Result<void> {
            saved = s;
            return {};
        };
        if (held) {
            deps.save = [this](const Settings& s, settings::SettingsSave::Then then) {
                held_saves.emplace_back(s, std::move(then));
            };
        }
        deps.transport.extra_roots_pem = {peers::VoiceClonePeer::ca_pem()};
        deps.transport.resolve = [this](std::string_view host) -> std::optional<std::string> {
            return host == providers::hosts::doubao() ? doubao.authority() : qwen.authority();
        };
        refresh_voice_picker(*window, *settings->lock());
        wiring = wire_voices(*window, std::move(deps));
        actions::register_voice_handlers(*window, wiring.get());
    }
    void set_keys(const char* doubao_key, const char* dashscope_key) {
        providers::ProviderKeys k;
        if (doubao_key) k.doubao_api_key = doubao_key;
        if (dashscope_key) k.dashscope_api_key = dashscope_key;
        keys->set(k);
    }
    // A fresh window with a Qwen key, its voice library open and the creation page opened from it.
    void open_qwen_creation_page() {
        make(Settings{});
        set_keys(nullptr, "sk-qwen");
        emit window->devices_controller().voice_library_requested(true);
        if (!wait_for([&] { return find(*window, "reference_button") != nullptr; })) return;
        QMetaObject::invokeMethod(find(*window, "reference_button"), "activate");
        (void)wait_for([&] { return find(*window, "VoiceCreationPage") != nullptr; });
    }
    // One training from the library's creation page through the training page, into a prepaid
    // Doubao slot: a tone file taken as the reference, the form filled, the training started and
    // waited for.
    void train_doubao_slot(const char* name, const char* slot) {
        // The creation page stays open under the training page: the next take is made on it.
        if (!find(*window, "VoiceCreationPage")) QMetaObject::invokeMethod(find(*window, "reference_button"), "activate");
        ASSERT_TRUE(wait_for([&] { return find(*window, "VoiceCreationPage") && !text_of(*window, "reading_script").isEmpty(); }));
        const auto take = tone_file(slot, 24000, 5);
        window->voices_controller().import_reference_audio(QString::fromStdString(take.string()));
        ASSERT_TRUE(wait_for([&] { return state(*window, "reference_clip_held").toBool() &&
                                          text_of(*window, "clip_summary").startsWith(QString::fromStdString(take.filename().string())); }));
        QMetaObject::invokeMethod(find(*window, "continue_button"), "activate");
        ASSERT_TRUE(wait_for([&] { QQuickItem* b = find(*window, "retrain_button"); return b && b->isVisible(); }));
        window->settle_reactions();
        window->set_voice_form_display_name(QString::fromUtf8(name));
        window->set_voice_query_postpaid(false);
        // As typed: each edit of the voice id shows what is known of the slot it names.
        QMetaObject::invokeMethod(find(*window, "voice_id_field"), "edited", Q_ARG(QString, QString::fromUtf8(slot)));
        ASSERT_EQ(window->get_voice_form_voice_name(), QString::fromUtf8(slot));
        EXPECT_TRUE(wait_for([&] { return !find(*window, "training_state")->isVisible(); })) << slot;
        ASSERT_TRUE(wait_for([&] { return find(*window, "train_button")->isEnabled(); }));
        QMetaObject::invokeMethod(find(*window, "train_button"), "activate");
        ASSERT_TRUE(wait_for([&] { return state(*window, "voice_creation_busy").toBool(); }) ||
                    state(*window, "voice_creation_code").toInt() != 0);
        ASSERT_TRUE(wait_for([&] { return !state(*window, "voice_creation_busy").toBool(); }, 60));
    }
    void shots(const QString& name) const {
        const QString folder = qEnvironmentVariable("VOKARI_VOICE_SHOTS");
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        for (bool dark : {false, true}) {
            for (bool english : {false, true}) {
                window->global_theme().set_dark_mode(dark);
                window->set_english_ui(english);
                // Colour fades run their course before the shot (shots only, never a test's wait).
                const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
                while (std::chrono::steady_clock::now() < settle) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                window->window()->grabWindow().save(QStringLiteral("%1/voices-%2-%3-%4.png")
                                                        .arg(folder, name, dark ? "dark" : "light", english ? "en" : "zh"));
            }
        }
        window->global_theme().set_dark_mode(false);
        window->set_english_ui(false);
    }

    peers::QwenClonePeer qwen{"sk-qwen", {std::string(providers::hosts::qwen_beijing())}};
    peers::DoubaoClonePeer doubao{"dk-doubao", {std::string(providers::hosts::doubao())}};
    std::shared_ptr<engine::Shared<providers::ProviderKeys>> keys = std::make_shared<engine::Shared<providers::ProviderKeys>>();
    std::optional<ui::MainWindow> window;
    SharedSettings settings;
    std::optional<Settings> saved;
    std::vector<std::pair<Settings, settings::SettingsSave::Then>> held_saves;
    std::unique_ptr<VoiceWiring> wiring;
};

}  // namespace vokari::wiring::page_cases
