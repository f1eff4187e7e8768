// The session line under the live controls: lasting conditions show together, one per line, wait
// behind newer texts and come back when the line clears, and a condition said again never covers
// news.
#include "service/service_handlers.hpp"
#include "handler_fixture.hpp"

#include "vokari/runtime_text/runtime_text.hpp"
#include "vokari/ui/line_notices.hpp"
#include "vokari/ui/runtime_text_bridge.hpp"

#include <QQmlEngine>

#include <functional>
#include <vector>

namespace vokari {
namespace {

using namespace handler_test;
using ui::NoticeNews;

// The tests put keyed conditions on the session error line with ui::hold_notice, mix in plain
// writes as other writers would make them, and read the line after each step. A plain write covers
// the held conditions; clearing it brings them back, several joined by line breaks with later news
// on top. Further tests reach the same line through controller signals whose saves fail while
// workers.save_error is set, and the last one reads the line as the window displays it in English.
// Held conditions outlast the call that made them, so they are dropped between cases and after
// each test.
class LineNotices : public HandlerTest {
protected:
    // The conditions are forgotten before the base class takes its own part down, while the window
    // is still as the test left it.
    void TearDown() override {
        ui::forget_notices(w());
        HandlerTest::TearDown();
    }
    // The key, not the text, identifies a condition: holding the same key again with other words
    // changes that condition instead of adding one.
    static void hold(const char* key, const char* text, NoticeNews news) {
        ui::hold_notice(w(), key, QString::fromUtf8(text), news);
    }
    // Carries no key, so the text belongs to no condition even when its words match one. An empty
    // text clears the line.
    static void write(const char* text) { w().set_session_error_text(QString::fromUtf8(text)); }
    // The line once the window's turn has ended (a cleared line refills on the next turn).
    std::string line() {
        // Without this turn of the event loop, a read straight after write("") would find the line
        // empty, before the held conditions have come back.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return text(prop("session_error_text"));
    }
};

TEST_F(LineNotices, TheLineShowsTheNewestNewsAndTheHeldConditionsComeBackInTurn) {
    // One action and the whole line expected after it, with "\n" between conditions shown
    // together.
    struct Step {
        std::function<void()> act;
        const char* line;
    };
    // The third case shows the order: "sign-in" is held, then "save" as News goes above it, giving
    // two lines. Holding "sign-in" again as Restated changes nothing, lifting "save" leaves the
    // "sign-in" line, and lifting that empties it. Restated still covers an older text when its
    // key was not held before, as the second case shows.
    const struct {
        const char* what;
        // The steps build on one another, so their order is part of the case.
        std::vector<Step> steps;
    } cases[] = {
        {"a condition said again stays behind a newer text, and returns when the line clears",
         {{[] { hold("sign-in", "数据文件夹无法写入：full", NoticeNews::Restated); }, "数据文件夹无法写入：full"},
          {[] { write("无法开始：full"); }, "无法开始：full"},
          {[] { hold("sign-in", "数据文件夹无法写入：full", NoticeNews::Restated); }, "无法开始：full"},
          {[] { write(""); }, "数据文件夹无法写入：full"}}},
        {"a condition not held before covers an older text, said again it does not",
         {{[] { write("需要登录"); }, "需要登录"},
          {[] { hold("sign-in", "数据文件夹无法写入：full", NoticeNews::Restated); }, "数据文件夹无法写入：full"},
          {[] { write("无法开始：full"); }, "无法开始：full"},
          {[] { hold("sign-in", "数据文件夹无法写入：full", NoticeNews::Restated); }, "无法开始：full"}}},
        {"news goes above an older condition, which stays; lifted, the older one is left",
         {{[] { hold("sign-in", "数据文件夹无法写入：full", NoticeNews::Restated); }, "数据文件夹无法写入：full"},
          {[] { hold("save", "保存设置失败：full", NoticeNews::News); }, "保存设置失败：full\n数据文件夹无法写入：full"},
          {[] { hold("sign-in", "数据文件夹无法写入：full", NoticeNews::Restated); },
           "保存设置失败：full\n数据文件夹无法写入：full"},
          {[] { ui::lift_notice(w(), "save"); }, "数据文件夹无法写入：full"},
          {[] { ui::lift_notice(w(), "sign-in"); }, ""}}},
        {"conditions held behind a newer text all come back when it clears, and a lifted one goes",
         {{[] { hold("sign-in", "数据文件夹无法写入：full", NoticeNews::Restated); }, "数据文件夹无法写入：full"},
          {[] { hold("records", "会话记录已暂停：full", NoticeNews::News); }, "会话记录已暂停：full\n数据文件夹无法写入：full"},
          {[] { write("连接中断"); }, "连接中断"},
          {[] { write(""); }, "会话记录已暂停：full\n数据文件夹无法写入：full"},
          {[] { ui::lift_notice(w(), "sign-in"); }, "会话记录已暂停：full"}}},
        {"a changed condition waits behind a newer text too",
         {{[] { hold("sign-in", "数据文件夹无法写入：full", NoticeNews::Restated); }, "数据文件夹无法写入：full"},
          {[] { write("连接中断"); }, "连接中断"},
          {[] { hold("sign-in", "数据文件夹无法写入：read-only", NoticeNews::Restated); }, "连接中断"},
          {[] { write(""); }, "数据文件夹无法写入：read-only"}}},
        {"a changed condition replaces its old text on a free line",
         {{[] { hold("sign-in", "数据文件夹无法写入：full", NoticeNews::Restated); }, "数据文件夹无法写入：full"},
          {[] { hold("sign-in", "数据文件夹无法写入：read-only", NoticeNews::Restated); }, "数据文件夹无法写入：read-only"}}},
        {"lifting a condition that is not shown leaves the line",
         {{[] { hold("save", "保存设置失败：full", NoticeNews::News); }, "保存设置失败：full"},
          {[] { write("连接中断"); }, "连接中断"},
          {[] { ui::lift_notice(w(), "save"); }, "连接中断"},
          {[] { write(""); }, ""}}},
        {"a retired condition stays on the line but does not come back",
         {{[] { hold("file", "设置文件无法读取", NoticeNews::News); }, "设置文件无法读取"},
          {[] { ui::retire_notice(w(), "file"); }, "设置文件无法读取"},
          {[] { write(""); }, ""}}},
        {"someone else's text in a condition's words is theirs: lifting the condition leaves it",
         {{[] { hold("save", "保存设置失败：full", NoticeNews::News); }, "保存设置失败：full"},
          {[] { write("连接中断"); }, "连接中断"},
          {[] { write("保存设置失败：full"); }, "保存设置失败：full"},
          {[] { ui::lift_notice(w(), "save"); }, "保存设置失败：full"}}},
        {"someone else's text in a condition's words keeps a changed condition waiting",
         {{[] { hold("sign-in", "数据文件夹无法写入：full", NoticeNews::Restated); }, "数据文件夹无法写入：full"},
          {[] { write("连接中断"); }, "连接中断"},
          {[] { write("数据文件夹无法写入：full"); }, "数据文件夹无法写入：full"},
          {[] { hold("sign-in", "数据文件夹无法写入：read-only", NoticeNews::Restated); }, "数据文件夹无法写入：full"},
          {[] { write(""); }, "数据文件夹无法写入：read-only"}}},
        {"a condition's words shown alone go when it is lifted, and the others come back",
         {{[] { hold("microphone", "麦克风不可用", NoticeNews::News); }, "麦克风不可用"},
          {[] { hold("save", "保存设置失败：full", NoticeNews::News); }, "保存设置失败：full\n麦克风不可用"},
          {[] { write("连接中断"); }, "连接中断"},
          {[] { ui::show_notice_alone(w(), "microphone", QStringLiteral("麦克风不可用")); }, "麦克风不可用"},
          {[] { ui::lift_notice(w(), "microphone"); }, "保存设置失败：full"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Forgetting comes before clearing: on a cleared line, conditions still held from the last
        // case would come back.
        ui::forget_notices(w());
        write("");
        int n = 0;
        for (const auto& step : c.steps) {
            step.act();
            EXPECT_EQ(line(), step.line) << "step " << ++n;
        }
    }
}

// The controls whose failed save lasts on the line, and what each says of a full disk.
struct SavingControl {
    const char* what;
    // Emits the signal the control itself would send, so the save runs through the registered
    // handler.
    std::function<void()> save;
    // What the line itself holds, in Chinese whatever the interface language.
    const char* line;
    // What the runtime translation makes of that finished line. A null skips the check.
    const char* english;
};
// The lambdas keep a reference to the window, so the list must not outlive it. They do nothing but
// emit, so the device and service handlers have to be registered before any of them runs.
std::vector<SavingControl> saving_controls(const ui::MainWindow& w) {
    return {
        {"volume", [&w] { emit w.devices_controller().speaker_volume_requested(40); }, "音量保存失败：disk full",
         "Could not save the volume: disk full"},
        {"direction", [&w] { emit w.devices_controller().direction_swap_requested(ui::LanguagePair::EnglishToChinese); }, "方向设置保存失败：disk full",
         "Could not save the translation direction: disk full"},
        {"node", [&w] { emit w.service_keys().service_node_requested(ui::ServiceNode::Shanghai); }, "节点设置保存失败：disk full",
         "Could not save the node setting: disk full"},
        {"service mode", [&w] { emit w.service_keys().service_mode_requested(ui::AccessMode::Managed); }, "保存设置失败：disk full",
         "Could not save settings: disk full"},
    };
}

// Each settings save that fails is the one lasting condition: it waits behind a newer text,
// comes back when the line clears, and ends with the next save that lands.
TEST_F(LineNotices, EveryFailedSettingsSaveLastsUntilASaveLands) {
    actions::register_device_handlers(w(), ctx);
    actions::register_service_handlers(w(), service_ports());
    for (const auto& c : saving_controls(w())) {
        SCOPED_TRACE(c.what);
        ui::forget_notices(w());
        write("");
        // The save now fails with this text, which ends up after the colon: "音量保存失败：disk full".
        workers.save_error = "disk full";
        c.save();
        EXPECT_EQ(line(), c.line);
        // The English is derived from the Chinese line that is shown, so a change to a message's
        // wording must be matched in the runtime translation.
        if (c.english) EXPECT_EQ(runtime_text::translate_runtime_text(line(), true), c.english);
        write("连接中断");
        EXPECT_EQ(line(), "连接中断");
        write("");
        EXPECT_EQ(line(), c.line) << "back when the newer text cleared";
        // The landing save is a volume change whichever control failed, so for the node, say, it
        // is another control's save that ends the line.
        workers.save_error.reset();
        emit w().devices_controller().speaker_volume_requested(41);
        EXPECT_EQ(line(), "") << "a save that lands ends it";
        // An empty line alone could hide a condition that is still held. Covering and clearing the
        // line once more would bring it back.
        write("连接中断");
        write("");
        EXPECT_EQ(line(), "");
    }
}

// A control's failed save ends when a save lands through any other flow of the one writer (a
// cable test's, a start's, a voice page's), not only at the controls' own next save.
TEST_F(LineNotices, ASaveLandingThroughAnotherFlowEndsAControlsFailedSaveLine) {
    // The writer calls back into the fixture through a bare this, and ctx shares its ownership, so
    // it is stopped at the end of the test while the fixture still exists.
    auto writer = std::make_shared<settings::SettingsWriter>([this](const Settings& s) { return record_save(s); });
    ctx->settings_writer = writer;
    // This is the link under test: it watches the writer itself, so a save that no control asked
    // for can end a control's failure line.
    actions::end_save_failure_when_saves_land(*writer, w().as_weak());
    actions::register_device_handlers(w(), ctx);
    actions::register_service_handlers(w(), service_ports());
    const struct {
        const char* what;
        // Queues a save of the current settings; whether it lands depends on workers.save_error at
        // the time it is written.
        std::function<void()> land;
    } flows[] = {
        // The Hi-Fi set-up's and the cable redetection's hand-over.
        {"a queued save", [this] { actions::submit_settings_save(*ctx, *ctx->settings->lock(), nullptr); }},
    };
    for (const auto& control : saving_controls(w())) {
        for (const auto& flow : flows) {
            SCOPED_TRACE(std::string(control.what) + " then " + flow.what);
            ui::forget_notices(w());
            write("");
            workers.save_error = "disk full";
            control.save();
            // The failure reaches the line through the event loop, so the test waits for it. It
            // stops here if the line never comes, since the later checks would then prove nothing.
            ASSERT_TRUE(pump_until([&] { return line() == control.line; })) << line();
            // A failing write of another flow keeps it.
            actions::submit_settings_save(*ctx, *ctx->settings->lock(), nullptr);
            // Waits for the failing write to be done. Without it the next check could pass just
            // because nothing had been written yet, and the write could run after the error is
            // reset and land.
            writer->flush();
            EXPECT_EQ(line(), control.line);
            workers.save_error.reset();
            flow.land();
            // The news of a landed save also needs the event loop before the line empties.
            EXPECT_TRUE(pump_until([&] { return line().empty(); })) << "still: " << line();
            write("连接中断");
            write("");
            EXPECT_EQ(line(), "") << "it does not come back";
        }
    }
    writer->stop();
}

// The line's text is what the mode hint shows in the interface language, line by line: after a
// language switch that could not be saved on a full disk, the sign-in and the session records
// that cannot be kept are still said, below the failed save.
TEST_F(LineNotices, ALanguageSwitchKeepsEveryConditionOnTheLine) {
    actions::register_preference_handlers(w(), preference_ports());
    // Kept in a variable because it is held twice below, and the second time must be word for word
    // the same to count as said again.
    const char* sign_in =
        "数据文件夹无法写入：No space left on device (os error 28)。登录状态只保留到 Vokari 关闭，请释放磁盘空间或检查文件夹权限";
    hold("sign-in", sign_in, NoticeNews::Restated);
    // Held as News, so it stands above the sign-in condition.
    hold("records", "会话记录已暂停：数据文件夹无法写入（No space left on device (os error 28)）。可以写入后自动恢复",
         NoticeNews::News);
    workers.save_error = "No space left on device (os error 28)";
    // The interface is already English when the save fails, yet the wait below looks for the
    // Chinese "保存设置失败": the line keeps its Chinese text, and the English appears in the display
    // alone.
    w().set_english_ui(true);
    emit w().account_controller().ui_language_requested(true);
    ASSERT_TRUE(pump_until([&] { return line().starts_with("保存设置失败"); })) << line();
    // Saying the sign-in condition again must neither move it up nor cover the failed save: the
    // order stays save, records, sign-in.
    hold("sign-in", sign_in, NoticeNews::Restated);
    // The window's bridge, as start-up installs it: the display follows the interface language.
    auto* bridge = ui::RuntimeTextBridge::instance(qmlEngine(w().window()));
    bridge->set_translate_text([](const QString& t, bool english) {
        return QString::fromStdString(runtime_text::translate_runtime_text(t.toStdString(), english));
    });
    bridge->set_enabled(true);
    // Read while the bridge is on. session_error_display is the translated view, while
    // session_error_text stays as written.
    const std::string shown = text(prop("session_error_display"));
    // Switched off before the check, so the translation does not stay on for whatever uses the
    // window next. The text was already copied into shown.
    bridge->set_enabled(false);
    // Three conditions, each translated on its own line, newest first. The system's error text
    // passes through unchanged inside each sentence.
    EXPECT_EQ(shown,
              "Could not save settings: No space left on device (os error 28)\n"
              "Session records are paused: the data folder cannot be written (No space left on device (os error 28)). "
              "They resume once it can be written.\n"
              "The data folder cannot be written: No space left on device (os error 28). You stay signed in only "
              "until Vokari closes; free up disk space or check the folder's permissions.");
}

}  // namespace
}  // namespace vokari
