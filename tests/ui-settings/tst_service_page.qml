import QtQuick
import QtTest
import Vokari.Ui
import "../ui-support/Layout.js" as Layout

// The translation service page on the real window: its column and what exists when, the
// service cards and their states, the key row and its dialog, the workspace entry that is
// handed over only when committed, the guide card, the voice field, the route sentence and the
// Qwen route languages.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        SettingsTestWindow {
            // The window's first states, set through the tests' seam.
            Component.onCompleted: {
                write_for_test("settings_page", WindowEnums.ServicePage)
                write_for_test("doubao_voice_options", ["温柔女声", "沉稳男声", "活力女声", "我的音色"])
                write_for_test("doubao_voice_index", 1)
                write_for_test("qwen_voice_options", ["Tina", "Cindy", "Ethan", "Serena", "Harvey", "Raymond", "Nova", "Saved"])
                write_for_test("qwen_voice_index", 0)
            }
        }
    }
    Component {
        id: spy_component
        SignalSpy {}
    }

    TestCase {
        id: test
        name: "ServicePage"
        when: windowShown

        property var win: null

        function init() {
            win = createTemporaryObject(window_component, scene)
            win.show()
            win.requestActivate()
            tryCompare(win, "active", true)
            waitForRendering(win.contentItem)
        }
        function cleanup() {
            Theme.dark_mode = false
            UiText.english = false
        }

        function find(name) { return findChild(win.contentItem, name) }
        function page() { return find("ServiceSettingsPage") }
        function spy(signal_name, target) {
            return createTemporaryObject(spy_component, scene, { target: target || win, signalName: signal_name })
        }
        function show(item) {
            const viewport = findChild(page(), "settings_page_viewport")
            Layout.laid_out(this, item)
            const top = viewport.mapToItem(win.contentItem, 0, 0).y
            const at = item.mapToItem(win.contentItem, 0, 0).y
            const most = Math.max(0, viewport.contentHeight - viewport.height)
            viewport.contentY = Math.max(0, Math.min(viewport.contentY + at - top - 40, most))
            return Layout.laid_out(this, item)
        }
        function card(service) { return find("ServiceCard_" + service) }
        function card_y(service) { return card(service).mapToItem(page(), 0, 0).y }

        function test_the_column_order_and_geometry() {
            verify(page())
            compare(find("LanguagesHeading").height, 31.5)
            compare(find("TranslationServiceHeading").height, 47.5)
            const order = [3, 0, 1, 2]
            for (let i = 0; i < 4; ++i) {
                compare(card(order[i]).x, 28)
                compare(card(order[i]).width, page().block_width)
                if (i > 0)
                    compare(card_y(order[i]), card_y(order[i - 1]) + card(order[i - 1]).height, "card " + i)
            }
            // The last card has no separator and is 1 px lower than the same content above it.
            verify(!findChild(card(2), "separator").visible)
            compare(card(2).height, card(1).height - 1)
            compare(find("ServiceSettingsHeading").title, "豆包同声传译 设置")
            const key_row = find("ServiceKeyRow")
            compare(key_row.mapToItem(page(), 0, 0).y,
                    find("ServiceSettingsHeading").mapToItem(page(), 0, 0).y + 47.5)
            verify(find("ApiKeyGuideCard"))
            compare(find("QwenWorkspaceSettingRow"), null)
            verify(find("VoiceChoiceField"))
            verify(find("KeyStorageFootnote"))
            compare(find("key_storage_note").text, "在此保存的密钥写入本机私有文件（权限 0600），不会写入 settings.toml。")
        }

        // The measuring copies (the language note, the header's service name) are hidden, not
        // merely clipped to nothing: some scene graph backends draw what an empty clip holds.
        function test_no_text_stands_in_an_empty_clip() {
            win.write_for_test("service_provider", 0)
            wait(0)
            verify(find("SpeakLanguageField"))
            const drawn = []
            function walk(item, clipped_away) {
                if (!item.visible)
                    return
                if (clipped_away && typeof item.text === "string" && item.text !== "")
                    drawn.push(item.objectName + ": " + item.text)
                const empty = item.clip && (item.width <= 0 || item.height <= 0)
                for (let i = 0; i < item.children.length; ++i)
                    walk(item.children[i], clipped_away || empty)
            }
            walk(win.contentItem, false)
            compare(drawn, [])
        }

        function test_what_exists_for_each_service_data() {
            return [
                { tag: "doubao", service: 0, workspace: false, guide: true, voice: true, heading: "豆包同声传译 设置" },
                { tag: "gemini", service: 1, workspace: false, guide: false, voice: false, heading: "Gemini Live 设置" },
                { tag: "openai", service: 2, workspace: false, guide: false, voice: false, heading: "OpenAI Realtime 设置" },
                { tag: "qwen", service: 3, workspace: true, guide: true, voice: true, heading: "千问 Live 设置" },
                { tag: "unknown", service: 4, workspace: false, guide: false, voice: false, heading: "" },
            ]
        }
        function test_what_exists_for_each_service(data) {
            win.write_for_test("service_provider", data.service)
            wait(0)
            compare(find("QwenWorkspaceSettingRow") !== null, data.workspace)
            compare(find("ApiKeyGuideCard") !== null, data.guide)
            compare(find("VoiceChoiceField") !== null, data.voice)
            compare(find("ServiceSettingsHeading").title, data.heading)
            compare(find("ServiceSettingsHeading").height, 47.5)
        }

        function test_signed_out_keeps_the_key_band_and_drops_the_service_section() {
            const band = find("ServiceKeyRow").height
            win.write_for_test("signed_in", false)
            wait(0)
            compare(find("ServiceCard_3"), null)
            compare(find("ServiceSettingsHeading"), null)
            compare(find("ApiKeyGuideCard"), null)
            const row = find("ServiceKeyRow")
            verify(!findChild(row, "key_row_content").visible)
            compare(row.height, band)
            // The band follows the service note directly.
            const note = find("PersonalApiNote")
            tryVerify(() => row.mapToItem(page(), 0, 0).y === note.mapToItem(page(), 0, 0).y + note.height)
        }

        function test_card_states_data() {
            return [
                { tag: "qwen chosen with key", service: 3, chosen: 3, keys: [false, false, false, true], session: false,
                  enabled: true, selected: true, green: true, badge: "密钥已配置" },
                { tag: "doubao without key", service: 0, chosen: 3, keys: [false, false, false, true], session: false,
                  enabled: true, selected: false, green: false, badge: "未配置" },
                { tag: "gemini with a key is still not offered", service: 1, chosen: 1, keys: [true, true, true, true], session: false,
                  enabled: false, selected: false, green: false, badge: "即将上架" },
                { tag: "openai", service: 2, chosen: 0, keys: [false, false, false, false], session: false,
                  enabled: false, selected: false, green: false, badge: "即将上架" },
                { tag: "during a session the choice still shows", service: 0, chosen: 0, keys: [true, false, false, false], session: true,
                  enabled: false, selected: true, green: true, badge: "密钥已配置" },
            ]
        }
        function test_card_states(data) {
            win.write_for_test("provider_flags", data.keys)
            win.write_for_test("service_provider", data.chosen)
            win.write_for_test("session_active", data.session)
            wait(0)
            const c = card(data.service)
            compare(c.card_enabled, data.enabled)
            compare(c.selected, data.selected)
            compare(findChild(c, "ServiceCardDot").active, data.selected)
            compare(c.badge_green, data.green)
            compare(c.badge_text, data.badge)
            compare(findChild(c, "badge_text").color, data.green ? Qt.color("#127A3A") : Qt.color("#6B6B6B"))
            compare(c.accessible_label, c.short_name + " · " + c.full_name + " · " + data.badge)
        }

        function test_a_card_click_or_key_chooses_only_an_offered_service() {
            const chosen = spy("service_provider_requested", win.service_keys)
            mouseClick(show(card(1)))
            mouseClick(show(card(2)))
            compare(chosen.count, 0)
            mouseClick(show(card(3)))
            compare(chosen.count, 1)
            compare(chosen.signalArguments[0][0], 3)
            compare(win.service_page.service_provider, 3)
            // A click takes no keyboard focus and shows no ring.
            verify(!findChild(card(3), "card_keys").activeFocus)
            compare(findChild(card(3), "focus_ring").visible, false)
            const keys = findChild(card(0), "card_keys")
            keys.forceActiveFocus(Qt.TabFocusReason)
            verify(findChild(card(0), "focus_ring").visible)
            keyClick(Qt.Key_Space)
            compare(chosen.count, 2)
            compare(chosen.signalArguments[1][0], 0)
            keyClick(Qt.Key_A)
            compare(chosen.count, 2)
            // Another card clicked while this one holds the keyboard: no ring stays behind on it,
            // and the clicked one shows none; the next key shows the ring where the keys are.
            mouseClick(show(card(3)))
            compare(chosen.count, 3)
            verify(keys.activeFocus)
            compare(findChild(card(0), "focus_ring").visible, false)
            compare(findChild(card(3), "focus_ring").visible, false)
            keyClick(Qt.Key_A)
            verify(findChild(card(0), "focus_ring").visible)
        }

        function test_a_session_disables_the_cards_and_shows_the_busy_note() {
            const chosen = spy("service_provider_requested", win.service_keys)
            const heading_before = find("ServiceSettingsHeading").mapToItem(page(), 0, 0).y
            win.write_for_test("session_active", true)
            wait(0)
            const note = find("ServiceBusyNote")
            compare(note.text, "翻译进行中不能切换服务")
            compare(note.height, 22)
            tryVerify(() => find("ServiceSettingsHeading").mapToItem(page(), 0, 0).y === heading_before + 22)
            mouseClick(show(card(3)))
            compare(chosen.count, 0)
            verify(!find("VoiceChoiceField").enabled)
            UiText.english = true
            compare(note.text, "Stop translating before changing service")
            win.write_for_test("session_active", false)
            wait(0)
            compare(find("ServiceBusyNote"), null)
        }

        function test_key_status_line_data() {
            return [
                { tag: "nothing stored", status: WindowEnums.KeyMissing, keys: [false, false, false, false],
                  line: "未配置密钥", button: "设置密钥", english: "no key", english_button: "Set key" },
                { tag: "a stored key", status: WindowEnums.KeyPresent, keys: [true, false, false, false],
                  line: "密钥已配置", button: "更换密钥", english: "Key configured", english_button: "Replace key" },
                { tag: "just saved", status: WindowEnums.KeySavedOnDevice, keys: [true, false, false, false],
                  line: "已保存到本机文件", button: "更换密钥", english: "Saved on this device", english_button: "Replace key" },
                // The saved notice never vouches for a service without a key.
                { tag: "saved notice for a service without a key", status: WindowEnums.KeySavedOnDevice,
                  keys: [false, false, false, true], line: "未配置密钥", button: "设置密钥", english: "no key", english_button: "Set key" },
                { tag: "this run only", status: WindowEnums.KeyForThisRun, keys: [true, false, false, false],
                  line: "仅本次运行可用 · 保存失败", button: "更换密钥",
                  english: "Available for this run only · save failed", english_button: "Replace key" },
                { tag: "a short flag list", status: WindowEnums.KeyMissing, keys: [],
                  line: "未配置密钥", button: "设置密钥", english: "no key", english_button: "Set key" },
            ]
        }
        function test_key_status_line(data) {
            win.write_for_test("key_status", data.status)
            win.write_for_test("provider_flags", data.keys)
            wait(0)
            compare(find("key_status_line").text, data.line)
            compare(find("ServiceKeyButton").text, data.button)
            // The line is made from the state in the language shown now.
            UiText.english = true
            wait(0)
            compare(find("key_status_line").text, data.english)
            compare(find("ServiceKeyButton").text, data.english_button)
        }

        function test_the_key_button_opens_the_dialog_with_the_stored_workspace() {
            win.write_for_test("workspace_id_text", "ws1")
            const button = find("ServiceKeyButton")
            compare(button.width, findChild(button, "label").implicitWidth + 26)
            mouseClick(show(button))
            compare(win.account.low_balance, true)
            compare(win.service_page.key_dialog_workspace_text, "ws1")
            tryVerify(() => find("ApiKeyDialog") !== null)
        }

        // A key saved in the dialog leaves the settings page where it was: the dialog closes and the
        // keyboard comes back to the key button without moving the page.
        function test_saving_a_key_keeps_the_page_in_place() {
            const button = find("ServiceKeyButton")
            const viewport = findChild(page(), "settings_page_viewport")
            mouseClick(show(button))
            tryVerify(() => find("ApiKeyDialog") !== null)
            const dialog = find("ApiKeyDialog")
            tryVerify(() => dialog.dialog_popup.opened)
            const place = viewport.contentY
            verify(place > 0, "the page was scrolled to the key row")
            win.write_for_test("provider_flags", [true, true, true, true, true, true])
            key_save_seam.answer(win.service_keys, WindowEnums.KeySavedToFile, "Key saved")
            dialog.close()
            tryVerify(() => find("ApiKeyDialog") === null)
            waitForRendering(win.contentItem)
            compare(viewport.contentY, place)
        }

        // The keyboard comes back from the key dialog to the drop-down last chosen with the pointer,
        // high up the page: the page stays where the wheel took it. Tab still brings a control out
        // of sight into view.
        function test_focus_back_from_the_key_dialog_keeps_the_scrolled_page_data() {
            return [{ tag: "Cancel clicked", escape: false }, { tag: "Escape", escape: true }]
        }
        function test_focus_back_from_the_key_dialog_keeps_the_scrolled_page(data) {
            win.write_for_test("slot_input_language_rows", ["中文", "English", "日本語", "Deutsch"])
            win.write_for_test("slot_output_language_rows", ["中文", "English"])
            win.write_for_test("slot_language_indexes", [0, 1, 1, 0])
            win.write_for_test("slot_languages_active", true)
            tryVerify(() => find("LanguageRouteSelector_0") !== null)
            const viewport = findChild(page(), "settings_page_viewport")
            const combo = findChild(find("LanguageRouteSelector_0"), "route_language_combo")
            mouseClick(Layout.laid_out(this, combo))
            tryVerify(() => combo.popup.opened)
            const list = combo.popup.contentItem
            tryVerify(() => list.itemAtIndex(3) !== null && !isPolishScheduled(list))
            mouseClick(list.itemAtIndex(3))
            tryVerify(() => !combo.popup.opened)
            verify(combo.activeFocus, "the drop-down chosen with the pointer holds the keyboard")
            const button = find("ServiceKeyButton")
            const in_view = () => {
                const r = button.mapToItem(viewport, 0, 0, button.width, button.height)
                return r.y >= 0 && r.y + r.height <= viewport.height
            }
            for (let i = 0; i < 60 && !in_view(); ++i)
                mouseWheel(viewport, viewport.width / 2, viewport.height / 2, 0, -120)
            verify(in_view(), "the wheel brought the key button into view")
            const place = viewport.contentY
            verify(place > 0)
            mouseClick(button)
            tryVerify(() => find("ApiKeyDialog") !== null)
            const dialog = find("ApiKeyDialog")
            tryVerify(() => dialog.dialog_popup.opened)
            keyClick("k")
            if (data.escape)
                keyClick(Qt.Key_Escape)
            else
                mouseClick(findChild(dialog, "cancel_button"))
            tryVerify(() => find("ApiKeyDialog") === null)
            waitForRendering(win.contentItem)
            compare(viewport.contentY, place)
            // Tab from the drop-down reaches the next one, far above the view, and shows it.
            keyClick(Qt.Key_Tab)
            const reached = win.activeFocusItem
            verify(reached !== combo)
            const r = reached.mapToItem(viewport, 0, 0, reached.width, reached.height)
            verify(r.y >= 0 && r.y + r.height <= viewport.height, "Tab reached " + reached + " at " + r.y)
            verify(viewport.contentY < place)
        }

        // No handler here: the state a handler writes when it takes an entry and saves it later.
        function type_workspace(field, letters) {
            win.write_for_test("workspace_save_state", WindowEnums.SavePending)
            field.focus_input()
            keySequence("Ctrl+A")
            for (const letter of letters)
                keyClick(letter)
        }

        function test_every_edit_of_the_workspace_is_handed_over_at_once() {
            win.write_for_test("service_provider", 3)
            win.write_for_test("workspace_id_text", "old-id")
            wait(0)
            const saves = spy("workspace_save_requested", win.service_keys)
            const field = find("QwenWorkspaceSettingField")
            compare(field.text, "old-id")
            type_workspace(field, "https")
            compare(saves.count, 5)
            compare(saves.signalArguments.map(a => a[0]), ["h", "ht", "htt", "http", "https"])
            compare(field.text, "https")
            // The refusal the application would write shows under the text as typed.
            win.write_for_test("workspace_save_state", WindowEnums.Invalid)
            compare(field.error_text, "业务空间 ID 或北京 API URL 无效")
            compare(field.text, "https")
            // Return and leaving the field hand nothing over again.
            keyClick(Qt.Key_Return)
            find("ServiceKeyButton").forceActiveFocus(Qt.TabFocusReason)
            compare(saves.count, 5)
        }

        // Typing and then closing the settings, or choosing another page, with the mouse at once:
        // neither click takes the focus from the field, and the entry has been handed over already.
        function test_a_typed_workspace_is_handed_over_before_the_row_goes_data() {
            return [
                { tag: "close button", click: "SettingsCloseButton", closes: true },
                { tag: "beside the panel", at: [8, 8], closes: true },
                { tag: "another page", click: "SettingsNavItem2", closes: false },
            ]
        }
        function test_a_typed_workspace_is_handed_over_before_the_row_goes(data) {
            win.write_for_test("service_provider", 3)
            win.write_for_test("workspace_id_text", "old-id")
            wait(0)
            const saves = spy("workspace_save_requested", win.service_keys)
            const field = find("QwenWorkspaceSettingField")
            type_workspace(field, "ws-new")
            if (data.click) {
                const target = find(data.click)
                verify(target, data.click)
                mouseClick(target)
            } else {
                mouseClick(win.contentItem, data.at[0], data.at[1])
            }
            compare(win.settings.settings_visible, !data.closes)
            compare(find("QwenWorkspaceSettingRow"), null)
            compare(saves.count, 6)
            compare(saves.signalArguments[5][0], "ws-new")
        }

        function test_a_workspace_saved_later_shows_the_id_the_application_took() {
            win.write_for_test("service_provider", 3)
            win.write_for_test("workspace_id_text", "old-id")
            wait(0)
            const field = find("QwenWorkspaceSettingField")
            type_workspace(field, "ws-7.x")
            compare(field.text, "ws-7.x")
            win.write_for_test("workspace_id_text", "ws-7")
            win.write_for_test("workspace_save_state", WindowEnums.Saved)
            compare(field.text, "ws-7")
        }

        // The entry lives in the window, not in the row: a row made afresh (the settings opened
        // again, the page chosen again) shows what was typed with its refusal or its failed save;
        // once an entry is saved, from here or from the key dialog, the row shows the stored id.
        function test_a_row_made_afresh_keeps_the_entry_and_its_error_data() {
            const refused = "业务空间 ID 或北京 API URL 无效"
            const unsaved = "业务空间保存失败，请重新保存"
            return [
                { tag: "refused, settings reopened", state: WindowEnums.Invalid, again: "reopen", text: "bad id", error: refused },
                { tag: "refused, page chosen again", state: WindowEnums.Invalid, again: "page", text: "bad id", error: refused },
                { tag: "not written, settings reopened", state: WindowEnums.WriteFailed, again: "reopen", text: "bad id", error: unsaved },
                { tag: "saved meanwhile", state: WindowEnums.Invalid, again: "reopen", saved_meanwhile: "ws-key", text: "ws-key", error: "" },
            ]
        }
        function test_a_row_made_afresh_keeps_the_entry_and_its_error(data) {
            win.write_for_test("service_provider", 3)
            win.write_for_test("workspace_id_text", "ws-good")
            wait(0)
            type_workspace(find("QwenWorkspaceSettingField"), "bad id")
            win.write_for_test("workspace_save_state", data.state)
            if (data.again === "reopen") {
                mouseClick(find("SettingsCloseButton"))
                compare(find("QwenWorkspaceSettingRow"), null)
            } else {
                mouseClick(find("SettingsNavItem2"))
                tryVerify(() => find("QwenWorkspaceSettingRow") === null)
            }
            if (data.saved_meanwhile) {
                win.write_for_test("workspace_id_text", data.saved_meanwhile)
                win.write_for_test("workspace_save_state", WindowEnums.Saved)
            }
            if (data.again === "reopen")
                win.write_for_test("settings_visible", true)
            else
                win.write_for_test("settings_page", WindowEnums.ServicePage)
            tryVerify(() => find("QwenWorkspaceSettingField") !== null)
            const field = find("QwenWorkspaceSettingField")
            compare(field.text, data.text)
            compare(field.error_text, data.error)
            // Typing on from there hands the new entry over, and its save shows the id taken.
            const saves = spy("workspace_save_requested", win.service_keys)
            type_workspace(field, "ws-9")
            compare(saves.signalArguments[saves.count - 1][0], "ws-9")
            win.write_for_test("workspace_id_text", "ws-9")
            win.write_for_test("workspace_save_state", WindowEnums.Saved)
            compare(field.text, "ws-9")
            compare(field.error_text, "")
            compare(win.service_page.workspace_entry_text, "")
        }

        function test_the_guide_card_clears_its_error_and_asks_for_the_guide() {
            win.write_for_test("service_provider", 3)
            win.write_for_test("key_guide_error_text", "无法打开系统浏览器")
            wait(0)
            compare(find("guide_description").text, "无法打开系统浏览器")
            const opens = spy("key_guide_requested", win.service_keys)
            mouseClick(show(find("OpenGuideButton")))
            compare(opens.count, 1)
            compare(opens.signalArguments[0][0], 3)
            compare(win.service_page.key_guide_error_text, "")
            compare(find("guide_description").text, "在哪里获取千问、豆包密钥、在哪里填写，以及常见错误的处理")
        }

        // A guide the browser did not open: its address stays on the card in the shared link
        // panel, ready to copy or to open again; its sentence says what failed, once.
        function test_the_guide_card_offers_the_unopened_address_data() {
            return [
                { tag: "chinese", english: false, button: "复制链接" },
                { tag: "english", english: true, button: "Copy link" },
            ]
        }
        function test_the_guide_card_offers_the_unopened_address(data) {
            UiText.english = data.english
            win.write_for_test("english_ui", data.english)
            win.write_for_test("service_provider", 3)
            const address = "https://vokari.example/guides/api-keys?lang=zh"
            win.write_for_test("key_guide_address", address)
            win.write_for_test("key_guide_error_text", "无法打开系统浏览器")
            wait(0)
            const card = find("ApiKeyGuideCard")
            const panel = find("GuideLinkPanel")
            const field = findChild(panel, "link_field")
            verify(panel.visible)
            compare(field.text, address)
            compare(field.read_only, true)
            const copy = findChild(panel, "copy_link_button")
            compare(copy.text, data.button)
            const description = find("guide_description")
            verify(description.text.indexOf(data.english ? "could not" : "无法打开") < 0, "said once, by the panel")
            const message = findChild(panel, "link_message")
            verify(message.mapToItem(card, 0, 0).y >= description.y + description.height + 12)
            verify(panel.y + panel.height <= card.height - 12)
            const copies = spy("copy_requested", win.settings_controller)
            mouseClick(show(copy))
            compare(copies.count, 1)
            compare(copies.signalArguments[0][0], address)
            // Opening again asks for the guide again and takes the address away with the error.
            const opens = spy("key_guide_requested", win.service_keys)
            mouseClick(show(findChild(panel, "reopen_button")))
            compare(opens.count, 1)
            compare(win.service_page.key_guide_address, "")
            verify(!find("GuideLinkPanel").visible)
            // An address with no error beside it shows nothing.
            win.write_for_test("key_guide_address", address)
            verify(!find("GuideLinkPanel").visible)
            // An error with no address stays in place of the description.
            win.write_for_test("key_guide_address", "")
            win.write_for_test("key_guide_error_text", "指南网页地址无效")
            verify(!find("GuideLinkPanel").visible)
            compare(description.text, RuntimeTextBridge.translate("指南网页地址无效", RuntimeTextBridge.revision))
        }

        // The unopened guide's panel belongs to the card: it goes when the card goes and when the
        // interface switches language, and does not come back with the card.
        function test_the_guide_panel_goes_with_its_screen_data() {
            return [
                { tag: "sign-out", leave: () => { win.write_for_test("signed_in", false) }, back: () => { win.write_for_test("signed_in", true) } },
                { tag: "settings closed", leave: () => { win.write_for_test("settings_visible", false) }, back: () => { win.write_for_test("settings_visible", true) } },
                { tag: "another page", leave: () => { win.write_for_test("settings_page", WindowEnums.GeneralPage) },
                  back: () => { win.write_for_test("settings_page", WindowEnums.ServicePage) } },
                { tag: "language switch", leave: () => { UiText.english = true; win.write_for_test("english_ui", true) }, back: () => {} },
            ]
        }
        function test_the_guide_panel_goes_with_its_screen(data) {
            win.write_for_test("service_provider", 3)
            win.write_for_test("key_guide_address", "https://vokari.example/guides/api-keys?lang=zh")
            win.write_for_test("key_guide_error_text", "无法打开系统浏览器")
            wait(0)
            verify(find("GuideLinkPanel").visible)
            data.leave()
            wait(0)
            compare(win.service_page.key_guide_error_text, "")
            compare(win.service_page.key_guide_address, "")
            data.back()
            wait(0)
            verify(find("ApiKeyGuideCard"), "the card is back")
            verify(!find("GuideLinkPanel").visible)
        }

        function test_the_voice_field_data() {
            return [
                { tag: "doubao row", service: 0, doubao: 1, qwen: 0, text: "沉稳男声" },
                { tag: "qwen row", service: 3, doubao: 1, qwen: 2, text: "Ethan" },
                { tag: "qwen saved voice gone", service: 3, doubao: 1, qwen: -1, text: "已保存的音色不可用，请重新选择" },
                { tag: "qwen gone does not touch doubao", service: 0, doubao: 2, qwen: -1, text: "活力女声" },
                { tag: "past the list", service: 0, doubao: 9, qwen: 0, text: "" },
            ]
        }
        function test_the_voice_field(data) {
            win.write_for_test("service_provider", data.service)
            win.write_for_test("doubao_voice_index", data.doubao)
            win.write_for_test("qwen_voice_index", data.qwen)
            wait(0)
            compare(find("VoiceChoiceField").value, data.text)
        }

        function test_the_voice_field_opens_and_closes_the_list() {
            const field = find("VoiceChoiceField")
            const box = findChild(field, "DeviceChoiceButton")
            compare(box.Accessible.role, Accessible.ComboBox)
            mouseClick(show(box))
            compare(win.devices.list_overlay_open, true)
            compare(win.devices.list_overlay_kind, WindowEnums.InSettings)
            // The list drops from the field.
            tryVerify(() => find("ListOverlay") !== null)
            const at = box.mapToItem(null, 0, 0)
            verify(find("ListOverlay").anchored)
            compare(find("ListOverlay").anchor, Qt.rect(at.x, at.y, 260, 38))
            verify(findChild(box, "focus_ring").visible)
            compare(findChild(box, "focus_ring").radius, 11)
            win.write_for_test("list_overlay_open", false)
            // The focus is back in the field once the list closes; Up opens it again.
            tryVerify(() => field.choice_focused)
            keyClick(Qt.Key_Up)
            compare(win.devices.list_overlay_open, true)
            win.write_for_test("list_overlay_open", false)
            win.write_for_test("session_active", true)
            wait(0)
            field.focus_field()
            keyClick(Qt.Key_Space)
            compare(win.devices.list_overlay_open, false)
            compare(findChild(box, "choice_value").color, Qt.color("#6B6B6B"))
        }

        function test_a_picked_voice_reaches_the_window_data() {
            return [
                { tag: "doubao fixed voice", service: 0, row: 1, callback: "doubao_voice_requested", args: [1] },
                { tag: "qwen fixed voice", service: 3, row: 6, callback: "qwen_voice_requested", args: [6] },
                { tag: "qwen saved voice", service: 3, row: 7, callback: "saved_voice_requested", args: [WindowEnums.Qwen, "voice-7"] },
            ]
        }
        function test_a_picked_voice_reaches_the_window(data) {
            win.write_for_test("qwen_voice_ids", ["", "", "", "", "", "", "", "voice-7"])
            win.write_for_test("service_provider", data.service)
            wait(0)
            const calls = spy(data.callback, win.devices_controller)
            mouseClick(show(findChild(find("VoiceChoiceField"), "DeviceChoiceButton")))
            tryVerify(() => find("ListOverlay") !== null)
            compare(find("ListOverlay").rows.count, data.service === 0 ? 4 : 8)
            win.devices_controller.choose_list_row(data.row)
            compare(calls.count, 1)
            for (let i = 0; i < data.args.length; ++i)
                compare(calls.signalArguments[0][i], data.args[i])
            compare(win.devices.list_overlay_open, false)
        }

        function test_shift_tab_in_the_voice_field_data() {
            return [
                { tag: "doubao to the key button", service: 0, target: "ServiceKeyButton" },
                { tag: "qwen to the workspace", service: 3, target: "QwenWorkspaceSettingField" },
            ]
        }
        function test_shift_tab_in_the_voice_field(data) {
            win.write_for_test("service_provider", data.service)
            wait(0)
            find("VoiceChoiceField").focus_field()
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            const target = find(data.target)
            verify(target.has_focus !== undefined ? target.has_focus : target.activeFocus)
        }

        function test_the_voice_error_line() {
            win.write_for_test("service_provider", 1)
            win.write_for_test("voice_settings_error", "音色设置保存失败，请重试")
            wait(0)
            compare(find("VoiceChoiceField"), null)
            compare(find("VoiceSettingsErrorLine").text, "音色设置保存失败，请重试")
            compare(find("VoiceSettingsErrorLine").color, Qt.color("#DC2626"))
            win.write_for_test("voice_settings_error", "")
            wait(0)
            compare(find("VoiceSettingsErrorLine"), null)
        }

        function test_the_route_sentence_data() {
            const rows = [{ chinese_name: "中文", english_name: "Chinese" }, { chinese_name: "英语", english_name: "English" }]
            return [
                { tag: "fixed zh-en", rows: [], speak: 0, listen: 1, english_ui: false, pair: 0, english: false,
                  text: "我说中文，对方听到英语；对方说英语，我看到中文字幕、听到中文译声" },
                { tag: "fixed en-zh in English", rows: [], speak: 0, listen: 1, english_ui: false, pair: 1, english: true,
                  text: "I speak English and they hear Chinese; they speak Chinese and I get English captions and voice" },
                { tag: "composed", rows: rows, speak: 0, listen: 1, english_ui: false, pair: 0, english: false,
                  text: "我说中文，对方说英语；双向翻译并播报译声。" },
                { tag: "composed in English", rows: rows, speak: 0, listen: 1, english_ui: true, pair: 0, english: true,
                  text: "I speak Chinese; they speak English. Both directions use translated speech." },
                { tag: "a missing row closes up", rows: rows, speak: -1, listen: 1, english_ui: false, pair: 0, english: false,
                  text: "我说，对方说英语；双向翻译并播报译声。" },
                { tag: "past the end", rows: rows, speak: 0, listen: 2, english_ui: false, pair: 0, english: false,
                  text: "我说中文，对方说；双向翻译并播报译声。" },
            ]
        }
        function test_the_route_sentence(data) {
            win.write_for_test("language_picker_rows", data.rows)
            win.write_for_test("source_language_row", data.speak)
            win.write_for_test("target_language_row", data.listen)
            win.write_for_test("english_ui", data.english_ui)
            win.write_for_test("language_catalogue_mode", data.rows.length > 0)
            win.write_for_test("language_pair_index", data.pair)
            UiText.english = data.english
            wait(0)
            compare(find("route_sentence").text, data.text)
            compare(find("RouteSummary").height, find("route_sentence").height + 6)
        }

        function catalogue(n, blocked_source) {
            const rows = []
            for (let i = 0; i < n; ++i)
                rows.push({ chinese_name: "语言" + i, english_name: "Language " + i, code: "l" + i, native_name: "L" + i,
                            source_row: i === blocked_source ? -1 : i, target_row: i })
            return rows
        }
        function use_catalogue(rows, speak, listen) {
            win.write_for_test("language_picker_rows", rows)
            win.write_for_test("source_language_row", speak)
            win.write_for_test("target_language_row", listen)
            win.write_for_test("language_catalogue_mode", true)
            wait(0)
        }
        function box_of(field) { return findChild(find(field), "language_box_touch") }
        // Opens a field's panel and lets the column move the rows under it.
        function open_field(field) {
            mouseClick(show(box_of(field)))
            waitForRendering(win.contentItem)
        }

        function test_the_fixed_pair_before_the_catalogue() {
            const swaps = spy("direction_swap_requested", win.devices_controller)
            const speak = find("SpeakLanguageField")
            const listen = find("ListenLanguageField")
            compare(speak.value_text, "中文")
            compare(listen.value_text, "English · 英语")
            mouseClick(show(box_of("SpeakLanguageField")))
            compare(page().open_language_field, 0)
            // The pair panel and Doubao's model note under it.
            verify(find("LanguagePairChoicePanel"))
            compare(find("dropdown_note").text, "需要其他语言请选择其他模型")
            compare(speak.panel_height, 82 + speak.note_height)
            compare(speak.height, speak.box_y + 38 + 6 + speak.panel_height + 13)
            // Opening the other field closes this one.
            open_field("ListenLanguageField")
            compare(page().open_language_field, 1)
            verify(!findChild(speak, "dropdown_slot").active)
            // The others speaking Chinese means the user speaks English.
            mouseClick(show(findChild(listen, "pair_choice_0")))
            compare(page().open_language_field, -1)
            compare(swaps.count, 1)
            compare(swaps.signalArguments[0][0], 1)
            // Only the window, once it stored the direction, changes what the fields show.
            compare(win.devices.language_pair_index, 0)
            compare(speak.value_text, "中文")
            win.write_for_test("language_pair_index", 1)
            compare(speak.value_text, "English · 英语")
            compare(listen.value_text, "中文")
            // The current pair again asks for nothing but closes the panel.
            open_field("SpeakLanguageField")
            mouseClick(show(findChild(speak, "pair_choice_1")))
            compare(swaps.count, 1)
            compare(page().open_language_field, -1)
        }

        function test_the_catalogue_rows_data() {
            return [
                { tag: "one", n: 1, service: 1, area: 48 },
                { tag: "seven fit", n: 7, service: 2, area: 288 },
                { tag: "eight reach the cap", n: 8, service: 1, area: 320 },
                { tag: "thirty", n: 30, service: 1, area: 320 },
            ]
        }
        function test_the_catalogue_rows(data) {
            win.write_for_test("service_provider", data.service)
            use_catalogue(catalogue(data.n, -1), 0, data.n > 1 ? 1 : 0)
            const speak = find("SpeakLanguageField")
            open_field("SpeakLanguageField")
            compare(speak.note, "")
            compare(speak.panel_height, data.area)
            const list = find("LanguageDropdownList")
            compare(list.height, data.area)
            compare(list.content_overflows, data.n >= 8)
            compare(findChild(list, "language_row_0").y, 0)
            compare(findChild(list, "language_rows").y, 4)
        }

        function test_a_catalogue_choice_goes_to_the_window() {
            const picks = spy("direction_language_requested", win.devices_controller)
            use_catalogue(catalogue(3, 2), 0, 1)
            const speak = find("SpeakLanguageField")
            compare(speak.value_text, "语言0")
            compare(find("ListenLanguageField").value_text, "语言1")
            open_field("SpeakLanguageField")
            const list = find("LanguageDropdownList")
            verify(findChild(list, "language_row_0").selected)
            // A language that may not be spoken by this side stays listed but cannot be chosen.
            verify(!findChild(list, "language_row_2").enabled)
            mouseClick(show(findChild(list, "language_row_2")))
            compare(picks.count, 0)
            mouseClick(show(findChild(list, "language_row_1")))
            compare(picks.count, 1)
            compare(picks.signalArguments[0][0], WindowEnums.SourceSide)
            compare(picks.signalArguments[0][1], 1)
            compare(page().open_language_field, -1)
            open_field("ListenLanguageField")
            mouseClick(show(findChild(find("ListenLanguageField"), "language_row_2")))
            compare(picks.signalArguments[1][0], WindowEnums.TargetSide)
            compare(picks.signalArguments[1][1], 2)
        }

        // The open list keeps the rows of the languages a new catalogue shares: a renamed language
        // renames its own row; the interface language picks each row's name.
        function test_the_open_list_keeps_the_languages_it_shares() {
            const rows = catalogue(3, -1)
            use_catalogue(rows, 0, 1)
            open_field("SpeakLanguageField")
            const list = find("LanguageDropdownList")
            const kept = findChild(list, "language_row_1")
            compare(kept.label, "语言1")
            rows[1] = Object.assign({}, rows[1], { chinese_name: "改名", english_name: "Renamed" })
            win.write_for_test("language_picker_rows", rows)
            compare(findChild(list, "language_row_1"), kept)
            compare(kept.label, "改名")
            compare(find("ListenLanguageField").value_text, "改名")
            UiText.english = true
            compare(kept.label, "Renamed")
            compare(find("ListenLanguageField").value_text, "Renamed")
            compare(findChild(list, "language_row_0").label, "Language 0")
            // A language this side may no longer speak turns off in its own row.
            const third = findChild(list, "language_row_2")
            verify(third.enabled)
            rows[2] = Object.assign({}, rows[2], { source_row: -1 })
            win.write_for_test("language_picker_rows", rows)
            compare(findChild(list, "language_row_2"), third)
            verify(!third.enabled)
            win.write_for_test("language_picker_rows", rows.concat([catalogue(4, -1)[3]]))
            compare(findChild(list, "language_row_1"), kept)
            compare(list.height, 4 * 40 + 8)
        }

        function test_a_language_field_is_locked_during_a_session() {
            win.write_for_test("session_active", true)
            wait(0)
            mouseClick(show(box_of("SpeakLanguageField")))
            compare(page().open_language_field, -1)
            const speak = find("SpeakLanguageField")
            speak.focus_box()
            keyClick(Qt.Key_Space)
            compare(page().open_language_field, -1)
            compare(findChild(speak, "language_value").color, Qt.color("#6B6B6B"))
            win.write_for_test("session_active", false)
            wait(0)
            speak.focus_box()
            keyClick(Qt.Key_Return)
            compare(page().open_language_field, 0)
            keyClick(Qt.Key_Space)
            compare(page().open_language_field, -1)
        }

        // Escape closes the open language panel alone, however it was opened and whatever it lists;
        // the settings window stays, and the next Escape closes it.
        function test_escape_closes_only_the_open_language_panel_data() {
            return [
                { tag: "speak, pair, pointer", field: "SpeakLanguageField", side: 0, rows: 0, keys: false },
                { tag: "listen, pair, pointer", field: "ListenLanguageField", side: 1, rows: 0, keys: false },
                { tag: "speak, catalogue, Return", field: "SpeakLanguageField", side: 0, rows: 12, keys: true },
                { tag: "listen, catalogue, pointer", field: "ListenLanguageField", side: 1, rows: 3, keys: false },
            ]
        }
        function test_escape_closes_only_the_open_language_panel(data) {
            if (data.rows > 0)
                use_catalogue(catalogue(data.rows, -1), 0, 1)
            const field = find(data.field)
            if (data.keys) {
                show(box_of(data.field))
                field.focus_box()
                keyClick(Qt.Key_Return)
            } else {
                open_field(data.field)
            }
            compare(page().open_language_field, data.side)
            keyClick(Qt.Key_Escape)
            compare(page().open_language_field, -1)
            compare(field.height, field.closed_height)
            verify(win.settings.settings_visible, "the settings window stays up")
            verify(find("ServiceSettingsPage"))
            keyClick(Qt.Key_Escape)
            tryVerify(() => !win.settings.settings_visible)
        }

        function test_qwen_routes_replace_the_sentence() {
            const selections = spy("meeting_language_requested", win.devices_controller)
            win.write_for_test("slot_input_language_rows", ["中文", "English", "日本語"])
            win.write_for_test("slot_output_language_rows", ["中文", "English"])
            win.write_for_test("slot_language_indexes", [0, 1, 1, 0])
            win.write_for_test("slot_languages_active", true)
            wait(0)
            compare(find("RouteSummary"), null)
            compare(find("SpeakLanguageField"), null)
            compare(find("ListenLanguageField"), null)
            const panel = find("LanguageRouteSettings")
            verify(panel)
            verify(panel.label_column_width >= 52)
            const listen_input = find("LanguageRouteSelector_2")
            compare(listen_input.accessible_label, "对方说 · 输入语言")
            const combo = findChild(listen_input, "route_language_combo")
            compare(combo.currentIndex, 1)
            compare(combo.count, 3)
            compare(combo.displayText, "English")
            compare(findChild(find("LanguageRouteRow_0"), "route_label").width,
                    findChild(find("LanguageRouteRow_1"), "route_label").width)
            // A refused pick (no handler stores it) falls back to what the window holds.
            combo.activated(2)
            compare(selections.count, 1)
            compare(selections.signalArguments[0][0], 2)
            compare(selections.signalArguments[0][1], 2)
            compare(combo.currentIndex, 1)
            // The same row again asks for nothing.
            combo.activated(1)
            compare(selections.count, 1)
            win.write_for_test("slot_language_indexes", [0, 1, 2, 0])
            compare(combo.currentIndex, 2)
            compare(combo.displayText, "日本語")
            win.write_for_test("session_active", true)
            compare(combo.enabled, false)
            win.write_for_test("slot_languages_active", false)
            wait(0)
            compare(find("LanguageRouteSettings"), null)
            verify(find("RouteSummary"))
        }

        // A route's language list opens above the settings window, whose popup holds the pointer
        // beneath it, and below the device pickers; a click on a row picks that language.
        function test_a_route_language_list_opens_above_the_settings() {
            const selections = spy("meeting_language_requested", win.devices_controller)
            win.write_for_test("slot_input_language_rows", ["中文", "English", "日本語"])
            win.write_for_test("slot_output_language_rows", ["中文", "English"])
            win.write_for_test("slot_language_indexes", [0, 1, 1, 0])
            win.write_for_test("slot_languages_active", true)
            wait(0)
            const combo = findChild(find("LanguageRouteSelector_2"), "route_language_combo")
            mouseClick(show(combo))
            tryVerify(() => combo.popup.opened)
            const settings = find("SettingsWindow").dialog_popup
            verify(combo.popup.z > settings.z, String(combo.popup.z))
            verify(combo.popup.z < 8, String(combo.popup.z))
            // The list lays its rows out before the next frame, as a person sees it.
            const list = combo.popup.contentItem
            tryVerify(() => list.itemAtIndex(2) !== null && !isPolishScheduled(list))
            mouseClick(list.itemAtIndex(2))
            compare(selections.count, 1)
            compare(selections.signalArguments[0][0], 2)
            compare(selections.signalArguments[0][1], 2)
            verify(!combo.popup.opened)
        }

        // The input language list of sixty rows opens beside its field, within the window, not
        // stretched over the window from its top, and a wheel notch moves it one 48 px step, both
        // ways, as Up and Down do.
        function test_a_long_route_language_list_opens_at_its_field_and_takes_the_wheel() {
            const rows = []
            for (let i = 0; i < 60; ++i)
                rows.push("Language " + i)
            win.write_for_test("slot_input_language_rows", rows)
            win.write_for_test("slot_output_language_rows", ["中文", "English"])
            win.write_for_test("slot_language_indexes", [0, 1, 1, 0])
            win.write_for_test("slot_languages_active", true)
            wait(0)
            const combo = findChild(find("LanguageRouteSelector_0"), "route_language_combo")
            mouseClick(show(combo))
            tryVerify(() => combo.popup.opened)
            const list = combo.popup.contentItem
            tryVerify(() => list.itemAtIndex(0) !== null && !isPolishScheduled(list))
            const field = combo.mapToItem(win.contentItem, 0, 0)
            const top = list.mapToItem(win.contentItem, 0, 0).y
            const bottom = top + list.height
            const below = top >= field.y + combo.height && top <= field.y + combo.height + 8
            const above = bottom <= field.y && bottom >= field.y - 8
            verify(below || above, "field " + field.y + "–" + (field.y + combo.height) + ", list " + top + "–" + bottom)
            verify(top >= 0 && bottom <= win.contentItem.height, top + "–" + bottom)
            verify(list.contentHeight > list.height + 96)
            const start = list.contentY
            mouseWheel(list, list.width / 2, list.height / 2, 0, -120)
            fuzzyCompare(list.contentY, start + 48, 0.5)
            mouseWheel(list, list.width / 2, list.height / 2, 0, 120)
            fuzzyCompare(list.contentY, start, 0.5)
            verify(combo.popup.opened, "the wheel leaves the list open")
            const settings = find("SettingsWindow").dialog_popup
            verify(!settings.modal, "the list holds the pointer while it is up")
            combo.popup.close()
            tryVerify(() => !combo.popup.visible)
            verify(settings.modal, "the settings hold the pointer again")
        }

        function test_english_texts() {
            UiText.english = true
            win.write_for_test("service_provider", 3)
            wait(0)
            compare(find("LanguagesHeading").title, "Languages")
            compare(find("TranslationServiceHeading").title, "Translation service")
            compare(find("ServiceSettingsHeading").title, "Qwen Live settings")
            compare(card(0).short_name, "Doubao Interpreter")
            compare(card(0).full_name, "Doubao Simultaneous Interpretation 2.0")
            compare(card(3).full_name, "Qwen qwen3.8-livetranslate")
            compare(card(1).badge_text, "Coming soon")
            compare(find("key_row_title").text, "API key")
            compare(find("ServiceKeyButton").text, "Set key")
            compare(find("workspace_label").text, "Workspace ID")
            compare(find("personal_api_note").text, "Provider usage is billed separately and does not use your Vokari balance.")
        }

        // The note reads as the heading's: 12 px under its title, and the cards 12 px under it.
        function test_the_service_note_follows_its_heading() {
            for (const english of [false, true]) {
                UiText.english = english
                wait(0)
                const title = findChild(find("TranslationServiceHeading"), "title")
                const note = find("personal_api_note")
                const title_bottom = title.mapToItem(page(), 0, title.height).y
                compare(note.mapToItem(page(), 0, 0).y - title_bottom, 12, english)
                const block = find("PersonalApiNote")
                compare(block.mapToItem(page(), 0, block.height).y - note.mapToItem(page(), 0, note.height).y, 12, english)
            }
        }
    }
}
