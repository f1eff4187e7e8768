// The contrast check the screen galleries run: what it measures a text and a mark against, and
// what it leaves alone, on a small window of known colours.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

#include "contrast.hpp"

namespace {

using vokari::ui::gallery::contrast_failures;
using vokari::ui::gallery::contrast_ratio;

// Made once and never destroyed: Qt's input devices do not survive its destruction at exit.
void app() {
    // Qt picks its platform plugin while the QGuiApplication is constructed, so the variable has
    // to be set before that. A value the caller has already set is kept, which lets the test run
    // on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps a reference to argc and the argv pointer for as long as it lives, so
    // all three are static; locals would dangle once this function returned. The name is a
    // writable array because argv holds plain char pointers.
    static int argc = 1;
    static char name[] = "contrast_check_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* instance = new QGuiApplication(argc, argv);
    (void)instance;
}

// A dark panel on a white window. The names say what the check is to find.
constexpr const char* kFixture = R"(
import QtQuick
Window {
    width: 600; height: 400; color: "#FFFFFF"; visible: true
    Rectangle {
        objectName: "panel"; width: 600; height: 400; color: "#1F1F1F"
        Text { objectName: "readable"; y: 0; text: "readable"; color: "#ECECEC" }
        Text { objectName: "faint_text"; y: 20; text: "faint"; color: "#666666" }
        Text { objectName: "large_grey"; y: 40; text: "large"; font.pixelSize: 24; color: "#777777" }
        Text { objectName: "small_grey"; y: 80; text: "small"; font.pixelSize: 12; color: "#777777" }
        Text { objectName: "faded_as_off"; y: 100; text: "off"; opacity: 0.45; color: "#666666" }
        Text { objectName: "disabled"; y: 120; text: "disabled"; enabled: false; color: "#666666" }
        Text { objectName: "see_through"; y: 140; text: "see through"; color: "#40ECECEC" }
        Rectangle {
            objectName: "wash"; y: 160; width: 200; height: 20; color: "#B3FFFFFF"
            Text { objectName: "light_on_wash"; text: "on the wash"; color: "#ECECEC" }
        }
        Item {
            objectName: "weak_stop"; y: 200; width: 80; height: 30; activeFocusOnTab: true
            Rectangle { objectName: "weak_focus_ring"; x: -3; y: -3; width: 86; height: 36; color: "transparent"
                        border.width: 3; border.color: "#4D5A8CF0"; visible: parent.activeFocus }
        }
        Item {
            objectName: "strong_stop"; y: 250; width: 80; height: 30; activeFocusOnTab: true
            Rectangle { objectName: "strong_focus_ring"; x: -3; y: -3; width: 86; height: 36; color: "transparent"
                        border.width: 3; border.color: "#5A8CF0"; visible: parent.activeFocus }
        }
        // Shaped as the window's line icons are.
        Item { objectName: "dim_icon"; x: 300; y: 250; width: 18; height: 18
               property var drawings: ({}); property bool known: true; property color color: "#333333" }
        Item { objectName: "clear_icon"; x: 330; y: 250; width: 18; height: 18
               property var drawings: ({}); property bool known: true; property color color: "#A1A1A1" }
        Rectangle {
            objectName: "weak_box"; x: 300; y: 100; width: 150; height: 30; color: "#2A2A2A"
            border.width: 1; border.color: "#363636"
            TextInput { objectName: "hairline_field"; anchors.fill: parent }
        }
        Rectangle {
            objectName: "strong_box"; x: 300; y: 150; width: 150; height: 30; color: "#2A2A2A"
            border.width: 1; border.color: "#8C8C8C"
            TextInput { objectName: "outlined_field"; anchors.fill: parent }
        }
        Rectangle {
            objectName: "shown_box"; x: 300; y: 200; width: 150; height: 30; color: "#2A2A2A"
            border.width: 1; border.color: "#363636"
            TextInput { objectName: "read_only_field"; anchors.fill: parent; readOnly: true }
        }
        // A viewport scrolled so that its fields' tops are cut away: their lower edges show.
        Item {
            objectName: "viewport"; x: 460; y: 100; width: 130; height: 100; clip: true
            Rectangle {
                objectName: "cut_strong_box"; y: -10; width: 60; height: 30; color: "#1F1F1F"
                border.width: 1; border.color: "#8C8C8C"
                TextInput { objectName: "cut_outlined_field"; anchors.fill: parent }
            }
            Rectangle {
                objectName: "cut_weak_box"; x: 65; y: -10; width: 60; height: 30; color: "#1F1F1F"
                border.width: 1; border.color: "#363636"
                TextInput { objectName: "cut_hairline_field"; anchors.fill: parent }
            }
        }
        Rectangle {
            objectName: "tray"; x: 300; y: 0; width: 200; height: 36; color: "#343434"
            Item {
                objectName: "flat_segment"; property bool chosen: true; x: 3; y: 3; width: 90; height: 30
                Rectangle { objectName: "pill"; anchors.fill: parent; color: "#373737" }
            }
            Item {
                objectName: "outlined_segment"; property bool chosen: true; x: 100; y: 3; width: 90; height: 30
                Rectangle { objectName: "pill"; anchors.fill: parent; color: "#373737" }
                Rectangle { objectName: "outline"; x: -1; y: -1; width: 92; height: 32; color: "transparent"
                            border.width: 1; border.color: "#8C8C8C" }
            }
        }
    }
}
)";

