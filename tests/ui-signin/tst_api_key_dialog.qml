import QtQuick
import QtTest
import Vokari.Ui

// The API key dialog on the real window: the key check (trimmed, then counted in user-perceived
// characters), the Qwen workspace step, closing only once the key was stored, and the typed key
// leaving the window's state however the dialog closes.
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
        name: "ApiKeyDialog"
        when: windowShown

        property var win: null
        // What the key-save handler answers: the save's outcome and the dialog's line.
        property int store_result: 1
        property string store_message: ""
        property var stored: []
        property int workspace_result: 0
        property var workspaces: []

        function store(provider, key) {
            stored.push([provider, key])
            key_save_seam.answer(win.service_keys, store_result, store_message)
        }
        function save_workspace(id) {
            workspaces.push(id)
            win.write_for_test("workspace_save_state", workspace_result)
            if (workspace_result === 0)
                win.write_for_test("workspace_id_text", id.replace(/^https:\/\//, "").replace(/\..*$/, ""))
        }

        function init() {
            store_result = 1
            store_message = ""
            stored = []
            workspace_result = 0
            workspaces = []
            win = createTemporaryObject(window_component, scene)
            win.service_keys.key_save_requested.connect(store)
            win.service_keys.workspace_save_requested.connect(save_workspace)
            win.show()
            win.requestActivate()
            tryVerify(() => win.active)
        }
        function cleanup() {
            Theme.dark_mode = false
        }

        function open(provider) {
            win.write_for_test("service_provider", provider)
            win.write_for_test("low_balance", true)
            const dialog = dialog_item()
            verify(dialog)
            return dialog
        }
        function dialog_item() {
            return findChild(win.contentItem, "ApiKeyDialog")
        }
        function part(name) {
            return findChild(dialog_item(), name)
        }
        function type_key(text) {
            part("key_field").focus_input()
            for (const c of text)
                keyClick(c)
        }

        function test_check_data() {
            return [
                { tag: "11 letters", provider: 0, key: "abcdefghijk", message: "密钥看起来不完整，请检查是否整段粘贴" },
                { tag: "12 letters", provider: 0, key: "abcdefghijkl", stores: "abcdefghijkl" },
                { tag: "11 letters and a space is still short", provider: 0, key: "abcdefghijk ",
                  message: "密钥看起来不完整，请检查是否整段粘贴" },
                { tag: "spaces around a whole key are dropped", provider: 2, key: "  sk-abcdefghijkl \t", stores: "sk-abcdefghijkl" },
                { tag: "only spaces", provider: 1, key: "    ", message: "密钥看起来不完整，请检查是否整段粘贴" },
                { tag: "combining accents count once", provider: 0, key: "e\u0301".repeat(11),
                  message: "密钥看起来不完整，请检查是否整段粘贴" },
                { tag: "twelve CJK characters", provider: 0, key: "密钥密钥密钥密钥密钥密钥", stores: "密钥密钥密钥密钥密钥密钥" },
                { tag: "short key for Qwen is reported before the workspace", provider: 3, key: "abc",
                  workspace: "not a workspace", message: "密钥看起来不完整，请检查是否整段粘贴" },
            ]
        }
        function test_check(data) {
            open(data.provider)
            win.write_for_test("api_key_input", data.key)
            if (data.workspace !== undefined)
                win.write_for_test("key_dialog_workspace_text", data.workspace)
            part("save_button").clicked()
            if (data.message !== undefined) {
                compare(win.service_page.api_key_dialog_message, data.message)
                compare(stored, [])
                compare(workspaces, [])
                verify(dialog_item())
                compare(win.service_page.api_key_input, data.key)
            } else {
                compare(stored, [[data.provider, data.stores]])
                compare(win.account.low_balance, false)
                compare(win.service_page.api_key_input, "")
                verify(!dialog_item())
            }
        }

        function test_the_message_shows_in_the_interface_language_and_an_edit_clears_it() {
            open(0)
            type_key("short")
            keyClick(Qt.Key_Return)
            compare(part("key_field").error_text, "密钥看起来不完整，请检查是否整段粘贴")
            win.write_for_test("english_ui", true)
            compare(part("key_field").error_text, "This key looks incomplete. Check that you pasted all of it.")
            // The error line is inside the card.
            const line = findChild(part("key_field"), "error_line")
            verify(line.mapToItem(part("card"), 0, 0).y + line.height <= part("button_row").mapToItem(part("card"), 0, 0).y)
            keyClick(Qt.Key_X)
            compare(win.service_page.api_key_dialog_message, "")
        }

        // A message that arrives as the dialog opens still makes room for its line, and the
        // field shrinks back once it is cleared.
        function test_a_message_on_opening_grows_the_key_field() {
            open(1)
            win.write_for_test("api_key_dialog_message", "密钥看起来不完整，请检查是否整段粘贴")
            const field = part("key_field")
            tryCompare(field, "height", 58)
            const line = findChild(field, "error_line")
            verify(line.mapToItem(part("card"), 0, 0).y + line.height <= part("button_row").mapToItem(part("card"), 0, 0).y)
            win.write_for_test("api_key_dialog_message", "")
            tryCompare(field, "height", 38)
        }

        // A message longer than the dialog is wide (a refused key's reason, a damaged credentials
        // file's copy) wraps inside the card, in both languages, and the card grows to keep it
        // above the buttons.
        function test_a_long_message_wraps_inside_the_card_data() {
            return [
                { tag: "chinese", english: false,
                  message: "凭据文件无法读取，未保存。再次保存：保留损坏的文件为 credentials.dpapi.bad.2 并新建" },
                { tag: "english", english: true,
                  message: "The service refused the API key: Incorrect API key provided: sk-abc***xyz. You can find your API key at https://platform.example/account/api-keys." },
            ]
        }
        function test_a_long_message_wraps_inside_the_card(data) {
            win.write_for_test("english_ui", data.english)
            open(0)
            const short_card = part("card").height
            win.write_for_test("api_key_dialog_message", data.message)
            const field = part("key_field")
            const line = findChild(field, "error_line")
            tryVerify(() => line.lineCount > 1)
            tryVerify(() => field.height > 58)
            const card = part("card")
            const left = line.mapToItem(card, 0, 0)
            verify(left.x >= 0 && left.x + line.width <= card.width, "line from " + left.x + " wide " + line.width)
            verify(line.width <= field.width)
            verify(line.contentWidth <= field.width, "text " + line.contentWidth + " wide")
            verify(left.y + line.height <= part("button_row").mapToItem(card, 0, 0).y)
            compare(card.height, short_card + field.height - 38)
            win.write_for_test("api_key_dialog_message", "")
            tryCompare(field, "height", 38)
            compare(card.height, short_card)
            win.write_for_test("english_ui", false)
        }

        function test_a_failed_save_keeps_the_dialog_and_shows_why_data() {
            return [
                { tag: "file not written", result: 2, text: "仅本次运行可用 · 保存失败" },
                { tag: "credentials unreadable", result: 3, text: "密钥保存失败，请检查配置" },
                { tag: "handler gave no text", result: 0, text: "" },
            ]
        }
        function test_a_failed_save_keeps_the_dialog_and_shows_why(data) {
            store_result = data.result
            store_message = data.text
            open(0)
            win.write_for_test("api_key_input", "abcdefghijklmnop")
            part("save_button").clicked()
            verify(dialog_item())
            compare(win.account.low_balance, true)
            compare(win.service_page.api_key_dialog_message, data.text !== "" ? data.text : "密钥保存失败，请检查配置")
            verify(part("key_field").error_text !== "")
            // Saving again once the store works closes the dialog.
            store_result = 1
            part("save_button").clicked()
            verify(!dialog_item())
        }

        function test_enter_submits_even_while_save_is_disabled() {
            open(0)
            compare(part("save_button").enabled, false)
            compare(part("save_button").opacity, 0.45)
            keyClick(Qt.Key_Return)
            compare(win.service_page.api_key_dialog_message, "")
            verify(dialog_item())
            type_key("abcdefghijklm")
            verify(part("save_button").enabled)
            keyClick(Qt.Key_Return)
            compare(stored, [[0, "abcdefghijklm"]])
        }

        function test_signed_out_does_nothing_and_sign_out_forgets_the_key() {
            open(0)
            win.write_for_test("api_key_input", "abcdefghijklmnop")
            win.write_for_test("api_key_extra_input", "extra")
            win.write_for_test("signed_in", false)
            verify(!dialog_item())
            compare(win.service_page.api_key_input, "")
            compare(win.service_page.api_key_extra_input, "")
            compare(stored, [])
        }

        function test_qwen_workspace_data() {
            return [
                { tag: "workspace alone", key: "", workspace: " ws-123 ", saved: ["ws-123"], keys: [], closes: true },
                { tag: "empty workspace clears it", key: "", workspace: "", saved: [""], keys: [], closes: true },
                { tag: "url and key", key: "abcdefghijklm", workspace: "https://ws-9.example.cn/v1", saved: ["https://ws-9.example.cn/v1"],
                  keys: [[3, "abcdefghijklm"]], closes: true, entry: "ws-9" },
                { tag: "invalid workspace keeps the key", key: "abcdefghijklm", workspace: "bad", result: 1, saved: ["bad"],
                  keys: [], closes: false, message: "请输入北京业务空间 ID 或完整 API URL" },
                { tag: "settings not written", key: "abcdefghijklm", workspace: "ws-1", result: 2, saved: ["ws-1"],
                  keys: [], closes: false, message: "业务空间保存失败，请重新保存" },
            ]
        }
        function test_qwen_workspace(data) {
            workspace_result = data.result !== undefined ? data.result : 0
            open(3)
            compare(part("card").height, 300)
            verify(part("workspace_slot").item)
            win.write_for_test("api_key_input", data.key)
            win.write_for_test("key_dialog_workspace_text", data.workspace)
            verify(part("save_button").enabled)
            part("save_button").clicked()
            compare(workspaces, data.saved)
            compare(stored, data.keys)
            compare(!!dialog_item(), !data.closes)
            if (data.message !== undefined) {
                compare(win.service_page.api_key_dialog_message, data.message)
                compare(win.service_page.api_key_input, data.key)
            }
            if (data.entry !== undefined)
                compare(win.service_page.key_dialog_workspace_text, data.entry)
        }

        // The workspace's write ends after the click: the key waits for its outcome, and a second
        // click meanwhile starts nothing.
        function test_the_key_waits_for_a_workspace_write_that_ends_later_data() {
            return [
                { tag: "saved", outcome: WindowEnums.Saved, keys: [[3, "abcdefghijklm"]], closes: true },
                { tag: "not written", outcome: WindowEnums.WriteFailed, keys: [], closes: false,
                  message: "业务空间保存失败，请重新保存" },
            ]
        }
        function test_the_key_waits_for_a_workspace_write_that_ends_later(data) {
            workspace_result = WindowEnums.SavePending
            open(3)
            win.write_for_test("api_key_input", "abcdefghijklm")
            win.write_for_test("key_dialog_workspace_text", "ws-5")
            part("save_button").clicked()
            part("save_button").clicked()
            compare(workspaces, ["ws-5"])
            compare(stored, [])
            verify(dialog_item())
            if (data.outcome === WindowEnums.Saved)
                win.write_for_test("workspace_id_text", "ws-5")
            win.write_for_test("workspace_save_state", data.outcome)
            compare(stored, data.keys)
            compare(!!dialog_item(), !data.closes)
            if (data.message !== undefined)
                compare(win.service_page.api_key_dialog_message, data.message)
        }

        function test_provider_switch_reshapes_the_card() {
            open(3)
            const card = part("card")
            compare(card.height, 300)
            compare(card.y, (880 - 300) / 2)
            win.write_for_test("service_provider", 0)
            compare(card.height, 250)
            compare(card.y, (880 - 250) / 2)
            verify(!part("workspace_slot").item)
            compare(part("service_name").text, "豆包同声传译")
        }

        function test_clicks_on_the_card_keep_the_typed_key_and_the_scrim_closes() {
            open(0)
            win.write_for_test("api_key_input", "abcdefghijklmnop")
            const card = part("card")
            mouseClick(card, 8, 8)
            mouseClick(card, 200, card.height - 10)
            verify(dialog_item())
            compare(win.service_page.api_key_input, "abcdefghijklmnop")
            mouseClick(dialog_item(), 10, 10)
            verify(!dialog_item())
            compare(win.service_page.api_key_input, "")
        }

        function test_escape_and_cancel_forget_the_key_and_reopening_starts_empty() {
            open(0)
            type_key("secret-key")
            keyClick(Qt.Key_Escape)
            verify(!dialog_item())
            compare(win.service_page.api_key_input, "")
            open(0)
            compare(part("key_field").text, "")
            win.write_for_test("api_key_input", "another-secret")
            mouseClick(part("cancel_button"))
            verify(!dialog_item())
            compare(win.service_page.api_key_input, "")
        }

        function test_the_key_is_masked_and_named() {
            open(0)
            type_key("abc")
            const input = findChild(part("key_field"), "input")
            compare(input.echoMode, TextInput.Password)
            verify(input.displayText.indexOf("abc") < 0)
            verify(part("key_field").accessible_label !== "")
        }

        function test_guide_clears_the_last_error_and_names_the_service() {
            const guide = createTemporaryObject(spy_component, scene, { target: win.service_keys, signalName: "key_guide_requested" })
            open(3)
            win.write_for_test("key_guide_error_text", "服务网页地址无效")
            mouseClick(part("guide_button"))
            compare(win.service_page.key_guide_error_text, "")
            compare(guide.count, 1)
            compare(guide.signalArguments[0][0], 3)
            verify(dialog_item())
        }

        // The focus stays inside the dialog: a cycle of Tab and of Shift+Tab.
        function test_focus_cycle_data() {
            return [
                { tag: "empty key, Doubao", provider: 0, key: "", tab: ["cancel", "key", "cancel"], backtab: ["cancel", "guide", "key"] },
                { tag: "typed key", provider: 0, key: "abcdefghijklm", tab: ["cancel", "save", "key"], backtab: ["save", "cancel", "guide", "key"] },
                { tag: "Qwen", provider: 3, key: "", tab: ["cancel", "save", "key"], backtab: ["save", "cancel", "guide", "workspace", "key"] },
            ]
        }
        function test_focus_cycle(data) {
            open(data.provider)
            win.write_for_test("api_key_input", data.key)
            const stops = {
                key: findChild(part("key_field"), "input"),
                cancel: part("cancel_button"),
                save: part("save_button"),
                guide: part("guide_button"),
                workspace: part("workspace_slot").item ? findChild(part("workspace_slot").item, "input") : null,
            }
            verify(stops.key.activeFocus)
            for (const name of data.tab) {
                keyClick(Qt.Key_Tab)
                verify(stops[name].activeFocus, "tab to " + name)
            }
            part("key_field").focus_input()
            for (const name of data.backtab) {
                keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
                verify(stops[name].activeFocus, "shift+tab to " + name)
            }
        }
    }
}
