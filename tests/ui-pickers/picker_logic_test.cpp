// The pickers' placement rules, and the language module's refill seen on the real window
// (offscreen): the catalogue rows the picker draws sit exactly at the offsets the module counts.
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/language_pickers.hpp"
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/picker_math.hpp"

#include <QCoreApplication>
#include <QJSValue>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace vokari::ui {
namespace {

// Runs during static initialisation, because Qt reads the variable when the application object is
// built. A platform already set in the environment is kept. The bool merely gives the initialiser
// something to fill.
const bool offscreen = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

using namespace picker_math;

// The expected heights fit 40 px a row plus 14, at most 420, and at most the window height less
// top less 12. Three rows make 134; a window of 400 leaves 400 - 118 - 12 = 270; one of 100 would
// leave -30 and gives 0. A NaN window height puts no limit on the list, so the 420 stands.
TEST(PickerMath, SlotListHeightNeverBelowZero) {
    struct Case { int rows; double window_height, top, height; };
    for (const Case c : {Case{60, 880, 118, 420}, Case{3, 880, 118, 134}, Case{60, 400, 118, 270},
                         Case{60, 100, 118, 0}, Case{0, 880, 18, 14}, Case{60, NAN, 18, 420}}) {
        EXPECT_DOUBLE_EQ(slot_list_height(c.rows, c.window_height, c.top), c.height)
            << c.rows << " rows, window " << c.window_height << ", top " << c.top;
    }
}

TEST(PickerMath, SlotListX) {
    // The 460 below is 500 less half of 80, and 1012 is 1280 less 268. The left limit of 260 wins
    // over the right one, and the two meet at 260 + 268 = 528.
    EXPECT_DOUBLE_EQ(slot_list_x(1280, 0, 0), 260);
    EXPECT_DOUBLE_EQ(slot_list_x(1280, 500, 80), 460);
    EXPECT_DOUBLE_EQ(slot_list_x(1280, 1250, 80), 1012);
    // A window narrower than 528 keeps the list at 260.
    EXPECT_DOUBLE_EQ(slot_list_x(500, 400, 80), 260);
    EXPECT_DOUBLE_EQ(slot_list_x(-INFINITY, 400, 80), 260);
}

// The touch area over a slot chip: never left of 252, never past the window's right edge, 36 px
// centred on the chip's centre.
TEST(PickerMath, SlotHotspot) {
    // For a centre of 260 and a width of 40 the chip spans 240 to 280; cut at 252 it leaves 28. At
    // 1270 it spans 1250 to 1290 and is cut at 1280, leaving 30. A chip wholly left of 252 gets
    // width 0, never a negative one. The top is 100 - 18 = 82.
    struct Case { double centre_x, width, x, spot_width; };
    for (const Case c : {Case{260, 40, 252, 28}, Case{600, 80, 560, 80}, Case{1270, 40, 1250, 30}, Case{0, 0, 252, 0},
                         Case{100, 40, 252, 0}}) {
        const QRectF spot = slot_hotspot(1280, c.centre_x, 100, c.width);
        EXPECT_EQ(spot, QRectF(c.x, 82, c.spot_width, 36)) << c.centre_x << " wide " << c.width;
    }
}

TEST(PickerMath, HeaderChipBand) {
    // The band takes in both its edges in y, 8 and 44, but in x only the left one: from 293 up to,
    // not including, 393.
    struct Case { double x, y; bool hit; };
    for (const Case c : {Case{300, 8, true}, Case{300, 44, true}, Case{300, 7.9, false}, Case{300, 44.1, false},
                         Case{293, 20, true}, Case{393, 20, false}, Case{392.9, 20, true}}) {
        EXPECT_EQ(on_header_chip(c.x, c.y, 293, 100), c.hit) << c.x << ", " << c.y;
    }
}

TEST(PickerMath, CapturePanelByRole) {
    // x: never left of 262, 10 px clear of the right edge.
    EXPECT_DOUBLE_EQ(device_panel_x(100, 1280), 262);
    // 1200 less the 10 px margin less 856 leaves 334 px for the panel.
    EXPECT_DOUBLE_EQ(device_panel_x(1000, 1200), 856);
    EXPECT_DOUBLE_EQ(device_panel_x(500, 1280), 500);
    // Roles 0, 1 and 2 open downwards from the anchor: the room is 880 - 200 - 10 = 670 and y is
    // the anchor. Roles 3, 5 and 6 open upwards: the room is 700 - 54 = 646 and y is the anchor
    // less the height, 700 - 166 = 534. Twenty rows would need 886 and stop at 580 even with 670
    // free. Role 5 needs 246, has 96, and so ends up at y 54.
    struct Case { int role; double anchor_y, rows, room, height, y; };
    // Note of 18 px: 18 + 10 + 40 n + 58.
    for (const Case c : {Case{1, 200, 3, 670, 206, 200}, Case{2, 200, 20, 670, 580, 200},
                         Case{3, 700, 2, 646, 166, 534}, Case{6, 700, 2, 646, 166, 534},
                         Case{5, 150, 4, 96, 96, 54}, Case{0, 250, 1, 620, 126, 250}}) {
        const auto role = static_cast<DeviceRole>(c.role);
        const double room = device_panel_room(role, c.anchor_y, 880);
        EXPECT_DOUBLE_EQ(room, c.room) << "role " << c.role;
        // The height depends on the room and the y on the height, so the three are worked out in
        // this order.
        const double height = device_panel_height(18, static_cast<int>(c.rows), room);
        EXPECT_DOUBLE_EQ(height, c.height) << "role " << c.role;
        EXPECT_DOUBLE_EQ(device_panel_y(role, c.anchor_y, height), c.y) << "role " << c.role;
    }
}

TEST(PickerMath, OutputPanel) {
    EXPECT_DOUBLE_EQ(output_panel_height(700), 430);
    EXPECT_DOUBLE_EQ(output_panel_height(400), 320);
}

// Cuts towards zero, so -1.5 gives -1 and not -2. NaN and values past the int range need an answer
// of their own, since a plain C++ cast of them is undefined.
TEST(PickerMath, TruncationOfSlotValues) {
    EXPECT_EQ(truncate_to_int(2.9), 2);
    EXPECT_EQ(truncate_to_int(-1.5), -1);
    EXPECT_EQ(truncate_to_int(NAN), 0);
    EXPECT_EQ(truncate_to_int(3e9), 2147483647);
}

// Each entry holds the code, the Chinese, the English and the native name. The order matters: the
// tests below refer to these languages as rows 0 to 3.
std::vector<languages::SpeechLanguage> openai_head() {
    return {{"en", "英语", "English", "English"}, {"zh", "中文", "Chinese", "中文"},
            {"es", "西班牙语", "Spanish", "Español"}, {"ja", "日语", "Japanese", "日本語"}};
}

TEST(LanguageModule, RowsAndOffsets) {
    const auto list = openai_head();
    // Only en-zh and zh-ja pair both ways here.
    const auto pairs = [](const QString& a, const QString& b) {
        // Testing the two as a set makes the answer the same whichever side comes first. A
        // language paired with itself gets false.
        const QStringList p{a, b};
        return (p.contains("en") && p.contains("zh")) || (p.contains("zh") && p.contains("ja"));
    };
    // The callback refuses zh with zh and en with en, yet both rows are expected among the
    // candidates: a side's own language is let in by the module's rule, not by the pairing.
    const auto rows = languages::language_picker_rows(list, "en", "zh", pairs);
    ASSERT_EQ(rows.size(), 4u);
    // As the source (target zh): en, zh itself (a swap), ja; not es.
    EXPECT_EQ(languages::source_candidates(rows), (QList<double>{0, 1, 3}));
    // As the target (source en): en itself and zh.
    EXPECT_EQ(languages::target_candidates(rows), (QList<double>{0, 1}));
}

// Searches the visual tree: a repeater's rows are visual children only.
QQuickItem* find_item(QQuickItem* root, const QString& name) {
    // Accepts null, so a failed lookup can be passed straight on. The search goes depth first and
    // returns the first match, which is why a name repeated in each row has to be searched from
    // its own row.
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = find_item(child, name)) return found;
    return nullptr;
}