// Builds the fixture window afresh for each test and runs the whole check once in SetUp; the test
// body then only looks names up in the stored findings. The ratio test below needs no window and
// so stays outside this class.
class ContrastCheck : public ::testing::Test {
protected:
    void SetUp() override {
        // The application must exist before the engine and the window are made.
        app();
        engine_ = std::make_unique<QQmlEngine>();
        QQmlComponent component(engine_.get());
        // The QML comes from the string, so nothing is read from the URL; it serves as the base
        // for relative paths and as the file name in error messages.
        component.setData(kFixture, QUrl(QStringLiteral("qrc:/contrast_fixture.qml")));
        // create() hands ownership to the caller, hence the unique_ptr. The cast gives null when
        // creation failed or the root is not a window.
        window_.reset(qobject_cast<QQuickWindow*>(component.create()));
        // A fatal failure here leaves SetUp and gtest skips the test body, so the check never gets
        // a null window.
        ASSERT_NE(window_, nullptr) << component.errorString().toStdString();
        // Handles the events queued by showing the window before anything is measured.
        QCoreApplication::processEvents();
        failures_ = contrast_failures(window_.get());
    }
    // Tells whether a finding is about the item itself, by matching the last part of its path.
    bool found(const QString& name) const {
        for (const QString& f : failures_) {
            // The slash in front keeps "hairline_field" from matching "cut_hairline_field". The
            // space or colon behind requires the path to end there, so a finding at
            // ".../flat_segment/pill:" does not count for "flat_segment".
            if (f.contains(QLatin1Char('/') + name + QLatin1Char(' ')) || f.contains(QLatin1Char('/') + name + QLatin1Char(':')))
                return true;
        }
        return false;
    }
    // Declared before the window so that it is destroyed after it: members go in reverse order,
    // and QML objects must not outlive their engine.
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickWindow> window_;
    QStringList failures_;
};

// The formula is (lighter + 0.05) / (darker + 0.05) on relative luminance. Black and white give
// 1.05 / 0.05 = 21 in either order, and equal colours give 1.
TEST(ContrastRatio, FollowsTheWcagFormula) {
    const struct {
        const char* a;
        const char* b;
        double ratio;
    } cases[] = {
        {"#000000", "#FFFFFF", 21.0}, {"#FFFFFF", "#000000", 21.0}, {"#777777", "#777777", 1.0},
        // The greys that just pass and just fail 4.5:1 on white.
        {"#767676", "#FFFFFF", 4.54}, {"#777777", "#FFFFFF", 4.48}, {"#5A8CF0", "#1F1F1F", 5.06},
    };
    for (const auto& c : cases) {
        // The expected ratios are rounded to two decimals, so 0.01 absorbs the rounding yet still
        // keeps 4.48 and 4.54 on their own sides of 4.5.
        EXPECT_NEAR(contrast_ratio(QColor(QLatin1String(c.a)), QColor(QLatin1String(c.b))), c.ratio, 0.01) << c.a << " on " << c.b;
    }
}

// The colours sit clearly on one side of their limits. #777777 on the #1F1F1F panel is about
// 3.7:1, enough for large text but not for small. #ECECEC would be about 14:1 opaque, but at alpha
// 0x40 it blends to roughly #525252, about 2.1:1. Over the wash, which blends to about #BCBCBC,
// the same light text drops to about 1.6:1.
TEST_F(ContrastCheck, FindsWhatReadsOrShowsTooFaintlyAndNothingElse) {
    const struct {
        // Must be an objectName in kFixture, spelled exactly: found() also answers false for a
        // name the window does not have.
        const char* name;
        // True when the check must report the item, false when it must stay silent about it.
        bool fails;
    } cases[] = {
        {"readable", false},
        {"faint_text", true},
        // 3:1 is enough from 24 px on.
        {"large_grey", false},
        {"small_grey", true},
        // Drawn as off, or off: left alone as WCAG leaves inactive controls.
        {"faded_as_off", false},
        {"disabled", false},
        // A translucent text blends into what is under it.
        {"see_through", true},
        // A translucent wash is blended over the panel under it.
        {"light_on_wash", true},
        // Rings show only while focused: the check tabs to them.
        {"weak_focus_ring", true},
        {"strong_focus_ring", false},
        {"dim_icon", true},
        {"clear_icon", false},
        // Only a field that takes typing needs an edge to find it by.
        {"hairline_field", true},
        {"outlined_field", false},
        {"read_only_field", false},
        // Measured on a side that shows, not over the page where a clip cut its top away.
        {"cut_outlined_field", false},
        {"cut_hairline_field", true},
        {"flat_segment", true},
        {"outlined_segment", false},
    };
    // EXPECT lets the remaining cases run after a mismatch, and the full list of findings is
    // printed to show what the check reported instead.
    for (const auto& c : cases) EXPECT_EQ(found(QString::fromLatin1(c.name)), c.fails) << c.name << "\n" << failures_.join('\n').toStdString();
}

}  // namespace
