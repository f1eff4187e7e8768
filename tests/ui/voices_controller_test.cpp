// The voice pages' controller without a window: the training form's preview stays the user's once
// typed. (Its requests, library list, Tab order and postpaid question are tested beside the other
// pickers' controllers.)
#include "vokari/ui/voices_controller.hpp"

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

}  // namespace
}  // namespace vokari::ui
