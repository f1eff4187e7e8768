import QtQuick
import QtTest
import Vokari.Ui

// The shared button's options used by the sign-in panel and the key dialog: a 14 px label with
// 16 px icon-row padding, the start-aligned label, focus taken on click only when asked, and a
// dialog's own Tab cycle. Their defaults keep the look of the existing buttons.
Item {
    id: scene
    width: 400
    height: 200

    Component {
        id: button_component
        Button {
            x: 20
            y: 20
            width: 200
            height: 36
            kind: "secondary"
            text: "刷新设备"
        }
    }
    Component {
        id: spy_component
        SignalSpy {}
    }

    TestCase {
        name: "ButtonOptions"
        when: windowShown

        function make(props) {
            return createTemporaryObject(button_component, scene, props || {})
        }

        function test_defaults_keep_the_existing_look() {
            const b = make({ icon: "refresh" })
            compare(b.font_size, 13)
            compare(b.icon_row_padding, 12)
            compare(b.align_start, false)
            compare(b.focus_on_click, false)
            compare(b.intercept_tab, false)
            const row = findChild(b, "icon_row").item
            compare(row.implicitWidth, row.content_width + 24)
        }

        function test_dialog_size_icon_row() {
            const b = make({ icon: "refresh", font_size: 14, icon_row_padding: 16 })
            const row = findChild(b, "icon_row").item
            const caption = findChild(row, "caption")
            compare(caption.font.pixelSize, 14)
            compare(row.implicitWidth, row.content_width + 32)
            // Icon and caption stay centred as one group.
            compare(findChild(row, "icon_cell").x, (200 - row.content_width) / 2)
            // Without a caption there is no padding.
            b.text = ""
            compare(row.implicitWidth, 18)
        }

        function test_align_start_insets_the_label_10_px() {
            const b = make({ align_start: true })
            const label = findChild(b, "label")
            compare(label.x, 10)
            compare(label.horizontalAlignment, Text.AlignLeft)
            b.align_start = false
            compare(label.x, 0)
            compare(label.horizontalAlignment, Text.AlignHCenter)
        }

        function test_click_focus_only_when_asked_data() {
            return [
                { tag: "settings style", focus_on_click: false, focused: false },
                { tag: "landing style", focus_on_click: true, focused: true },
            ]
        }
        function test_click_focus_only_when_asked(data) {
            const b = make({ focus_on_click: data.focus_on_click })
            const clicks = createTemporaryObject(spy_component, scene, { target: b, signalName: "clicked" })
            mouseClick(b)
            compare(clicks.count, 1)
            compare(b.has_focus, data.focused)
            // Focus taken by a click shows no ring: rings mark keyboard focus only.
            compare(findChild(b, "focus_ring").visible, false)
            // A disabled button takes neither the click nor the focus.
            b.focus = false
            b.enabled = false
            mouseClick(b)
            compare(clicks.count, 1)
            compare(b.has_focus, false)
        }

        function test_intercepted_tab_reports_its_direction() {
            const b = make({ intercept_tab: true })
            const tabs = createTemporaryObject(spy_component, scene, { target: b, signalName: "tab_pressed" })
            b.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            compare(tabs.signalArguments.map((a) => a[0]), [false, true])
            verify(b.activeFocus)
            // Space still activates.
            const clicks = createTemporaryObject(spy_component, scene, { target: b, signalName: "clicked" })
            keyClick(Qt.Key_Space)
            compare(clicks.count, 1)
        }
    }
}
