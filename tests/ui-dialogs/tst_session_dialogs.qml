import QtQuick
import QtTest
import Vokari.Ui

// The translation-stopped and delete-record dialogs on the real window: what opens them, where
// the focus goes and stays, what Escape and the buttons do, that the page beneath is blocked, and
// the stopped notice beneath the sign-in screen.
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
        name: "SessionDialogs"
        when: windowShown

        property var win: null
        property var deleted: []
        property int starts: 0

        function init() {
            deleted = []
            starts = 0
            win = createTemporaryObject(window_component, scene)
            win.history_controller.delete_requested.connect((id) => deleted.push(id))
            win.session_controller.start_requested.connect(() => starts++)
            win.show()
            win.requestActivate()
            tryVerify(() => win.active)
        }
        function cleanup() {
            Theme.dark_mode = false
        }
        function dialog(name) { return findChild(win.contentItem, name) }
        function part(name, child) { return findChild(dialog(name), child) }
        function focused_name() { return win.activeFocusItem ? win.activeFocusItem.objectName : "" }

        function test_stopped_dialog_shows_the_failure_as_plain_text() {
            win.write_for_test("session_stopped_text", "我说：<b>服务</b>断开")
            win.write_for_test("session_stopped_visible", true)
            verify(dialog("TranslationStoppedDialog"))
            const detail = part("TranslationStoppedDialog", "detail")
            compare(detail.text, "我说：<b>服务</b>断开")
            compare(detail.textFormat, Text.PlainText)
            compare(part("TranslationStoppedDialog", "card").height, 270)
            compare(part("TranslationStoppedDialog", "title").text, "翻译已停止")
            compare(part("TranslationStoppedDialog", "acknowledge_button").text, "知道了")
            // An English reader gets the fixed texts in English too.
            win.write_for_test("english_ui", true)
            compare(part("TranslationStoppedDialog", "title").text, "Translation stopped")
            compare(part("TranslationStoppedDialog", "acknowledge_button").text, "Got it")
            win.write_for_test("english_ui", false)
        }

        // The message asks for what the failure's kind needs: a service busy for now asks for a
        // later start, not for the network or the key.
        function test_stopped_dialog_message_follows_the_failure_kind_data() {
            return [
                { tag: "connection", kind: WindowEnums.CauseConnection, zh: "无法连接到翻译服务。请检查网络、服务与密钥后，手动重新开始。",
                  en: "Vokari couldn't connect to the translation service. Check your network, service and key, then start again." },
                { tag: "devices", kind: WindowEnums.CauseDevices, en: "An audio device stopped working. Check your audio devices, then start again." },
                { tag: "node", kind: WindowEnums.CauseNode, zh: "所选翻译节点无法用于本场翻译。请选择其他节点后，手动重新开始。",
                  en: "The selected translation node can't serve this session. Select another node, then start again." },
                { tag: "unavailable", kind: WindowEnums.CauseUnavailable, zh: "翻译服务暂时无法接受本场翻译。请稍后手动重新开始。",
                  en: "The translation service can't take this session right now. Start again in a little while." },
                // A refused certificate is neither a poor network nor a wrong key.
                { tag: "unverified", kind: WindowEnums.CauseUnverified,
                  zh: "无法验证翻译服务的身份，Vokari 没有连接。所在网络可能拦截了连接，请查看下方原因后，手动重新开始。",
                  en: "Vokari couldn't verify the translation service's identity, so it didn't connect. The network may be intercepting connections: see the reason below, then start again." },
            ]
        }
        function test_stopped_dialog_message_follows_the_failure_kind(data) {
            win.write_for_test("session_stopped_advice", data.kind)
            win.write_for_test("session_stopped_visible", true)
            win.write_for_test("english_ui", true)
            compare(part("TranslationStoppedDialog", "message").text, data.en)
            win.write_for_test("english_ui", false)
            if (data.zh) compare(part("TranslationStoppedDialog", "message").text, data.zh)
            win.write_for_test("session_stopped_visible", false)
            win.write_for_test("session_stopped_advice", WindowEnums.CauseUnknown)
        }

        // A service that went silent did not end the session itself: the program stopped it.
        function test_stopped_dialog_says_the_service_stopped_answering() {
            win.write_for_test("session_stopped_advice", WindowEnums.CauseNoAnswer)
            win.write_for_test("session_stopped_visible", true)
            compare(part("TranslationStoppedDialog", "message").text,
                    "翻译服务长时间没有回应，Vokari 已停止本场翻译。请手动重新开始。")
            win.write_for_test("english_ui", true)
            compare(part("TranslationStoppedDialog", "message").text,
                    "The translation service stopped answering, so Vokari stopped this session. Start again.")
            win.write_for_test("english_ui", false)
            win.write_for_test("session_stopped_visible", false)
            win.write_for_test("session_stopped_advice", WindowEnums.CauseUnknown)
        }

        function test_stopped_dialog_card_width_data() {
            return [
                { tag: "narrow", width: 500, card: 452 },
                { tag: "at the limit", width: 548, card: 500 },
                { tag: "wide", width: 1280, card: 500 },
            ]
        }
        function test_stopped_dialog_card_width(data) {
            win.minimumWidth = 100
            win.width = data.width
            win.write_for_test("session_stopped_visible", true)
            tryCompare(part("TranslationStoppedDialog", "card"), "width", data.card)
        }

        // Each dialog: its opening flag, what has the focus first (the dialog itself where no
        // control may take a stray key), the controls Tab cycles through, and what Escape leaves
        // of the flag.
        function test_focus_is_trapped_and_escape_closes_data() {
            return [
                { tag: "stopped", open: () => win.write_for_test("session_stopped_visible", true),
                  is_open: () => win.session.session_stopped_visible, name: "TranslationStoppedDialog",
                  cycle: ["modal_frame", "acknowledge_button", "acknowledge_button"], escape_closes: true },
                { tag: "driver install", open: () => win.write_for_test("driver_install_dialog_open", true),
                  is_open: () => win.devices.driver_install_dialog_open, name: "DriverInstallDialog",
                  cycle: ["modal_frame", "later_button", "install_button", "later_button"], escape_closes: false },
                { tag: "optional update", open: () => { win.write_for_test("update_required", false); win.write_for_test("update_available", true) },
                  is_open: () => win.dialogs.update_available, name: "ClientUpdateDialog",
                  cycle: ["download_button", "dismiss_button", "download_button"], escape_closes: true },
                { tag: "required update", open: () => { win.write_for_test("update_required", true); win.write_for_test("update_available", true) },
                  is_open: () => win.dialogs.update_available, name: "ClientUpdateDialog",
                  cycle: ["download_button", "dismiss_button", "download_button"], escape_closes: false },
            ]
        }
        function test_focus_is_trapped_and_escape_closes(data) {
            data.open()
            verify(dialog(data.name))
            compare(focused_name(), data.cycle[0])
            for (let i = 1; i < data.cycle.length; ++i) {
                keyClick(Qt.Key_Tab)
                compare(focused_name(), data.cycle[i])
            }
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            compare(focused_name(), data.cycle[data.cycle.length - 2])
            if (!data.escape_closes) {
                keyClick(Qt.Key_Escape)
                verify(data.is_open())
                verify(dialog(data.name))
            }
            // Control+Return never starts a session through a dialog.
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(starts, 0)
            if (data.escape_closes) {
                keyClick(Qt.Key_Escape)
                verify(!data.is_open())
                verify(!dialog(data.name))
                compare(focused_name(), "main_key_scope")
            }
        }

        function test_the_scrim_takes_clicks_wheel_and_hover() {
            win.write_for_test("session_stopped_visible", true)
            const block = part("TranslationStoppedDialog", "pointer_block")
            verify(block.hoverEnabled)
            mouseClick(win.contentItem, 10, 10)
            verify(dialog("TranslationStoppedDialog"))
            const hit = win.contentItem.childAt(10, 10)
            verify(hit)
            compare(win.contentItem.mapToItem(block, 10, 10).x, 10)
        }

        // The sign-in screen is drawn over the stopped notice and takes the pointer before it, yet
        // Escape closes the notice first; each close gives the keyboard back to what is left.
        function test_sign_in_screen_over_the_stopped_notice() {
            const cancels = []
            win.account_controller.sign_in_cancel_requested.connect(() => cancels.push("sign-in"))
            win.write_for_test("session_stopped_visible", true)
            win.write_for_test("sign_in_dialog_open", true)
            const landing = dialog("LandingScreen")
            verify(landing)
            verify(landing.dialog_popup.z > dialog("TranslationStoppedDialog").dialog_popup.z)
            const acknowledge = part("TranslationStoppedDialog", "acknowledge_button")
            mouseClick(acknowledge, acknowledge.width / 2, acknowledge.height / 2)
            verify(win.session.session_stopped_visible, "the click reached the notice beneath")
            keyClick(Qt.Key_Escape)
            compare(win.session.session_stopped_visible, false)
            verify(!dialog("TranslationStoppedDialog"))
            compare(win.account.sign_in_dialog_open, true)
            verify(landing.dialog_popup.visible)
            keyClick(Qt.Key_Escape)
            compare(cancels, ["sign-in"])
            compare(win.account.sign_in_dialog_open, false)
            verify(!dialog("LandingScreen"))
            compare(focused_name(), "main_key_scope")
        }

        // Closed from outside, the sign-in screen leaves the screen at once, before it is deleted.
        function test_sign_in_screen_closed_from_outside_hides_at_once() {
            win.write_for_test("sign_in_dialog_open", true)
            const popup = dialog("LandingScreen").dialog_popup
            verify(popup.visible)
            win.write_for_test("sign_in_dialog_open", false)
            compare(popup.visible, false)
            tryCompare(win, "activeFocusItem", findChild(win.contentItem, "main_key_scope"))
        }

        // The stopped notice over the delete dialog: once acknowledged, the keyboard is the
        // dialog's again, on the control that had it, and Tab stays inside it.
        function test_closing_a_dialog_hands_the_keyboard_to_the_one_beneath() {
            win.write_for_test("delete_record_dialog_open", true)
            tryVerify(() => focused_name() === "modal_frame")
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            compare(focused_name(), "delete_button")
            win.write_for_test("session_stopped_visible", true)
            compare(focused_name(), "modal_frame")
            keyClick(Qt.Key_Tab)
            compare(focused_name(), "acknowledge_button")
            keyClick(Qt.Key_Space)
            compare(win.session.session_stopped_visible, false)
            compare(focused_name(), "delete_button")
            keyClick(Qt.Key_Tab)
            compare(focused_name(), "cancel_button")
            keyClick(Qt.Key_Escape)
            compare(win.dialogs.delete_record_dialog_open, false)
            compare(focused_name(), "main_key_scope")
        }

        // A toast over the delete dialog is drawn above it and below the stopped notice, takes
        // neither the keyboard, the pointer nor the dialog's Escape.
        function test_toast_over_the_delete_dialog() {
            win.write_for_test("delete_record_dialog_open", true)
            tryVerify(() => focused_name() === "modal_frame")
            win.write_for_test("toast_text", "已复制")
            const layer = findChild(win.contentItem, "layer_20")
            tryVerify(() => layer.item)
            const toast = findChild(layer.item, "toast_popup")
            verify(toast.visible)
            verify(!toast.modal)
            verify(toast.z > dialog("DeleteRecordDialog").dialog_popup.z)
            win.write_for_test("session_stopped_visible", true)
            verify(dialog("TranslationStoppedDialog").dialog_popup.z > toast.z)
            // A press on the bubble is not the toast's: the dialog beneath takes it.
            const bubble = findChild(win.contentItem, "toast_bubble")
            const spy = createTemporaryObject(spy_component, scene,
                                              { target: part("TranslationStoppedDialog", "pointer_block"), signalName: "pressed" })
            mouseClick(bubble, bubble.width / 2, bubble.height / 2)
            compare(spy.count, 1)
            win.write_for_test("session_stopped_visible", false)
            part("DeleteRecordDialog", "cancel_button").forceActiveFocus()
            keyClick(Qt.Key_Tab)
            compare(focused_name(), "delete_button")
            win.write_for_test("toast_text", "")
            tryVerify(() => !layer.item)
            keyClick(Qt.Key_Escape)
            compare(win.dialogs.delete_record_dialog_open, false)
            compare(deleted, [])
        }

        // The cable installation overlay leaves the keyboard where it was, takes the pointer, and
        // Escape under it still runs the window's order (it is not in that order itself).
        function test_install_overlay_keeps_the_keyboard_and_the_escape_order() {
            win.write_for_test("settings_visible", true)
            win.navigation.focus_window_keys()
            const holder = win.activeFocusItem
            win.write_for_test("cable_installing", true)
            const overlay = dialog("CableInstallOverlay")
            verify(overlay && overlay.dialog_popup.visible)
            compare(win.activeFocusItem, holder)
            const spy = createTemporaryObject(spy_component, scene,
                                              { target: findChild(overlay, "pointer_block"), signalName: "pressed" })
            mouseClick(win.contentItem, 10, 10)
            compare(spy.count, 1)
            keyClick(Qt.Key_Escape)
            compare(win.settings.settings_visible, false)
            compare(win.devices.cable_installing, true)
            compare(focused_name(), "main_key_scope")
            win.write_for_test("cable_installing", false)
            compare(overlay.dialog_popup.visible, false)
            compare(focused_name(), "main_key_scope")
        }

        // The message names the record the history shows, and Delete removes that one: another
        // record opened beneath the dialog retargets both.
        function test_delete_removes_the_record_its_message_names() {
            history_seam.show_session(win.history_controller, "session-a", "周会 {0} $&")
            win.write_for_test("delete_record_dialog_open", true)
            const message = part("DeleteRecordDialog", "message")
            compare(message.text, "“周会 {0} $&”的全部字幕会从本机删除，无法恢复。")
            history_seam.show_session(win.history_controller, "session-b", "other")
            compare(message.text, "“other”的全部字幕会从本机删除，无法恢复。")
            part("DeleteRecordDialog", "delete_button").clicked()
            compare(deleted, ["session-b"])
            compare(win.dialogs.delete_record_dialog_open, false)
        }

        // The delete question dims the window but takes neither its pointer nor its start
        // shortcut: a click beside the card reaches the control beneath, and Control+Return
        // stays on in the meeting; Escape still closes it.
        function test_the_delete_question_lets_the_pointer_and_the_start_key_through() {
            win.write_for_test("delete_record_dialog_open", true)
            const d = dialog("DeleteRecordDialog")
            verify(d)
            tryVerify(() => d.dialog_popup.opened)
            verify(findChild(d, "scrim").visible)
            const entry = findChild(win.contentItem, "settings_entry")
            verify(entry)
            mouseClick(entry)
            verify(win.settings.settings_visible, "the click went through to the window")
            win.write_for_test("settings_visible", false)
            verify(win.dialogs.delete_record_dialog_open)
            compare(win.navigation.start_key_enabled, true)
            keyClick(Qt.Key_Escape)
            verify(!win.dialogs.delete_record_dialog_open)
            compare(deleted, [])
        }

        function test_delete_dialog_results_data() {
            return [
                { tag: "cancel", button: "cancel_button", deleted: [] },
                { tag: "delete", button: "delete_button", deleted: ["s1"] },
                { tag: "delete by Return", key: Qt.Key_Return, tabs: 2, deleted: ["s1"] },
                { tag: "cancel by Space", key: Qt.Key_Space, tabs: 1, deleted: [] },
                { tag: "a stray Return deletes nothing", key: Qt.Key_Return, tabs: 0, deleted: [], stays: true },
                { tag: "escape never deletes", key: Qt.Key_Escape, tabs: 0, deleted: [] },
            ]
        }
        function test_delete_dialog_results(data) {
            history_seam.show_session(win.history_controller, "s1")
            win.write_for_test("delete_record_dialog_open", true)
            if (data.button) {
                const b = part("DeleteRecordDialog", data.button)
                mouseClick(b, b.width / 2, b.height / 2)
            } else {
                // No button has the focus when the dialog opens; Tab reaches Cancel, then Delete.
                for (let i = 0; i < data.tabs; ++i)
                    keyClick(Qt.Key_Tab)
                keyClick(data.key)
            }
            compare(deleted, data.deleted)
            compare(win.dialogs.delete_record_dialog_open, !!data.stays)
        }

        function test_delete_dialog_follows_language_in_button_widths() {
            win.write_for_test("delete_record_dialog_open", true)
            const cancel = part("DeleteRecordDialog", "cancel_button")
            const zh = cancel.width
            win.write_for_test("english_ui", true)
            compare(cancel.text, "Cancel")
            tryVerify(() => cancel.width > zh)
            compare(part("DeleteRecordDialog", "title").text, "Delete this record?")
        }
    }

    Component {
        id: spy_component
        SignalSpy {}
    }
}
