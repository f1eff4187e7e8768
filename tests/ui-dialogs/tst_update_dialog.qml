import QtQuick
import QtTest
import Vokari.Ui

// The client update dialog on the real window, optional and required: what each button does,
// that the required one always leaves a way out, the card at two sizes and the plain-text notes.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        MainWindow {
            width: 1280
            height: 800
            // The window's first states, set through the tests' seam.
            Component.onCompleted: {
                write_for_test("startup_state_loaded", true)
                write_for_test("signed_in", true)
            }
        }
    }

    TestCase {
        name: "ClientUpdateDialog"
        when: windowShown

        property var win: null
        property int quits: 0
        property int downloads: 0

        function init() {
            quits = 0
            downloads = 0
            win = createTemporaryObject(window_component, scene)
            win.wizard_controller.quit_requested.connect(() => quits++)
            win.account_controller.update_download_requested.connect(() => downloads++)
            win.show()
            win.requestActivate()
            tryVerify(() => win.active)
        }
        function dialog() { return findChild(win.contentItem, "ClientUpdateDialog") }
        function part(name) { return findChild(dialog(), name) }
        function open(required) {
            win.write_for_test("update_title", "Vokari 2.0")
            win.write_for_test("update_release_text", "2.0.0 · 210")
            win.write_for_test("app_version", "1.0.0 (100)")
            win.write_for_test("update_notes", "<b>faster</b>")
            win.write_for_test("update_page_url", "https://example.com/download")
            win.write_for_test("update_required", required)
            win.write_for_test("update_available", true)
            verify(dialog())
        }
        function click(name) {
            const b = part(name)
            mouseClick(b, b.width / 2, b.height / 2)
        }

        function test_buttons_by_mode_data() {
            return [
                { tag: "optional later", required: false, button: "dismiss_button", text: "稍后",
                  open_after: false, quits: 0, downloads: 0 },
                { tag: "optional download", required: false, button: "download_button", text: "前往下载",
                  open_after: true, quits: 0, downloads: 1 },
                { tag: "required quit", required: true, button: "dismiss_button", text: "退出 Vokari",
                  open_after: true, quits: 1, downloads: 0 },
                { tag: "required download", required: true, button: "download_button", text: "前往下载",
                  open_after: true, quits: 0, downloads: 1 },
                { tag: "link row downloads", required: true, button: "link_area", open_after: true, quits: 0, downloads: 1 },
            ]
        }
        function test_buttons_by_mode(data) {
            open(data.required)
            if (data.text !== undefined)
                compare(part(data.button).text, data.text)
            compare(!!part("required_notice").visible, data.required)
            click(data.button)
            compare(win.dialogs.update_available, data.open_after)
            compare(quits, data.quits)
            compare(downloads, data.downloads)
        }

        function test_required_mode_follows_live_and_keeps_a_way_out() {
            open(false)
            win.write_for_test("update_required", true)
            win.write_for_test("english_ui", true)
            compare(part("dismiss_button").text, "Quit Vokari")
            keyClick(Qt.Key_Escape)
            verify(dialog())
            // Return on the focused download button, Tab to Quit and Space.
            keyClick(Qt.Key_Return)
            compare(downloads, 1)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Space)
            compare(quits, 1)
        }

        // Escape belongs to the dialog's popup, the window's topmost: it closes the offer over
        // whatever is open beneath, the Hi-Fi Cable guide included, which stays.
        function test_escape_by_what_else_is_open_data() {
            return [
                { tag: "alone", set: () => {}, closes: true },
                { tag: "over the settings", set: () => win.write_for_test("settings_visible", true), closes: true, keeps: () => win.settings.settings_visible },
                { tag: "over the guide", set: () => { win.write_for_test("windows_platform", true); win.write_for_test("hifi_guide_open", true) },
                  closes: true, keeps: () => win.setup.hifi_guide_open },
            ]
        }
        function test_escape_by_what_else_is_open(data) {
            data.set()
            open(false)
            keyClick(Qt.Key_Escape)
            compare(win.dialogs.update_available, !data.closes)
            compare(!!dialog(), !data.closes)
            if (data.keeps)
                verify(data.keeps())
        }

        // The popup is drawn in the window's overlay: it must leave the screen the moment the
        // dialog's state closes it, not when the dialog is deleted later, and the keyboard goes
        // back to the window.
        function test_closing_from_outside_hides_the_popup_at_once() {
            open(false)
            const popup = findChild(dialog(), "dialog_popup")
            verify(popup.visible)
            verify(popup.modal)
            win.write_for_test("update_available", false)
            verify(!popup.visible)
            compare(win.activeFocusItem.objectName, "main_key_scope")
        }

        function test_card_and_texts_data() {
            return [
                { tag: "1280 x 800", w: 1280, h: 800, card: [560, 520, 360, 140] },
                { tag: "500 x 400", w: 500, h: 400, card: [452, 352, 24, 24] },
            ]
        }
        function test_card_and_texts(data) {
            win.minimumWidth = 100
            win.minimumHeight = 100
            win.width = data.w
            win.height = data.h
            open(false)
            const card = part("card")
            tryCompare(card, "width", data.card[0])
            compare(card.height, data.card[1])
            compare(card.x, data.card[2])
            compare(card.y, data.card[3])
            compare(part("version_line").text, "当前 1.0.0 (100)  →  2.0.0 · 210")
            compare(part("notes").textFormat, Text.PlainText)
            compare(part("notes").text, "<b>faster</b>")
            compare(part("title").textFormat, Text.PlainText)
            verify(!part("error_line").visible)
            win.write_for_test("update_error_text", "升级下载地址无效")
            verify(part("error_line").visible)
        }
    }
}
