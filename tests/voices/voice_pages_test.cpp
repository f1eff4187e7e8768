// The voice pages on the real window with the voice handlers: the library lists the saved
// voices, follows a refresh, and keeps its zone Tab order; the creation and training pages open.
// With VOKARI_VOICE_SHOTS=<folder> each page is also saved in both themes and languages.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>

#include "controller/handlers/voice_handlers.hpp"
#include "controller/voice_wiring.hpp"
#include "vokari/ui/theme.hpp"

namespace vokari::controller {
namespace page_cases {

bool wait_for(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < deadline) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Searches the visual tree: the layers' items hang there.
QQuickItem* find_in(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = find_in(child, name)) return found;
    return nullptr;
}

QQuickItem* find(const ui::MainWindow& w, const char* name) { return find_in(w.window()->contentItem(), QString::fromLatin1(name)); }

Settings two_qwen_voices() {
    Settings s;
    for (const char* id : {"vc-one", "vc-two"}) {
        s.qwen_clones.push_back(SavedQwenVoice{std::string("Voice ") + id,
                                               QwenClonedVoice{id, "qwen3.8-livetranslate-flash-realtime", QwenVoiceScope{}, std::nullopt}});
    }
    return s;
}

struct VoicePages : ::testing::Test {
    void SetUp() override {
        auto created = ui::MainWindow::create();
        ASSERT_TRUE(created) << created.error().message;
        window.emplace(std::move(created).value());
        window->window()->resize(1000, 700);
        window->window()->show();
        settings = make_shared_settings(two_qwen_voices());
        wiring = wire_voices(*window, {settings, std::make_shared<engine::Shared<providers::ProviderKeys>>(), nullptr});
        handlers::register_voice_handlers(*window, wiring.get());
    }
    std::optional<ui::MainWindow> window;
    SharedSettings settings;
    std::unique_ptr<VoiceWiring> wiring;
};

void shots(const ui::MainWindow& w, const QString& name) {
    const QString folder = qEnvironmentVariable("VOKARI_VOICE_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    for (bool dark : {false, true}) {
        for (bool english : {false, true}) {
            w.global_theme().set_dark_mode(dark);
            w.set_english_ui(english);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            wait_for([] { return true; });
            w.window()->grabWindow().save(QStringLiteral("%1/voices-%2-%3-%4.png")
                                              .arg(folder, name, dark ? "dark" : "light", english ? "en" : "zh"));
        }
    }
    w.set_english_ui(false);
}

TEST_F(VoicePages, LibraryListsTheSavedVoicesAndFollowsARefresh) {
    window->invoke_open_voice_library(false);
    ASSERT_TRUE(window->get_voice_library_open());
    ASSERT_TRUE(wait_for([&] { return find(*window, "VoiceLibraryPage") != nullptr; }));
    ASSERT_TRUE(wait_for([&] { return find(*window, "voice_row_1") != nullptr; }));
    EXPECT_EQ(find(*window, "voice_row_2"), nullptr);
    EXPECT_FALSE(find(*window, "empty_state")->isVisible());
    shots(*window, "library");

    // A voice saved meanwhile (a finished creation, the settings of another page) shows on refresh.
    settings->lock()->qwen_clones.push_back(SavedQwenVoice{
        "Voice three", QwenClonedVoice{"vc-three", "qwen3.8-livetranslate-flash-realtime", QwenVoiceScope{}, std::nullopt}});
    window->invoke_refresh_voice_library();
    EXPECT_TRUE(wait_for([&] { return find(*window, "voice_row_2") != nullptr; }));

    // The backdrop closes the library; the close callback too.
    window->invoke_open_voice_library(true);
    EXPECT_FALSE(window->get_voice_library_open());
}

TEST_F(VoicePages, LibraryTabOrderRunsByZones) {
    window->invoke_open_voice_library(false);
    ASSERT_TRUE(wait_for([&] { return find(*window, "voice_row_1") != nullptr; }));
    QQuickItem* page = find(*window, "VoiceLibraryPage");
    ASSERT_NE(page, nullptr);
    auto zone = [&] { return page->property("focus_zone").toInt(); };
    auto tab = [&](bool shift) { QMetaObject::invokeMethod(page, "handle_tab", Q_ARG(QVariant, shift)); };
    EXPECT_EQ(zone(), 0) << "the page opens on the close button";
    // Qwen: close (0) -> rows (3) -> reference button (5) -> close (0), and back.
    struct Step {
        bool shift;
        int zone;
        int row;
    };
    const Step steps[] = {{false, 3, 0}, {false, 3, 1}, {false, 5, -1}, {false, 0, -1},
                          {true, 5, -1}, {true, 3, 1},  {true, 3, 0},   {true, 0, -1}};
    for (const auto& s : steps) {
        tab(s.shift);
        ASSERT_TRUE(wait_for([&] { return zone() == s.zone; })) << "wanted zone " << s.zone << ", have " << zone();
        if (s.row >= 0) {
            EXPECT_EQ(page->property("selected_row").toInt(), s.row);
            EXPECT_TRUE(wait_for([&] { return find(*window, s.row ? "voice_row_1" : "voice_row_0")->hasActiveFocus(); }));
        }
    }
}

TEST_F(VoicePages, CreationAndTrainingPagesOpenFromTheLibrary) {
    window->invoke_open_voice_library(false);
    ASSERT_TRUE(wait_for([&] { return find(*window, "reference_button") != nullptr; }));
    QMetaObject::invokeMethod(find(*window, "reference_button"), "activate");
    ASSERT_TRUE(wait_for([&] { return find(*window, "VoiceCreationPage") != nullptr; }));
    EXPECT_TRUE(wait_for([&] { return !find(*window, "reading_script")->property("text").toString().isEmpty(); }))
        << "opening the page starts a reading";
    shots(*window, "creation");

    window->set_reference_clip_held(true);
    window->invoke_create_voice();
    ASSERT_TRUE(wait_for([&] { return find(*window, "VoiceTrainingPage") != nullptr; }));
    shots(*window, "training");
}

}  // namespace page_cases
}  // namespace vokari::controller
