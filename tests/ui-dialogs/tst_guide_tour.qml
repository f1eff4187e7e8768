import QtQuick
import QtTest
import Vokari.Ui

// The guided tour on the real window: where its card stands against the three controls at two
// window sizes, the step walk, skipping (by its button and by Escape), its keyboard, and that the
// window behind stays usable.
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
            }
        }
    }

    TestCase {
        name: "GuideTour"
        when: windowShown

        property var win: null
        property int finished: 0

        function init() {
            finished = 0
            win = createTemporaryObject(window_component, scene)
            win.navigation.setup_tips_finished.connect(() => finished++)
            win.show()
            win.requestActivate()
            tryVerify(() => win.active)
        }
        function tour() { return findChild(win.contentItem, "GuideTour") }
        function part(name) { return findChild(tour(), name) }
        function open() {
            win.navigation.offer_setup_tips()
            verify(tour())
        }
        // The rectangle in the window of the control the tour's card stands beside at `step`.
        function anchor(step) {
            return tour() && tour().step === step ? tour().target : null
        }

        // The card takes no keyboard focus and Tab is not its own: neither Tab nor Shift+Tab
        // lands on its buttons as their first stop; a focused button takes Space; the pointer
        // beside it is still the window's.
        function test_the_card_takes_no_focus_and_leaves_tab_and_the_pointer_data() {
            return [{ tag: "Tab", key: Qt.Key_Tab, modifiers: Qt.NoModifier, not_first: "skip_button" },
                    { tag: "Shift+Tab", key: Qt.Key_Backtab, modifiers: Qt.ShiftModifier, not_first: "next_button" }]
        }
        function test_the_card_takes_no_focus_and_leaves_tab_and_the_pointer(data) {
            const before = win.activeFocusItem
            open()
            compare(win.activeFocusItem, before, "the focus stays where it was")
            keyClick(data.key, data.modifiers)
            verify(!part(data.not_first).activeFocus, "the window's Tab, not the card's")
            part("next_button").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            compare(part("counter").text, "2 / 3")
            verify(win.setup.setup_tips_open)
            mouseClick(findChild(win.contentItem, "settings_entry"))
            verify(win.settings.settings_visible)
        }

        // Escape skips the tour as its skip button does, after whatever opened over it.
        function test_escape_skips_the_tour_last_data() {
            return [
                { tag: "nothing over it", over: null },
                { tag: "the language picker over it", group: "devices", over: "language_picker_open" },
                { tag: "the service picker over it", group: "service_page", over: "service_picker_open" },
            ]
        }
        function test_escape_skips_the_tour_last(data) {
            open()
            win.write_for_test("setup_tip_index", 1)
            if (data.over) {
                win.write_for_test(data.over, true)
                verify(tour())
                keyClick(Qt.Key_Escape)
                verify(!win[data.group][data.over])
                verify(tour())
                compare(finished, 0)
            }
            keyClick(Qt.Key_Escape)
            verify(!tour())
            verify(!win.setup.setup_tips_open)
            compare(finished, 1)
            // The keyboard goes back to the window.
            compare(win.activeFocusItem ? win.activeFocusItem.objectName : "", "main_key_scope")
            compare(win.setup.setup_tip_index, 1)
            // With the tour gone Escape has nothing left to close.
            keyClick(Qt.Key_Escape)
            compare(finished, 1)
        }

        // The anchors are the ones the live console and the control bar report at each size.
        function test_card_stands_beside_its_control_data() {
            const rows = []
            for (const size of [[1280, 800], [1000, 700]]) {
                for (const step of [0, 1, 2])
                    rows.push({ tag: size[0] + " x " + size[1] + ", step " + step, w: size[0], h: size[1], step: step })
            }
            return rows
        }
        function test_card_stands_beside_its_control(data) {
            win.width = data.w
            win.height = data.h
            tryCompare(win, "width", data.w)
            tryCompare(win, "height", data.h)
            open()
            win.write_for_test("setup_tip_index", data.step)
            const card = part("card")
            const card_width = Math.min(data.w - 48, 420)
            tryCompare(card, "width", card_width)
            tryVerify(() => anchor(data.step) && anchor(data.step).width > 0, 5000, JSON.stringify(anchor(data.step)))
            // The console and the card settle their layout in the frames after the resize.
            function placed() {
                const t = anchor(data.step)
                const x = Math.max(24, Math.min(t.x, data.w - card_width - 24))
                const candidate = data.step === 0 ? t.y + t.height + 12 : t.y - card.height - 12
                return card.x === x && card.y === Math.max(60, Math.min(candidate, data.h - card.height - 20))
            }
            tryVerify(placed)
            // The controls themselves: the microphone and speaker card, the meeting app's set-up,
            // the ear monitor's pill where the control bar draws it.
            const control = findChild(win.contentItem, ["SessionSetupCard", "MeetingNoteRow", "ear_monitor_button"][data.step])
            verify(control)
            function on_control() {
                const p = control.mapToItem(null, 0, 0)
                const t = anchor(data.step)
                return t.x === p.x && t.y === p.y
            }
            tryVerify(on_control, 5000, JSON.stringify(anchor(data.step)) + " vs " + JSON.stringify(control.mapToItem(null, 0, 0)))
            const t = anchor(data.step)
            // Beside its control, not over it, where the window leaves room.
            if (data.step === 0 && t.y + t.height + 12 + card.height + 20 <= data.h)
                verify(card.y >= t.y + t.height)
            if (data.step > 0 && t.y - card.height - 12 >= 60)
                verify(card.y + card.height <= t.y)
            // The notch faces the control: on the top edge below it, hanging from the bottom above.
            // Over the control sideways: 24 px in while the card follows the control's left edge,
            // moved along where the window's edge holds the card back.
            const arrow = part("arrow")
            if (card.x === t.x)
                compare(arrow.x, 24)
            const notch = arrow.mapToItem(null, 0, 0).x
            verify(notch >= t.x - 1 && notch + arrow.width <= t.x + t.width + 1, notch + " vs " + JSON.stringify(t))
            compare(arrow.y, data.step === 0 ? -7 : card.height - 1)
            compare(part("counter").text, (data.step + 1) + " / 3")
        }

        function test_next_walks_the_steps_and_finishes_once() {
            open()
            // The card keeps an inset of 16 px below its content.
            tryCompare(tour(), "bottom_inset", 16)
            const next = part("next_button")
            compare(next.text, "下一步")
            next.clicked()
            compare(win.setup.setup_tip_index, 1)
            compare(part("title").text, "会议软件的声音设置")
            part("next_button").clicked()
            compare(part("next_button").text, "知道了")
            win.write_for_test("english_ui", true)
            compare(part("next_button").text, "Got it")
            part("next_button").clicked()
            compare(win.setup.setup_tips_open, false)
            verify(!tour())
            compare(finished, 1)
        }

        function test_skip_finishes_from_the_first_step() {
            open()
            const skip = part("skip_button")
            mouseClick(skip, skip.width / 2, skip.height / 2)
            compare(finished, 1)
            compare(win.setup.setup_tip_index, 0)
            verify(!tour())
        }

        // However the tour opens, first offered by the window after the set-up or from the
        // console's "Setup tips" with the pointer, no button of it holds the focus or a ring, and
        // Return or Space pressed at once presses nothing.
        function test_tour_opens_with_no_button_focused_data() {
            return [{ tag: "offered by the window", english: false, by_pointer: false },
                    { tag: "offered by the window, English", english: true, by_pointer: false },
                    { tag: "from Setup tips with the pointer", english: false, by_pointer: true },
                    { tag: "from Setup tips with the pointer, English", english: true, by_pointer: true }]
        }
        function test_tour_opens_with_no_button_focused(data) {
            win.write_for_test("english_ui", data.english)
            // A key pressed before: the window shows rings until the pointer is used.
            keyClick(Qt.Key_Shift)
            verify(FocusRings.keyboard)
            if (data.by_pointer) {
                const tips = findChild(win.contentItem, "SetupTipsButton")
                verify(tips)
                tryVerify(() => tips.visible && tips.width > 0)
                mouseClick(tips)
                tryVerify(() => tour() !== null)
            } else {
                open()
            }
            for (const name of ["skip_button", "next_button"]) {
                verify(!part(name).activeFocus, name)
                verify(!findChild(part(name), "focus_ring").visible, name)
            }
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Space)
            compare(part("counter").text, "1 / 3")
            compare(finished, 0)
            // The keys stay the window's: Tab does not go to the tour's first button.
            keyClick(Qt.Key_Tab)
            verify(!part("skip_button").activeFocus)
        }

        function test_tour_takes_no_focus_and_blocks_nothing() {
            open()
            verify(!part("card").activeFocus)
            // Another overlay hides the tour, which comes back at its step.
            win.write_for_test("setup_tip_index", 1)
            win.write_for_test("device_picker_open", true)
            verify(!tour())
            win.write_for_test("device_picker_open", false)
            verify(tour())
            compare(part("counter").text, "2 / 3")
        }
    }
}