// GoogleTest builds a new fixture for each test, so each gets its own window and no picker state
// carries over.
class PickersOnWindow : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = MainWindow::create();
        // A fatal failure in SetUp keeps the test body from running, so window_ always holds a
        // window when a test reads it.
        ASSERT_TRUE(made.has_value()) << made.error().message;
        window_.emplace(std::move(made).value());
    }
    const MainWindow& win() const { return *window_; }
    QQuickWindow* root() const { return window_->window(); }
    QVariantList list(const char* name) const {
        QVariant v = win().state_holder(name)->property(name);
        // A QML property may hand its array over wrapped in a QJSValue; it is unwrapped first so
        // that toList finds a list.
        if (v.metaType() == QMetaType::fromType<QJSValue>()) v = v.value<QJSValue>().toVariant();
        return v.toList();
    }
    std::optional<MainWindow> window_;
};

// 34 px of title, 36 px more before row 2, and 55 px for a row whose name in the interface
// language differs from its native name, else 40 px.
TEST_F(PickersOnWindow, CatalogueRowsSitUnderTheTitleAtTheirHeights) {
    const auto pairs = [](const QString&, const QString&) { return true; };
    for (const bool english : {false, true}) {
        win().set_english_ui(english);
        languages::apply_language_pickers(win(), openai_head(), "en", "zh", pairs);
        EXPECT_TRUE(win().state_holder("language_catalogue_mode")->property("language_catalogue_mode").toBool());
        EXPECT_FALSE(win().state_holder("slot_languages_active")->property("slot_languages_active").toBool());
        EXPECT_EQ(win().state_holder("source_language_row")->property("source_language_row").toInt(), 0);
        EXPECT_EQ(win().state_holder("target_language_row")->property("target_language_row").toInt(), 1);
        // The target side's short list starts at its language.
        win().devices_controller().open_language_picker(LanguageSide::TargetSide);
        EXPECT_EQ(win().devices_controller().common_language_cursor(), 1);
        ASSERT_TRUE(win().write_for_test("language_picker_open", false));
        win().devices_controller().open_language_picker(LanguageSide::SourceSide);
        auto* content = find_item(root()->contentItem(), QStringLiteral("content"));
        ASSERT_NE(content, nullptr);
        // In Chinese, en has two differing names: 34 + 55 = 89. zh has one: 89 + 40 + 36 = 165. In
        // English it is the other way round, 34 + 40 = 74 and 74 + 55 + 36 = 165, so the two lists
        // differ at row 1 alone.
        const QList<double> offsets = english ? QList<double>{34, 74, 165, 220} : QList<double>{34, 89, 165, 220};
        for (int i = 0; i < 4; ++i) {
            auto* row = find_item(content, QStringLiteral("language_row_%1").arg(i));
            ASSERT_NE(row, nullptr);
            auto* option = find_item(row, QStringLiteral("option"));
            // Maps the option's own corner into the content item, so the offset counts from the
            // top of the content however deeply the option is nested.
            EXPECT_DOUBLE_EQ(option->mapToItem(content, QPointF(0, 0)).y(), offsets[i])
                << "row " << i << (english ? " (English)" : " (Chinese)");
        }
        // Closed again, because the next round uses the same window.
        ASSERT_TRUE(win().write_for_test("language_picker_open", false));
    }
}

