import QtQuick
import QtTest
import Vokari.Ui

// The postpaid-voice confirmation on the real window: what opens it, the focus and its trap,
// Escape, the card's size, and what each button reports while a session runs or not.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        MainWindow {
            width: 1280
            height: 880
            // The window's first states, set through the tests' seam.
            Component.onCompleted: {
                write_for_test("startup_state_loaded", true)
                write_for_test("signed_in", true)
                // As start-up leaves it: the voice pages' switch on.
                write_for_test("qwen_voice_pages_enabled", true)
            }
        }
    }

    TestCase {
        name: "PostpaidVoiceDialog"
        when: windowShown

        property var win: null
        property int confirms: 0
        property int starts: 0

        function init() {
            confirms = 0
            starts = 0
            win = createTemporaryObject(window_component, scene)
            win.voices_controller.postpaid_voice_confirm_requested.connect(() => confirms++)
            win.session_controller.start_requested.connect(() => starts++)
            win.show()
            win.requestActivate()
            tryVerify(() => win.active)
        }
        function cleanup() {
            Theme.dark_mode = false
        }
        function dialog() { return findChild(win.contentItem, "PostpaidVoiceConfirmDialog") }
        function part(child) { return findChild(dialog(), child) }
        function focused_name() { return win.activeFocusItem ? win.activeFocusItem.objectName : "" }
        function open(text) {
            win.write_for_test("postpaid_voice_text", text === undefined ? "会议主持人 · 后付费" : text)
            win.write_for_test("postpaid_voice_confirm_visible", true)
            verify(dialog())
        }

        // The dialog opens with the keys on Cancel and its ring shown, also when the pointer
        // opened it; a press beside the buttons takes both away.
        function test_opens_with_the_ring_on_cancel_data() {
            return [{ tag: "after a key", pointer: false }, { tag: "after the pointer", pointer: true }]
        }
        function test_opens_with_the_ring_on_cancel(data) {
            if (data.pointer)
                mouseClick(win.contentItem, 5, 5)
            else
                keyClick(Qt.Key_Shift)
            open()
            compare(focused_name(), "cancel_button")
            verify(findChild(part("cancel_button"), "focus_ring").visible)
            verify(!findChild(part("confirm_button"), "focus_ring").visible)
            mouseClick(win.contentItem, 3, win.height - 3)
            verify(!findChild(part("cancel_button"), "focus_ring").visible)
        }

        function test_opens_on_its_flag_while_the_voice_pages_are_offered() {
            win.write_for_test("postpaid_voice_confirm_visible", true)
            verify(dialog())
            win.write_for_test("postpaid_voice_confirm_visible", false)
            verify(!dialog())
            // Without the voice pages' switch nothing asks for a fee.
            win.write_for_test("qwen_voice_pages_enabled", false)
            win.write_for_test("postpaid_voice_confirm_visible", true)
            verify(!dialog())
            win.write_for_test("qwen_voice_pages_enabled", true)
            verify(dialog())
        }

        function test_shows_the_voice_as_plain_text_on_one_line() {
            open("<b>A</b> " + "很长的音色描述".repeat(30))
            const line = part("voice_line")
            compare(line.textFormat, Text.PlainText)
            compare(line.text, "<b>A</b> " + "很长的音色描述".repeat(30))
            compare(line.wrapMode, Text.NoWrap)
            verify(line.clip)
            compare(line.width, part("card").width - 48)
            compare(part("notice").text, "首次正式合成将固定这个后付费音色并收取槽位费用。确认后，开始翻译会使用该音色。")
            win.write_for_test("english_ui", true)
            compare(part("confirm_button").text, "Confirm and use")
            compare(part("cancel_button").text, "Cancel")
            verify(part("notice").text.startsWith("The first formal synthesis locks this postpaid voice"))
        }

        function test_card_size_data() {
            return [
                { tag: "narrow", width: 500, card: 452 },
                { tag: "at the limit", width: 568, card: 520 },
                { tag: "wide", width: 1280, card: 520 },
            ]
        }
        function test_card_size(data) {
            win.minimumWidth = 100
            win.width = data.width
            open()
            const card = part("card")
            tryCompare(card, "width", data.card)
            tryCompare(card, "x", (data.width - data.card) / 2)
            compare(part("cancel_button").width, 80)
            compare(part("confirm_button").width, 140)
            // Voice line, notice and buttons, with 24 px padding and 16 px gaps.
            tryVerify(() => card.height === part("voice_line").height + part("notice").height + 116)
            const confirm = part("confirm_button")
            tryVerify(() => confirm.mapToItem(card, 0, 0).x === card.width - 24 - 140)
        }

        function test_focus_starts_on_cancel_and_stays_in_the_dialog() {
            open()
            compare(focused_name(), "cancel_button")
            keyClick(Qt.Key_Tab)
            compare(focused_name(), "confirm_button")
            keyClick(Qt.Key_Tab)
            compare(focused_name(), "cancel_button")
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            compare(focused_name(), "confirm_button")
            // A press beside the buttons leaves the dialog open and the focus inside it.
            mouseClick(win.contentItem, 10, 10)
            verify(dialog())
            compare(focused_name(), "key_scope")
            // Control+Return does not start a session past the question.
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(starts, 0)
            compare(confirms, 0)
            keyClick(Qt.Key_Tab)
            compare(focused_name(), "cancel_button")
            keyClick(Qt.Key_Escape)
            compare(win.voices.postpaid_voice_confirm_visible, false)
            verify(!dialog())
            compare(confirms, 0)
            compare(focused_name(), "main_key_scope")
        }

        // How each way out ends: `confirms` counts the callback, `open` whether the flag stays.
        function test_result_table_data() {
            return [
                { tag: "cancel clicked", session: false, act: () => mouseClick(part("cancel_button")), confirms: 0, open: false },
                { tag: "cancel by Space", session: false, act: () => keyClick(Qt.Key_Space), confirms: 0, open: false },
                { tag: "cancel while a session runs", session: true, act: () => mouseClick(part("cancel_button")), confirms: 0, open: false },
                { tag: "escape", session: false, act: () => keyClick(Qt.Key_Escape), confirms: 0, open: false },
                { tag: "confirm clicked", session: false, act: () => mouseClick(part("confirm_button")), confirms: 1, open: true },
                { tag: "confirm by Return", session: false,
                  act: () => { keyClick(Qt.Key_Tab); keyClick(Qt.Key_Return) }, confirms: 1, open: true },
                { tag: "confirm twice", session: false,
                  act: () => { mouseClick(part("confirm_button")); mouseClick(part("confirm_button")) }, confirms: 2, open: true },
                { tag: "confirm while a session runs", session: true,
                  act: () => { mouseClick(part("confirm_button")); part("confirm_button").activate() }, confirms: 0, open: true },
            ]
        }
        function test_result_table(data) {
            win.write_for_test("session_active", data.session)
            open()
            compare(part("confirm_button").enabled, !data.session)
            compare(part("confirm_button").opacity, data.session ? 0.45 : 1)
            data.act()
            compare(confirms, data.confirms)
            // The dialog never closes itself on a yes: the application does once it recorded it.
            compare(win.voices.postpaid_voice_confirm_visible, data.open)
            compare(!!dialog(), data.open)
        }
    }
}
