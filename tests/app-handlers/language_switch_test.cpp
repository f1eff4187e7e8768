// Texts the application writes in the interface language follow a switch of that language at
// once, each kind where it shows; a text that something else wrote since is left alone.
#include "handler_fixture.hpp"

#include "setup/cable_check_window.hpp"
#include "vokari/ui/history_controller.hpp"
#include "vokari/ui/said_text.hpp"
#include "vokari/ui/wizard_controller.hpp"

#include <QCoreApplication>

#include <functional>
#include <vector>

namespace vokari {
namespace {

using Kind = cables::CableState::Kind;

// The tests put two-language texts on the window's lines, flip the interface language with
// set_english_ui and read back what each line shows. ui::say writes a SaidText to a SaidLine and
// returns a mark, and ui::unsay clears the line just while that mark's text is still the one said
// there. said_by and said_text tell whether the line still belongs to a say call, and they come
// back empty once another writer has touched it. The fixture's line() and write_line() hide where
// a line is kept, so one loop can cover them all.
class LanguageSwitch : public HandlerTest {
protected:
    // A line by the name it is known by; the status line and the key dialog's are their controllers' own.
    QString line(const char* state) const {
        // Comparing through string_view compares the characters; two const char pointers would be
        // compared by address.
        if (std::string_view(state) == "session_status_text") return w().session_controller().status_text();
        if (std::string_view(state) == "key_message_text") return w().service_keys().key_message();
        return prop(state);
    }
    // ASSERT_TRUE needs a function that returns void, so a refused write ends this helper but not
    // the test that called it. The two controller calls are returned as void expressions for the
    // same reason.
    void write_line(const char* state, const QString& text) const {
        if (std::string_view(state) == "session_status_text") return w().session_controller().show_status_line(text);
        if (std::string_view(state) == "key_message_text") return w().service_keys().show_key_message(text);
        ASSERT_TRUE(w().write_for_test(state, text));
    }
};

// Both parameters have the same type, so swapped arguments still compile: VB-CABLE comes first,
// Hi-Fi second.
cables::CableDetection cables_in(Kind vb, Kind hifi) {
    cables::CableDetection d;
    d.vbcable = cables::CableState::of(vb);
    d.hifi = cables::CableState::of(hifi);
    return d;
}

TEST_F(LanguageSwitch, EachKindOfTextIsSaidAgainInTheNewLanguage) {
    // The toast case asks through the wizard controller instead of calling ui::say, so the handler
    // that answers it has to be registered first.
    actions::register_system_sound_settings_handlers(w(), ctx->audio_workers);
    const struct {
        const char* kind;
        const char* state;
        // Run later by the loop, after it has reset the language and the platform facts.
        std::function<void()> say;
        const char* zh;
        const char* en;
    } cases[] = {
        {"toast", "toast_text",
         [&] {
             // The error's own words, "spawn failed", do not appear in the expected toast: its
             // sentence comes from the error code and the platform facts.
             stand_ins->privacy_settings = [] { return Result<void, Error>(Err(ErrorCode::SoundSettingsNotOpened, "spawn failed")); };
             // Set inside the case because the loop puts default facts back just before say()
             // runs; facts set any earlier would be lost.
             w().set_platform_facts(ui::PlatformFacts{ui::PlatformFacts::KeyProtection::UserKeyFile,
                                                      ui::PlatformFacts::CableInstaller::SoundServerModules,
                                                      ui::PlatformFacts::SoundSettings::Pavucontrol, false});
             w().wizard_controller().open_microphone_privacy_settings();
         },
         "未安装声音设置程序 pavucontrol，请先安装（例如 sudo apt install pavucontrol）",
         "The sound settings program pavucontrol is not installed. Install it first (for example: sudo apt install "
         "pavucontrol)."},
        {"badge", "virtual_driver_status_text",
         [&] { wiring::device_window::show_driver_status(w(), Settings{}, cables_in(Kind::RestartRequired, Kind::Ready)); },
         "待重启", "Restart required"},
        {"detail", "virtual_driver_detail_text",
         [&] { wiring::device_window::show_driver_status(w(), Settings{}, cables_in(Kind::NotReady, Kind::Ready)); },
         "驱动已注册，端点尚未就绪。请重新检测或重启 Windows；仍可使用系统采集。",
         "Registered, endpoints not ready. Detect again or restart Windows; system capture remains available."},
        {"line built of another", "audio_refresh_text",
         [&] {
             // The driver status goes first because the completion line carries it: "Installed ·
             // endpoints ready" becomes "Detection complete · Installed · endpoints ready".
             wiring::device_window::show_driver_status(w(), Settings{}, cables_in(Kind::Ready, Kind::Ready));
             wiring::device_window::show_detection_complete(w());
         },
         "检测完成 · 已安装 · 端点就绪", "Detection complete · Installed · endpoints ready"},
        {"status line", "session_status_text",
         [&] { ui::say(w(), ui::SaidLine::SessionStatus, ui::SaidText("会议音频已恢复", "Meeting audio is back")); },
         "会议音频已恢复", "Meeting audio is back"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        w().set_english_ui(false);
        // Also undoes the Pavucontrol facts the toast case leaves behind, so the later cases do
        // not depend on their place in the table.
        w().set_platform_facts(ui::PlatformFacts{});
        c.say();
        EXPECT_EQ(line(c.state), QString::fromUtf8(c.zh));
        w().set_english_ui(true);
        EXPECT_EQ(line(c.state), QString::fromUtf8(c.en)) << "at the switch, not at the next update";
        // Nothing is said between the switches. Going back to Chinese shows that both wordings are
        // kept, not that one was translated once and dropped.
        w().set_english_ui(false);
        EXPECT_EQ(line(c.state), QString::fromUtf8(c.zh));
    }
    w().set_toast_text(QString());
}

// The lines held in a state of their own, by its name.
struct StateLine {
    ui::SaidLine line;
    // Null for a line that has no state, as the history's entry in the last test.
    const char* state;
};
// HistoryStatus is left out because it has no state name, so each test adds it by hand. A new line
// with a state belongs here to be covered by both tests.
std::vector<StateLine> state_lines() {
    using ui::SaidLine;
    return {
        {SaidLine::AudioStatus, "audio_status_text"},
        {SaidLine::AudioRefresh, "audio_refresh_text"},
        {SaidLine::VirtualDriverStatus, "virtual_driver_status_text"},
        {SaidLine::VirtualDriverDetail, "virtual_driver_detail_text"},
        {SaidLine::HifiCableStatus, "hifi_cable_status_text"},
        {SaidLine::HifiCableDetail, "hifi_cable_detail_text"},
        {SaidLine::KeyMessage, "key_message_text"},
        {SaidLine::SessionStatus, "session_status_text"},
        {SaidLine::SessionFailure, "session_error_text"},
        {SaidLine::Route, "route_text"},
        {SaidLine::Toast, "toast_text"},
        {SaidLine::VenueError, "venue_error_text"},
    };
}

// Each line goes into its own state, through the one object that holds it, and comes back out.
TEST_F(LanguageSwitch, EveryLineIsWrittenIntoItsOwnState) {
    using ui::SaidLine;
    w().set_english_ui(false);
    for (const auto& l : state_lines()) {
        SCOPED_TRACE(l.state);
        // The last argument names the speaker, which said_by gives back until the line is cleared
        // or overwritten.
        const auto mark = ui::say(w(), l.line, ui::SaidText("线路", "Line"), "test");
        EXPECT_EQ(line(l.state), QStringLiteral("线路"));
        EXPECT_EQ(ui::said_by(w(), l.line), "test");
        w().set_english_ui(true);
        EXPECT_EQ(line(l.state), QStringLiteral("Line"));
        // The mark was given while the line read Chinese and still clears it in English: a
        // language switch does not make a mark stale.
        ui::unsay(w(), l.line, mark);
        EXPECT_EQ(line(l.state), QString());
        EXPECT_EQ(ui::said_by(w(), l.line), "");
        // The next line's first expectation is the Chinese wording.
        w().set_english_ui(false);
    }
    const auto mark = ui::say(w(), SaidLine::HistoryStatus, ui::SaidText("线路", "Line"));
    EXPECT_EQ(w().history_controller().status_text(), QStringLiteral("线路"));
    w().set_english_ui(true);
    EXPECT_EQ(w().history_controller().status_text(), QStringLiteral("Line"));
    ui::unsay(w(), SaidLine::HistoryStatus, mark);
    EXPECT_EQ(w().history_controller().status_text(), QString());
}

TEST_F(LanguageSwitch, WhatWasWrittenSinceStaysAndAMarkClearsOnlyItsOwnText) {
    const auto mark = ui::say(w(), ui::SaidLine::Toast, ui::SaidText("已复制", "Copied"));
    // The plain setter goes around ui::say, so from here on the toast is another writer's and
    // neither the switch nor the old mark may change it.
    w().set_toast_text(QStringLiteral("A caption someone else wrote"));
    w().set_english_ui(true);
    EXPECT_EQ(prop("toast_text"), QStringLiteral("A caption someone else wrote"));
    ui::unsay(w(), ui::SaidLine::Toast, mark);
    EXPECT_EQ(prop("toast_text"), QStringLiteral("A caption someone else wrote")) << "the mark is of a replaced text";

    // The interface is in English now. The second say replaces the first, so clearing with the
    // first mark must leave "Copy failed" standing.
    const auto first = ui::say(w(), ui::SaidLine::Toast, ui::SaidText("已复制", "Copied"));
    ui::say(w(), ui::SaidLine::Toast, ui::SaidText("复制失败", "Copy failed"));
    ui::unsay(w(), ui::SaidLine::Toast, first);
    EXPECT_EQ(prop("toast_text"), QStringLiteral("Copy failed")) << "a newer toast outlives the older one's timer";
    // The refused clear must not loosen the newer text's hold on the line either: it still follows
    // the switch.
    w().set_english_ui(false);
    EXPECT_EQ(prop("toast_text"), QStringLiteral("复制失败"));
    w().set_toast_text(QString());
}

// Whether a line still shows what was said follows who wrote it last, not its words: a line that
// someone else wrote over and then back to the same words is theirs, for every line.
TEST_F(LanguageSwitch, ALineWrittenBackToTheSameWordsIsNoLongerTheSaidOne) {
    // The history's line has no state of its own: its controller holds it.
    std::vector<StateLine> lines = state_lines();
    // The null state sends write and shown below to the history controller.
    lines.push_back({ui::SaidLine::HistoryStatus, nullptr});
    for (const auto& l : lines) {
        const auto write = [&](const QString& text) {
            if (l.state) {
                write_line(l.state, text);
            } else {
                w().history_controller().show_status(text);
            }
        };
        const auto shown = [&] { return l.state ? line(l.state) : w().history_controller().status_text(); };
        SCOPED_TRACE(l.state ? l.state : "history status");
        w().set_english_ui(false);
        const auto mark = ui::say(w(), l.line, ui::SaidText("已复制", "Copied"), "test");
        write(QStringLiteral("别的"));
        // The line now holds the very characters that were said, so a check that compared strings
        // would wrongly take it for the said text.
        write(QStringLiteral("已复制"));
        EXPECT_EQ(ui::said_by(w(), l.line), "");
        EXPECT_FALSE(ui::said_text(w(), l.line).has_value());
        // If the line still counted as said, it would turn into "Copied" here.
        w().set_english_ui(true);
        EXPECT_EQ(shown(), QStringLiteral("已复制")) << "someone else's words are not said again";
        ui::unsay(w(), l.line, mark);
        EXPECT_EQ(shown(), QStringLiteral("已复制")) << "nor cleared by the older mark";
        write(QString());
    }
    w().set_english_ui(false);
}

}  // namespace
}  // namespace vokari