TEST_F(PickersOnWindow, SlotModeClosesAnOpenPickerAndMarksTheSlots) {
    // The 3 passed below makes the first three of these the output languages. The first three
    // slots are looked up among all four inputs, so yue is 3 there, but the fourth slot is looked
    // up among the outputs, where yue is missing.
    std::vector<languages::SpeechLanguage> inputs = {
        {"zh", "", "", "中文"}, {"en", "", "", "English"}, {"ja", "", "", "日本語"}, {"yue", "", "", "粵語"}};
    win().devices_controller().open_language_picker(LanguageSide::SourceSide);
    ASSERT_TRUE(win().state_holder("language_picker_open")->property("language_picker_open").toBool());
    languages::apply_qwen_language_pickers(win(), inputs, 3, {"en", "ja", "yue", "en"});
    EXPECT_FALSE(win().state_holder("language_picker_open")->property("language_picker_open").toBool());
    EXPECT_TRUE(win().state_holder("slot_languages_active")->property("slot_languages_active").toBool());
    EXPECT_FALSE(win().state_holder("language_catalogue_mode")->property("language_catalogue_mode").toBool());
    EXPECT_EQ(list("slot_language_indexes"), (QVariantList{1.0, 2.0, 3.0, 1.0}));
    EXPECT_EQ(list("slot_output_language_rows"), (QVariantList{"中文", "English", "日本語"}));
    // A listen output outside the output list has no row rather than a wrong one.
    languages::apply_qwen_language_pickers(win(), inputs, 3, {"en", "ja", "ja", "yue"});
    EXPECT_EQ(list("slot_language_indexes").at(3).toDouble(), -1.0);
}

// Space and Return activate a focused selector line; other keys pass on; a disabled line does
// nothing.
TEST_F(PickersOnWindow, SetupRowKeys) {
    QQmlComponent component(qmlEngine(root()));
    component.setData("import Vokari.Ui\nAudioSetupRow { width: 200; label: \"Mic\" }", QUrl(QStringLiteral("qrc:/t.qml")));
    auto* row = qobject_cast<QQuickItem*>(component.create());
    ASSERT_NE(row, nullptr) << qPrintable(component.errorString());
    // A created component has no place in a window yet; without a visual parent the row could get
    // neither focus nor keys. This parent doesn't own the object, hence the delete at the end.
    row->setParentItem(root()->contentItem());
    // The type is defined in QML, so there is no C++ class whose signal could be named by pointer;
    // the string form finds it at run time.
    QSignalSpy clicked(row, SIGNAL(clicked()));
    row->setProperty("focus_request", true);
    ASSERT_TRUE(row->property("focused").toBool());
    // Sends the key to the window, which passes it on to the focused item. sendEvent returns after
    // delivery, so the click count can be read at once.
    const auto press = [&](int key, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(root(), &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(press(Qt::Key_Space, QStringLiteral(" ")));
    EXPECT_TRUE(press(Qt::Key_Return, QStringLiteral("\r")));
    EXPECT_EQ(clicked.count(), 2);
    press(Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(clicked.count(), 2);
    // Disabled after two clicks have been counted, so a count still at 2 shows that the Space sent
    // next did nothing.
    row->setProperty("enabled", false);
    press(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(clicked.count(), 2);
    delete row;
}

}  // namespace
}  // namespace vokari::ui
