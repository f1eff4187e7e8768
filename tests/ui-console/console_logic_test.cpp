// The control bar's and the console's rules as plain functions.
#include "vokari/ui/console_logic.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cl = vokari::ui::console_logic;

namespace {

std::vector<double> widths(const std::vector<cl::Placed>& placed) {
    std::vector<double> out;
    for (const auto& p : placed) out.push_back(p.width);
    return out;
}

// The bar row: chips 110..210 stretch 1, the ear button fixed, the spacer 0..none, the session
// button fixed; 9 px padding, 4 px spacing.
std::vector<cl::Cell> bar_cells(double ear, double session) {
    return {{110, 210, 210, 1}, {110, 210, 210, 1}, {ear, ear, ear, 1}, {0, 0, 1e9, 1}, {session, session, session, 1}};
}

}  // namespace

TEST(ConsoleLayout, SurplusGoesToTheSpacerAndTheSessionButtonEndsRight) {
    const auto placed = cl::lay_out_row(760, 9, 9, 4, bar_cells(80, 124));
    EXPECT_EQ(widths(placed), (std::vector<double>{210, 210, 80, 760 - 18 - 16 - 210 - 210 - 80 - 124, 124}));
    EXPECT_DOUBLE_EQ(placed.back().x + placed.back().width, 760 - 9);
}

TEST(ConsoleLayout, AShortageShrinksTheChipsDownToTheirMinimum) {
    // 536 wide: 518 - 16 spacing - 80 - 124 = 298 for the chips and the spacer.
    EXPECT_EQ(widths(cl::lay_out_row(536, 9, 9, 4, bar_cells(80, 124))), (std::vector<double>{149, 149, 80, 0, 124}));
    // Too narrow even for the minimums: the chips stop at 110.
    EXPECT_EQ(widths(cl::lay_out_row(300, 9, 9, 4, bar_cells(80, 124))), (std::vector<double>{110, 110, 80, 0, 124}));
}

TEST(ConsoleLayout, CardRowsGiveTheContentTheRest) {
    // Meeting microphone row at card_row_width 694 with a 78 px copy button: the device name gets 418.
    const std::vector<cl::Cell> with_copy{{18, 18, 18, 0}, {112, 112, 112, 0}, {0, 40, 1e9, 1}, {78, 78, 78, 0}};
    EXPECT_DOUBLE_EQ(cl::lay_out_row(694, 16, 16, 12, with_copy)[2].width, 418);
    const std::vector<cl::Cell> without{{18, 18, 18, 0}, {112, 112, 112, 0}, {0, 40, 1e9, 1}};
    EXPECT_DOUBLE_EQ(cl::lay_out_row(694, 16, 16, 12, without)[2].width, 508);
}

TEST(ConsoleLayout, SpareWidthStaysUnusedWithoutStretch) {
    const auto placed = cl::lay_out_row(300, 0, 0, 12, {{0, 50, 1e9, 0}, {0, 60, 1e9, 0}});
    EXPECT_EQ(widths(placed), (std::vector<double>{50, 60}));
    EXPECT_DOUBLE_EQ(placed[1].x, 62);
}

TEST(EarMonitorCard, PercentsRoundHalvesAwayFromZeroAndSaturate) {
    struct Case {
        double in;
        int out;
    };
    for (const Case c : {Case{37.5, 38}, Case{-37.5, -38}, Case{37.49, 37}, Case{0, 0}, Case{1e12, std::numeric_limits<int>::max()},
                         Case{-1e12, std::numeric_limits<int>::min()}, Case{std::nan(""), 0}}) {
        EXPECT_EQ(cl::round_percent(c.in), c.out) << c.in;
    }
    EXPECT_EQ(cl::parse_number(QStringLiteral("37.5")), 37.5);
    EXPECT_FALSE(cl::parse_number(QStringLiteral("loud")).has_value());
    EXPECT_FALSE(cl::parse_number(QString()).has_value());
}

TEST(EarMonitorPanel, CardPlacement) {
    EXPECT_DOUBLE_EQ(cl::ear_card_width(400), 320);
    EXPECT_DOUBLE_EQ(cl::ear_card_width(300), 268);
    // Right edge on the button's right edge, unless closer than 16 to the window's.
    EXPECT_DOUBLE_EQ(cl::ear_card_x(1280, 320, 400, 80), 160);
    EXPECT_DOUBLE_EQ(cl::ear_card_x(1280, 320, 1200, 80), 1280 - 320 - 16);
    // Before the button reports: the top left corner, 16 in.
    EXPECT_DOUBLE_EQ(cl::ear_card_x(1280, 320, 0, 0), 16);
    EXPECT_DOUBLE_EQ(cl::ear_card_y(0, 200), 16);
    EXPECT_DOUBLE_EQ(cl::ear_card_y(800, 200), 588);
}

