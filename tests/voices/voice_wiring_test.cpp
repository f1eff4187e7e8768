// Start-up's voice wiring on a real window: the labels of the selected saved voices are shown,
// and follow the interface language; the pages' timer runs only while a page is shown.
#include <gtest/gtest.h>

#include "voices/window/voice_wiring.hpp"

#include <QCoreApplication>
#include <QQuickWindow>

namespace vokari::wiring {
namespace wiring_cases {

// Voice rows are read the way the card would show them: the selected index picks an entry from the
// service's option list, both held as window properties. The test wires a window to settings with
// one saved Qwen voice and a Doubao selection that matches no saved voice, then changes language
// and page flags. Updates that arrive through the event loop are awaited by a helper that pumps
// events itself.
int index_of(const ui::MainWindow& w, const char* property) {
    return w.state_holder(property)->property(property).toInt();
}

// The row of a service's voice list that its voice card shows.
std::string chosen_row(const ui::MainWindow& w, const std::string& service) {
    // The service name forms both property names: "qwen" reads qwen_voice_options and
    // qwen_voice_index.
    const std::string options = service + "_voice_options";
    const auto rows = w.state_holder(options.c_str())->property(options.c_str()).toStringList();
    // An index outside the list gives an empty string, so a bad selection fails the comparison and
    // does not crash.
    return rows.value(index_of(w, (service + "_voice_index").c_str())).toStdString();
}

bool wait_for(const std::function<bool()>& done) {
    // A steady clock keeps the limit unaffected by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < deadline) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The condition is evaluated once more after the loop, so it must be repeatable without side
    // effects.
    return done();
}

TEST(VoiceWiring, StartUpShowsTheSelectedSavedVoices) {
    auto created = ui::MainWindow::create();
    ASSERT_TRUE(created) << created.error().message;
    auto window = std::move(created).value();
    window.set_english_ui(false);
    Settings s;
    s.qwen_clones = {SavedQwenVoice{"Team voice", QwenClonedVoice{"vc-team", "qwen3.8-livetranslate-flash-realtime",
                                                                  QwenVoiceScope{}, std::nullopt}}};
    s.selected_qwen_clone = "vc-team";
    s.selected_doubao_clone = "S_deleted";
    auto keys = std::make_shared<engine::Shared<providers::ProviderKeys>>();
    // Labels are checked right after this call with no events pumped, so they must be in place
    // when it returns.
    auto wiring = wire_voices(window, {make_shared_settings(s), keys, nullptr});
    EXPECT_EQ(chosen_row(window, "qwen"), "我的预先音色 · Team voice");
    EXPECT_EQ(chosen_row(window, "doubao"), "实时克隆输入声音") << "a saved voice that is gone is not offered";

    window.set_english_ui(true);
    EXPECT_TRUE(wait_for([&] { return chosen_row(window, "qwen") == "My saved voice · Team voice"; }))
        << chosen_row(window, "qwen");
    // Checked without a wait: the Doubao row must have changed by the time the Qwen row has.
    EXPECT_EQ(chosen_row(window, "doubao"), "Clone input voice in real time");
    EXPECT_FALSE(wiring->following_pages()) << "nothing is shown and no job runs";

    // Each flag is lowered and the stop awaited before the next is raised, so each start is due to
    // that page alone.
    for (const char* page : {"voice_library_open", "voice_training_open", "reference_reading_active"}) {
        ASSERT_TRUE(window.write_for_test(page, true)) << page;
        EXPECT_TRUE(wait_for([&] { return wiring->following_pages(); })) << page;
        ASSERT_TRUE(window.write_for_test(page, false)) << page;
        EXPECT_TRUE(wait_for([&] { return !wiring->following_pages(); })) << page;
    }
}

}  // namespace wiring_cases
}  // namespace vokari::wiring
