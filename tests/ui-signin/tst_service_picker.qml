import QtQuick
import QtTest
import Vokari.Ui

// The service picker on the real window: rows, details and check mark by service state, what a
// click does, and where the panel sits, also in a narrow or short window.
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
    Component {
        id: spy_component
        SignalSpy {}
    }

    TestCase {
        name: "ServicePicker"
        when: windowShown

        property var win: null

        function init() {
            win = createTemporaryObject(window_component, scene)
            win.show()
            win.requestActivate()
            tryVerify(() => win.active)
        }
        function cleanup() {
            Theme.dark_mode = false
        }

        function picker() {
            return findChild(win.contentItem, "ServicePickerDialog")
        }
        // What the picker shows, searched through the content of its popup, which the window's
        // overlay draws.
        function shown_part(name) {
            return findChild(picker().dialog_popup.contentItem, name)
        }
        function open() {
            win.write_for_test("service_picker_open", true)
            verify(picker())
            return picker()
        }
        function row(service) {
            return findChild(shown_part("service_row_" + service), "option")
        }

        function test_default_list() {
            open()
            const panel = shown_part("panel")
            compare(panel.height, 287)
            verify(panel.width >= 300)
            compare(Qt.point(panel.x, panel.y), Qt.point(264, 48))
            const order = [3, 0, 1, 2]
            let y = -1
            for (const s of order) {
                const r = row(s)
                const at = r.mapToItem(panel, 0, 0)
                verify(at.y > y)
                y = at.y
                compare(at.x, 7)
            }
            compare(row(3).label, "千问 Live")
            compare(row(3).detail, "千问 qwen3.8-livetranslate · Vokari 服务")
            compare(row(0).detail, "豆包同声传译 2.0 · Vokari 服务")
            for (const s of [1, 2]) {
                compare(row(s).detail, "即将上架")
                compare(row(s).enabled, false)
            }
            compare(shown_part("manage_entry").label, "管理服务与密钥…")
            // Another chosen service and the other language keep each service's row.
            const rows = order.map(s => shown_part("service_row_" + s))
            win.write_for_test("service_provider", 0)
            UiText.english = true
            compare(row(3).label, "Qwen Live")
            order.forEach((s, i) => compare(shown_part("service_row_" + s), rows[i]))
            UiText.english = false
        }

        function test_details_and_check_mark_data() {
            return [
                { tag: "own keys, Qwen key stored", set: { access_mode: WindowEnums.PersonalKey, provider_flags: [false, false, false, true], service_provider: 3 },
                  english: true, service: 3, detail: "Qwen qwen3.8-livetranslate · Key configured", title: "Qwen Live", selected: 3 },
                { tag: "English, Doubao's model in full", set: { access_mode: WindowEnums.PersonalKey, service_provider: 0 },
                  english: true, service: 0, detail: "Doubao Simultaneous Interpretation 2.0 · No key", title: "Doubao Interpreter", selected: 0 },
                { tag: "own keys, none stored", set: { access_mode: WindowEnums.PersonalKey, service_provider: 0 },
                  service: 0, detail: "豆包同声传译 2.0 · 未配置密钥", selected: 0 },
                { tag: "venue follows the venue service", set: { service_picker_for_venue: true, venue_service_provider: 0, service_provider: 3 },
                  service: 0, detail: "豆包同声传译 2.0 · Vokari 服务", selected: 0 },
                { tag: "nothing available", set: { service_selectable: [] }, service: 3, detail: "即将上架", selected: -1 },
            ]
        }
        function test_details_and_check_mark(data) {
            for (const key in data.set)
                win.write_for_test(key, data.set[key])
            if (data.english)
                win.write_for_test("english_ui", true)
            open()
            compare(row(data.service).detail, data.detail)
            if (data.title !== undefined)
                compare(row(data.service).label, data.title)
            for (const s of [0, 1, 2, 3])
                compare(row(s).selected, s === data.selected, "service " + s)
        }

        function test_choosing_data() {
            return [
                { tag: "meeting", set: {}, service: 0, provider: [0], venue: [], closes: true },
                { tag: "venue", set: { service_picker_for_venue: true }, service: 0, provider: [], venue: [[2, 0]], closes: true },
                { tag: "signed out keeps it open", set: { signed_in: false, startup_state_loaded: false }, service: 0, provider: [], venue: [], closes: false },
                { tag: "a session running", set: { session_active: true }, service: 0, provider: [], venue: [], closes: false },
                { tag: "a disabled row", set: {}, service: 1, provider: [], venue: [], closes: false },
            ]
        }
        function test_choosing(data) {
            win.write_for_test("service_provider", 3)
            for (const key in data.set)
                win.write_for_test(key, data.set[key])
            const provider = createTemporaryObject(spy_component, scene, { target: win.service_keys, signalName: "service_provider_requested" })
            const venue = createTemporaryObject(spy_component, scene, { target: win.venue_controller, signalName: "venue_setting_requested" })
            open()
            mouseClick(row(data.service))
            compare(provider.signalArguments.map((a) => a[0]), data.provider)
            compare(venue.signalArguments.map((a) => [a[0], a[1]]), data.venue)
            compare(win.service_page.service_picker_open, !data.closes)
            compare(win.service_page.service_provider, data.provider.length > 0 ? data.provider[0] : 3)
        }

        function test_clicks_off_the_entries_close_it() {
            for (const where of ["padding", "separator", "outside"]) {
                open()
                const panel = shown_part("panel")
                if (where === "padding")
                    mouseClick(panel, panel.width / 2, 3)
                else if (where === "separator")
                    mouseClick(shown_part("separator"))
                else
                    mouseClick(picker(), 1000, 700)
                verify(!win.service_page.service_picker_open, where)
            }
        }

        function test_manage_entry_opens_the_service_settings() {
            win.write_for_test("settings_page", 3)
            open()
            mouseClick(shown_part("manage_entry"))
            verify(!win.service_page.service_picker_open)
            compare(win.settings.settings_page, 0)
            verify(win.settings.settings_visible)
        }

        function test_keys_walk_the_available_entries() {
            win.write_for_test("service_provider", 3)
            open()
            // What the window's reaction to the opening does in the product.
            win.write_for_test("service_picker_highlight", 3)
            findChild(win.contentItem, "service_picker_keys").forceActiveFocus()
            compare(row(3).highlighted, true)
            keyClick(Qt.Key_Down)
            compare(win.service_page.service_picker_highlight, 0)
            keyClick(Qt.Key_Down)
            compare(win.service_page.service_picker_highlight, 5)
            compare(shown_part("manage_entry").highlighted, true)
            keyClick(Qt.Key_Return)
            verify(!win.service_page.service_picker_open)
            verify(win.settings.settings_visible)
        }

        // The panel stays inside the window: never left of 0 or above 0, 10 px clear at the right
        // and bottom when there is room.
        function test_placement_data() {
            return [
                { tag: "wide", w: 1280, h: 880, x: 264, y: 48 },
                { tag: "narrow", w: 480, h: 880, x: 480 - 310, y: 48 },
                { tag: "narrower than the panel", w: 250, h: 880, x: 0, y: 48 },
                { tag: "short", w: 1280, h: 300, x: 264, y: 3 },
            ]
        }
        function test_placement(data) {
            // A window fitted into a small screen lowers its minimum with its size.
            win.minimumWidth = Math.min(980, data.w)
            win.minimumHeight = Math.min(760, data.h)
            win.width = data.w
            win.height = data.h
            tryCompare(win, "width", data.w)
            tryCompare(win, "height", data.h)
            open()
            const panel = shown_part("panel")
            tryCompare(picker(), "width", data.w)
            tryCompare(picker(), "height", data.h)
            compare(panel.width, 300)
            compare(Qt.point(panel.x, panel.y), Qt.point(data.x, data.y))
        }
    }
}
