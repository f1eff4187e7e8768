import QtQuick
import QtTest
import Vokari.Ui
import "../ui-support/Layout.js" as Layout

// The wizard's steps and footer on the real window: which buttons each step has and what they do,
// the hold on the cable step, finishing, and a failed save of the finished state.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        WizardWindow {}
    }
    Component {
        id: spy_component
        SignalSpy {}
    }

    TestCase {
        id: test
        name: "WizardSteps"
        when: windowShown

        property var win: null

        function init() {
            win = createTemporaryObject(window_component, scene)
            win.show()
            waitForRendering(win.contentItem)
        }
        function cleanup() {
            Theme.dark_mode = false
            UiText.english = false
        }

        function wizard() { return findChild(win.contentItem, "SetupWizard") }
        function find(name) { return findChild(win.contentItem, name) }
        function primary() { return find("PrimaryActionButton") }

        function test_a_new_window_opens_at_welcome_with_the_primary_button_only() {
            verify(wizard())
            compare(win.setup.onboarding_step, 0)
            compare(win.setup.onboarding_step, 0)
            compare(find("primary_label").text, "开始设置")
            compare(find("WizardBackButton"), null)
            compare(find("WizardLaterButton"), null)
            compare(find("StepRailItem0").active, true)
        }

        // Closed, nothing of it is left; opened again, it is made anew at the step the window keeps.
        function test_reopened_it_is_made_at_the_kept_step() {
            mouseClick(primary())
            compare(win.setup.onboarding_step, 1)
            win.write_for_test("first_run_wizard_open", false)
            wait(0)
            compare(wizard(), null)
            compare(find("layer_7").item, null)
            win.write_for_test("first_run_wizard_open", true)
            wait(0)
            verify(wizard())
            compare(win.setup.onboarding_step, 1)
            compare(find("StepRailItem1").active, true)
            verify(find("WizardBackButton"))
        }

        function test_primary_button_walks_the_steps_and_finishes_once() {
            const finished = createTemporaryObject(spy_component, scene, { target: win.wizard_controller, signalName: "finish_requested" })
            for (let s = 0; s < 3; ++s) {
                mouseClick(primary())
                compare(win.setup.onboarding_step, s + 1)
            }
            compare(find("primary_label").text, "开始使用")
            mouseClick(primary())
            compare(finished.count, 1)
            compare(win.setup.first_run_wizard_open, false)
            compare(win.setup.onboarding_step, 3)
            wait(0)
            compare(wizard(), null)
            // Running the guide again shows the welcome step.
            win.write_for_test("onboarding_step", 0)
            win.write_for_test("first_run_wizard_open", true)
            compare(find("primary_label").text, "开始设置")
        }

        function test_footer_by_step_data() {
            return [
                { tag: "welcome", step: 0, windows: false, missing: false, installing: false, english: false,
                  primary: "开始设置", arrow: true, back: false, later: "", enabled: true },
                { tag: "permissions en", step: 1, windows: false, missing: false, installing: false, english: true,
                  primary: "Continue", arrow: true, back: true, later: "", enabled: true },
                { tag: "cable missing windows", step: 2, windows: true, missing: true, installing: false, english: false,
                  primary: "继续", arrow: true, back: true, later: "稍后配置", enabled: false },
                { tag: "devices missing en", step: 2, windows: false, missing: true, installing: false, english: true,
                  primary: "Continue", arrow: true, back: true, later: "Install later", enabled: false },
                { tag: "cable present, installing", step: 2, windows: false, missing: false, installing: true, english: false,
                  primary: "继续", arrow: true, back: true, later: "", enabled: false },
                { tag: "cable present", step: 2, windows: true, missing: false, installing: false, english: false,
                  primary: "继续", arrow: true, back: true, later: "", enabled: true },
                { tag: "meeting app en", step: 3, windows: false, missing: true, installing: false, english: true,
                  primary: "Start using Vokari", arrow: false, back: true, later: "", enabled: true },
                { tag: "beyond the last", step: 5, windows: false, missing: false, installing: false, english: false,
                  primary: "继续", arrow: false, back: true, later: "", enabled: true },
                { tag: "negative", step: -1, windows: false, missing: false, installing: false, english: false,
                  primary: "继续", arrow: true, back: false, later: "", enabled: true },
            ]
        }
        function test_footer_by_step(data) {
            win.write_for_test("english_ui", data.english)
            win.write_for_test("windows_platform", data.windows)
            win.write_for_test("virtual_cable_missing", data.missing)
            win.write_for_test("cable_installing", data.installing)
            win.write_for_test("onboarding_step", data.step)
            const w = wizard()
            const p = primary()
            compare(find("primary_label").text, data.primary)
            compare(p.enabled, data.enabled)
            compare(p.opacity, data.enabled ? 1 : 0.45)
            compare(find("trailing_arrow") !== null, data.arrow)
            compare(p.width, w.primary_label_width + (data.arrow ? 60 : 34))
            // With the arrow the label box is exactly the text, 10 px before the arrow; without it
            // the label is centred with 17 px each side.
            const label = find("primary_label")
            compare(label.x, data.arrow ? 16 : 0)
            compare(label.width, data.arrow ? w.primary_label_width : p.width)
            if (data.arrow)
                compare(find("arrow_slot").x, label.x + label.width + 10)
            compare(find("WizardBackButton") !== null, data.back)
            const later = find("WizardLaterButton")
            compare(later !== null, data.later !== "")
            // The primary button ends 32 px inside the footer; Later, when there, 8 px left of it.
            const footer = find("footer")
            compare(p.mapToItem(footer, 0, 0).x + p.width, footer.width - 32)
            compare(p.mapToItem(footer, 0, 0).y, 16)
            compare(p.height, 39)
            if (later) {
                compare(later.text, data.later)
                compare(later.width, w.later_label_width + 34)
                compare(later.mapToItem(footer, 0, 0).x + later.width, p.mapToItem(footer, 0, 0).x - 8)
            }
            const back = find("WizardBackButton")
            if (back) {
                compare(back.mapToItem(footer, 0, 0).x, 32)
                compare(back.width, w.back_label_width + 34)
                compare(back.height, 39)
            }
        }

        function test_theme_recolours_the_footer() {
            win.write_for_test("onboarding_step", 1)
            const p = primary()
            for (let dark of [false, true]) {
                Theme.dark_mode = dark
                compare(find("footer_divider").color, Qt.color(dark ? "#363636" : "#E5E5E5"))
                compare(find("primary_label").color, Qt.color(dark ? "#0E1A33" : "#FFFFFF"))
                compare(find("trailing_arrow").stroke_color, Qt.color(dark ? "#0E1A33" : "#FFFFFF"))
                compare(findChild(p, "body").color, Qt.color(dark ? "#5A8CF0" : "#2F6FEB"))
                compare(find("sidebar").color, Qt.color(dark ? "#101010" : "#F1F1F1"))
                compare(find("step_title").color, Qt.color(dark ? "#ECECEC" : "#111111"))
                compare(find("step_description").color, Qt.color(dark ? "#A1A1A1" : "#6B6B6B"))
            }
        }

        function test_the_cable_step_holds_until_the_cable_is_there() {
            win.write_for_test("virtual_cable_missing", true)
            win.write_for_test("onboarding_step", 2)
            const p = primary()
            mouseClick(p)
            compare(win.setup.onboarding_step, 2)
            p.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Enter)
            compare(win.setup.onboarding_step, 2)
            // The cable arrives: the button works again without leaving the step.
            win.write_for_test("virtual_cable_missing", false)
            compare(find("WizardLaterButton"), null)
            compare(find("DriverInstallButton"), null)
            compare(p.enabled, true)
            p.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            compare(win.setup.onboarding_step, 3)
        }

        // No sound server answered: the step offers no install (it could not reach the server
        // either) and reads what the audio page reads; once a detection answers, the offer is back.
        function test_the_cable_step_offers_no_install_while_no_sound_server_answers() {
            win.write_for_test("windows_platform", true)
            win.write_for_test("virtual_cable_missing", true)
            win.write_for_test("virtual_driver_status_text", "Not ready")
            win.write_for_test("virtual_driver_detail_text", "Cannot reach the sound server (PulseAudio); check that it is running")
            win.write_for_test("cables_unchecked", true)
            UiText.english = true
            win.write_for_test("onboarding_step", 2)
            waitForRendering(win.contentItem)
            const install = find("install_button"), reason = find("install_unavailable_text")
            verify(install && reason)
            compare(install.visible, false)
            compare(reason.visible, true)
            compare(reason.text, "Not ready: Cannot reach the sound server (PulseAudio); check that it is running")
            const card = find("virtual_microphone_card")
            compare(card.status_text, "Not ready")
            compare(card.status_ok, false)
            // Leaving it for later still works; going on as if the cable were there does not.
            verify(find("WizardLaterButton"))
            compare(primary().enabled, false)
            win.write_for_test("cables_unchecked", false)
            compare(install.visible, true)
            compare(reason.visible, false)
            compare(card.status_text, "Not configured")
        }

        function test_later_skips_the_cable_but_not_during_an_installation() {
            win.write_for_test("virtual_cable_missing", true)
            win.write_for_test("cable_installing", true)
            win.write_for_test("onboarding_step", 2)
            const later = find("WizardLaterButton")
            compare(later.opacity, 0.45)
            mouseClick(later)
            compare(win.setup.onboarding_step, 2)
            // The same button comes back to life when the installation ends.
            win.write_for_test("cable_installing", false)
            compare(find("WizardLaterButton"), later)
            mouseClick(later)
            compare(win.setup.onboarding_step, 3)
            compare(find("WizardLaterButton"), null)
        }

        // The last step's sentence names the meeting speaker the table below names (the headphones,
        // or the Hi-Fi Cable while the meeting's audio comes through it), and tells how to get the
        // cable once it was left for later.
        function test_the_last_step_tells_what_to_pick_data() {
            return [
                { tag: "cable there", missing: false, hifi: false, english: true,
                  text: "Use CABLE Output as the meeting microphone and your headphones as its speaker. Select the meeting app in Vokari to start two-way translation." },
                { tag: "cable there zh", missing: false, hifi: false, english: false,
                  text: "会议麦克风选择 CABLE Output，扬声器选择耳机。在 Vokari 中选择会议应用，即可开始双向翻译。" },
                { tag: "cable there, hi-fi listening", missing: false, hifi: true, english: true,
                  text: "In the meeting app, use CABLE Output as the microphone to send your translated voice. Use Hi-Fi Cable Input as its speaker to send the original meeting audio into Vokari; you hear the translation through your selected headphones." },
                { tag: "cable there, hi-fi listening zh", missing: false, hifi: true, english: false,
                  text: "会议软件的麦克风选择 CABLE Output，把你的译声发送给对方；扬声器选择 Hi-Fi Cable Input，把会议原声送进 Vokari，再由你选择的耳机播放译声。" },
                { tag: "cable left for later", missing: true, hifi: false, english: true,
                  text: "CABLE Output is not installed yet: click \"Install\" in the main window's Virtual devices row, then use CABLE Output as the meeting microphone and your headphones as its speaker." },
                { tag: "cable left for later zh", missing: true, hifi: false, english: false,
                  text: "CABLE Output 尚未安装：先在主界面的“虚拟声卡”一行点击“安装”，再在会议软件里把麦克风选为 CABLE Output，扬声器选为耳机。" },
                // No sound server answered: not known to be missing, and the main window offers no install.
                { tag: "no sound server", missing: true, unchecked: true, hifi: false, english: true,
                  text: "Use CABLE Output as the meeting microphone and your headphones as its speaker. Select the meeting app in Vokari to start two-way translation." },
            ]
        }
        function test_the_last_step_tells_what_to_pick(data) {
            win.write_for_test("windows_platform", true)
            win.write_for_test("linux_platform", true)
            win.write_for_test("english_ui", data.english)
            UiText.english = data.english
            win.write_for_test("virtual_cable_missing", data.missing)
            win.write_for_test("cables_unchecked", data.unchecked === true)
            win.write_for_test("meeting_microphone_label", data.missing ? "Not configured" : "CABLE Output (VB-Audio Virtual Cable)")
            win.write_for_test("listen_source_label", data.hifi ? "Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)" : "System audio")
            win.write_for_test("meeting_bus_selected", data.hifi)
            win.write_for_test("hifi_cable_ready", data.hifi)
            win.write_for_test("onboarding_step", 3)
            compare(find("step_description").text, data.text)
            // the sentence and the table name the same meeting speaker
            compare(find("speaker_row").device_name.indexOf("Hi-Fi Cable Input") >= 0, data.hifi)
            compare(data.text.indexOf("Hi-Fi Cable Input") >= 0, data.hifi)
        }

        // The permissions note names the place where the platform's user checks the microphone.
        function test_the_permission_note_names_the_platforms_place_data() {
            return [
                { tag: "linux", windows: true, linux: true, english: false,
                  text: "麦克风请在声音设置（pavucontrol 的“输入设备”页）中确认；此页面不会自动检测设置结果。" },
                { tag: "linux en", windows: true, linux: true, english: true,
                  text: "Check your microphone in the sound settings (pavucontrol, Input Devices tab); this page does not automatically detect the result." },
                { tag: "windows", windows: true, linux: false, english: true,
                  text: "Confirm permissions in System Settings; this page does not automatically detect authorization." },
            ]
        }
        function test_the_permission_note_names_the_platforms_place(data) {
            win.write_for_test("windows_platform", data.windows)
            win.write_for_test("linux_platform", data.linux)
            win.write_for_test("english_ui", data.english)
            UiText.english = data.english
            win.write_for_test("onboarding_step", 1)
            compare(find("PermissionNote").text, data.text)
        }

        function test_back_steps_down_and_recreates_the_page() {
            win.write_for_test("onboarding_step", 2)
            const first = find("MeetingMicStep")
            verify(first)
            win.write_for_test("onboarding_step", 3)
            compare(find("MeetingMicStep"), null)
            mouseClick(find("WizardBackButton"))
            compare(win.setup.onboarding_step, 2)
            const again = find("MeetingMicStep")
            verify(again && again !== first)
            win.write_for_test("onboarding_step", 1)
            mouseClick(find("WizardBackButton"))
            compare(win.setup.onboarding_step, 0)
            compare(find("WizardBackButton"), null)
        }

        function test_a_click_never_focuses_a_button_and_other_keys_pass() {
            win.write_for_test("onboarding_step", 1)
            const p = primary()
            mouseClick(p)
            // The next step opens on its main button, with no ring after a click.
            compare(win.setup.onboarding_step, 2)
            verify(p.activeFocus)
            verify(!findChild(p, "focus_ring").visible)
            const back = find("WizardBackButton")
            mouseClick(back)
            verify(!back.activeFocus)
            win.write_for_test("onboarding_step", 1)
            const p2 = primary()
            verify(p2.activeFocus)
            keyClick(Qt.Key_A)
            verify(findChild(p2, "focus_ring").visible)
            keyClick(Qt.Key_Escape)
            compare(win.setup.onboarding_step, 1)
        }

        function test_switching_the_language_keeps_the_step_and_the_hosted_blocks() {
            win.write_for_test("onboarding_step", 3)
            const table = find("MeetingAppDeviceTable")
            const title = find("step_title")
            compare(title.text, "在会议软件里选好设备")
            win.write_for_test("english_ui", true)
            compare(win.setup.onboarding_step, 3)
            compare(title.text, "Pick devices in your meeting app")
            compare(find("MeetingAppDeviceTable"), table)
            compare(find("StepRailItem2").label, "Virtual devices")
            win.write_for_test("windows_platform", true)
            compare(find("StepRailItem2").label, "Virtual cables")
        }

        function test_a_failed_save_keeps_the_wizard_with_the_reason() {
            win.write_for_test("onboarding_step", 3)
            win.write_for_test("onboarding_save_error", "stale")
            let fail = true
            const handler = () => { if (fail) win.write_for_test("onboarding_save_error", "无法保存设置：磁盘已满") }
            win.wizard_controller.finish_requested.connect(handler)
            mouseClick(primary())
            wait(0)
            compare(win.setup.first_run_wizard_open, true)
            compare(win.setup.onboarding_step, 3)
            const text = find("onboarding_save_error_text")
            verify(text.visible)
            compare(text.text, "无法保存设置：磁盘已满")
            // A later attempt that stores the state closes the wizard; an old reason does not hold it.
            fail = false
            mouseClick(Layout.laid_out(this, primary()))
            wait(0)
            compare(win.setup.first_run_wizard_open, false)
            compare(win.setup.onboarding_save_error, "")
            win.wizard_controller.finish_requested.disconnect(handler)
        }
    }
}