// The routes line names Windows only on Windows; Linux runs the same routes on its sound server.
// Only the virtual microphone's cable decides it; while no sound server answered, the row is never
// "ready" (its text is then the audio page's state and reason, not one of these).
TEST(AudioRoutesRow, StatusTextByPlatform) {
    struct Case {
        bool venue, windows, missing, unchecked, on_linux, english;
        const char* text;  // none: the row shows the cards' state instead
        bool secondary, ok;
    };
    const Case cases[] = {
        {false, true, false, false, false, true, "Two-way Windows audio routes ready", false, true},
        {false, true, false, false, true, true, "Two-way audio routes ready", false, true},
        {false, true, false, false, true, false, "双向音频路由已就绪", false, true},
        {false, true, true, false, true, true, "Bundled audio component is not installed", true, false},
        {false, true, true, false, true, false, "内置音频组件尚未安装", true, false},
        {false, false, false, false, false, true, "VokariVirtualMic · VokariMeetingBus", false, true},
        {false, false, true, false, false, true, "Not installed; the meeting can't hear translations", true, false},
        {true, true, false, false, true, true, "中文 → English", false, true},
        {false, true, false, true, true, true, nullptr, true, false},
        {false, false, false, true, false, false, nullptr, true, false},
        {true, true, true, true, true, false, "中文 → English", false, true},  // a venue has no cable
    };
    for (const auto& c : cases) {
        if (c.text)
            EXPECT_EQ(cl::routes_status_text(c.venue, c.windows, c.missing, QStringLiteral("中文"), QStringLiteral("English"),
                                             c.on_linux, c.english)
                          .toStdString(),
                      c.text)
                << c.venue << c.windows << c.missing << c.on_linux << c.english;
        const std::string what = c.text ? c.text : "unchecked";
        EXPECT_EQ(cl::routes_status_secondary(c.venue, c.missing, c.unchecked), c.secondary) << what;
        EXPECT_EQ(cl::routes_ok(c.venue, true, c.missing, c.unchecked), c.ok) << what;
    }
}

TEST(ServiceRow, SetKeyButtonByModeAndKeys) {
    using Sp = vokari::ui::ServiceProvider;
    using Ws = vokari::ui::WorkspaceSaveState;
    struct Case {
        bool signed_in, managed, venue, personal_ready, venue_ready;
        Sp venue_provider;
        Ws workspace_state;
        bool shown;
        const char* what;
    };
    const Case cases[] = {
        {false, false, false, false, false, Sp::Doubao, Ws::Saved, false, "signed out, whatever the keys"},
        {true, true, false, false, false, Sp::Doubao, Ws::Invalid, false, "managed service, whatever the keys"},
        {true, false, false, false, true, Sp::Doubao, Ws::Saved, true, "personal key missing"},
        {true, false, false, true, false, Sp::Qwen, Ws::Invalid, false, "personal key ready: the venue's state does not count"},
        {true, false, true, true, false, Sp::Doubao, Ws::Saved, true, "venue key missing"},
        {true, false, true, false, false, Sp::Qwen, Ws::Saved, true, "venue key missing on Qwen with the workspace saved"},
        {true, false, true, false, true, Sp::Qwen, Ws::Saved, false, "venue on Qwen, key and workspace saved"},
        {true, false, true, false, true, Sp::Qwen, Ws::Invalid, true, "venue on Qwen, workspace refused"},
        {true, false, true, false, true, Sp::Qwen, Ws::WriteFailed, true, "venue on Qwen, workspace not written"},
        {true, false, true, false, true, Sp::Qwen, Ws::SavePending, true, "venue on Qwen, workspace save running"},
        {true, false, true, false, true, Sp::Doubao, Ws::WriteFailed, false, "venue on Doubao: the workspace does not count"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cl::set_key_button_shown(c.signed_in, c.managed, c.venue, c.personal_ready, c.venue_ready,
                                           c.venue_provider, c.workspace_state),
                  c.shown)
            << c.what;
    }
}

TEST(PricingPanel, RateTextFollowsThePriceAndTheLanguage) {
    EXPECT_EQ(cl::rate_text(QString(), false).toStdString(), "待定");
    EXPECT_EQ(cl::rate_text(QString(), true).toStdString(), "Pending");
    EXPECT_EQ(cl::rate_text(QStringLiteral("$0.120"), false).toStdString(), "$0.120 / 分钟");
    EXPECT_EQ(cl::rate_text(QStringLiteral("¥1.20"), true).toStdString(), "¥1.20 / min");
    // A placeholder inside the price is not filled again.
    EXPECT_EQ(cl::rate_text(QStringLiteral("%1"), true).toStdString(), "%1 / min");
}
