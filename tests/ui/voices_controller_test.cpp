// The voice pages' controller without a window: the training form's preview stays the user's once
// typed, and the voice fields' texts follow the lists it shows. (Its requests, library list, Tab order and postpaid question are tested beside the other
// pickers' controllers.)
#include "vokari/ui/voices_controller.hpp"

#include "vokari/ui/shell_state.hpp"
#include "vokari/ui/voices_state.hpp"
#include "vokari/ui/window_states.hpp"

#include <gtest/gtest.h>

namespace vokari::ui {
namespace {

// The preview follows what the program shows until the user types one; a new form the program
// opens with its own sample makes the preview the program's again.
TEST(VoicesControllerTest, ThePreviewIsTheUsersOnceTypedUntilTheProgramShowsItsOwn) {
    VoicesController controller;
    VoiceTrainingShown training;
    training.open = true;
    training.preview_text = QStringLiteral("你好，欢迎使用");
    controller.show_training(training);
    EXPECT_FALSE(controller.preview_typed());

    controller.edit_preview_text(QStringLiteral("Hello from my own voice"));
    EXPECT_TRUE(controller.preview_typed());
    EXPECT_EQ(controller.typed_preview_text(), QStringLiteral("Hello from my own voice"));

    // The program keeps the user's words while a step runs and says so.
    training.busy = true;
    training.preview_text = QStringLiteral("Hello from my own voice");
    training.preview_typed = true;
    controller.show_training(training);
    EXPECT_TRUE(controller.preview_typed());

    training = VoiceTrainingShown{};
    training.open = true;
    training.english = true;
    training.preview_text = QStringLiteral("Hello, welcome");
    controller.show_training(training);
    EXPECT_FALSE(controller.preview_typed());
    EXPECT_EQ(controller.typed_preview_text(), QStringLiteral("Hello, welcome"));
}

// Each voice field reads the chosen row of its own list; a saved voice that is gone reads as the
// unavailable notice in the interface language, and an index past the list's end as nothing.
TEST(VoicesControllerTest, EachVoiceFieldReadsItsChosenRow) {
    const QString gone_zh = QStringLiteral("已保存的音色不可用，请重新选择");
    const QString gone_en = QStringLiteral("The saved voice is unavailable; choose another voice");
    const struct {
        const char* name;
        int qwen_index;
        int doubao_index;
        bool english;
        QString qwen_text;
        QString doubao_text;
    } cases[] = {
        {"both chosen", 1, 0, false, QStringLiteral("Serena"), QStringLiteral("沉稳男声")},
        {"the last rows", 2, 1, true, QStringLiteral("Ethan"), QStringLiteral("活力女声")},
        {"a saved Qwen voice gone", -1, 1, false, gone_zh, QStringLiteral("活力女声")},
        {"gone, in English", -1, -1, true, gone_en, gone_en},
        {"past the end", 3, 9, false, QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowStates states;
        states.link(nullptr);
        states.shell()->set_english_ui(c.english);
        VoiceListsShown lists;
        lists.qwen_labels = {QStringLiteral("Tina"), QStringLiteral("Serena"), QStringLiteral("Ethan")};
        lists.doubao_labels = {QStringLiteral("沉稳男声"), QStringLiteral("活力女声")};
        lists.qwen_index = c.qwen_index;
        lists.doubao_index = c.doubao_index;
        states.voices_controller()->show_voice_lists(lists);
        EXPECT_EQ(states.voices()->qwen_voice_text(), c.qwen_text);
        EXPECT_EQ(states.voices()->doubao_voice_text(), c.doubao_text);
    }
    // The notice follows a language switch; a new list moves the text with it.
    WindowStates states;
    states.link(nullptr);
    VoiceListsShown lists;
    lists.qwen_labels = {QStringLiteral("Tina")};
    lists.qwen_index = -1;
    states.voices_controller()->show_voice_lists(lists);
    EXPECT_EQ(states.voices()->qwen_voice_text(), gone_zh);
    states.shell()->set_english_ui(true);
    EXPECT_EQ(states.voices()->qwen_voice_text(), gone_en);
    lists.qwen_labels = {QStringLiteral("Tina"), QStringLiteral("Cindy")};
    lists.qwen_index = 1;
    states.voices_controller()->show_voice_lists(lists);
    EXPECT_EQ(states.voices()->qwen_voice_text(), QStringLiteral("Cindy"));
}

}  // namespace
}  // namespace vokari::ui
