import QtQuick
import QtTest
import Vokari.Ui

// Rings follow the last input even when nothing on screen has read them before: a click that is
// the first thing to focus a ring-bearing entry (as the first click on a sidebar entry after the
// first-run screens) shows no ring, and Tab afterwards shows one. Nothing here reads FocusRings
// before the first click, so the order of the cases matters: the first one is the fault.
Item {
    id: scene
    width: 400
    height: 240

    Rectangle {
        id: stage
        anchors.fill: parent
        color: Theme.window_background

        NavIcon {
            id: first_entry
            objectName: "first_entry"
            x: 20
            y: 20
            width: 184
            label: "Venue interpretation"
            onClicked: first_entry.forceActiveFocus(Qt.MouseFocusReason)
        }
        NavIcon {
            id: second_entry
            objectName: "second_entry"
            x: 20
            y: 70
            width: 184
            label: "会场口译"
            onClicked: second_entry.forceActiveFocus(Qt.MouseFocusReason)
        }
        MouseArea {
            id: elsewhere
            x: 250
            y: 150
            width: 100
            height: 60
        }
    }

    TestCase {
        name: "FocusRingsAfterPointer"
        when: windowShown

        function ring(entry) {
            return findChild(entry, "focus_ring").visible
        }

        function test_1_first_click_on_an_entry_shows_no_ring() {
            mouseClick(first_entry)
            verify(first_entry.activeFocus)
            verify(!ring(first_entry))
            verify(!FocusRings.keyboard)
        }

        // Focus the program gives after a click, with the reason the entries use or another that
        // is not a key's, shows no ring; Tab from there shows it on the entry it reaches.
        function test_2_program_focus_after_a_click_then_tab_data() {
            return [
                { tag: "pointer reason", reason: Qt.MouseFocusReason },
                { tag: "other reason", reason: Qt.OtherFocusReason },
                { tag: "popup reason", reason: Qt.PopupFocusReason },
            ]
        }
        function test_2_program_focus_after_a_click_then_tab(data) {
            keyClick(Qt.Key_Shift)
            verify(FocusRings.keyboard)
            mouseClick(elsewhere)
            verify(!FocusRings.keyboard)
            first_entry.forceActiveFocus(data.reason)
            verify(first_entry.activeFocus)
            verify(!ring(first_entry))
            keyClick(Qt.Key_Tab)
            verify(second_entry.activeFocus)
            verify(FocusRings.keyboard)
            verify(ring(second_entry))
            verify(!ring(first_entry))
            // A click again hides the ring the entry it focuses would show for the keys.
            mouseClick(first_entry)
            verify(first_entry.activeFocus)
            verify(!ring(first_entry))
        }
    }
}
