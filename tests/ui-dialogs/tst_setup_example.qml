import QtQuick
import QtTest
import Vokari.Ui

// The meeting-app setup example on the real window: its card at two window sizes, the texts of
// both platforms, the keys (Escape closes, Tab stays, arrows scroll) and the backdrop click.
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
        name: "SetupExample"
        when: windowShown

        property var win: null

        function init() {
            win = createTemporaryObject(window_component, scene)
            win.show()
            win.requestActivate()
            tryVerify(() => win.active)
        }
        function cleanup() { Theme.dark_mode = false }
        function dialog() { return findChild(win.contentItem, "MeetingAppSetupExample") }
        function part(name) { return findChild(dialog(), name) }
        function open(windows, on_linux) {
            win.write_for_test("windows_platform", windows)
            win.write_for_test("linux_platform", on_linux === true)
            win.write_for_test("meeting_app_example_open", true)
            verify(dialog())
        }

        function test_card_size_data() {
            return [
                { tag: "800 x 600", w: 800, h: 600, card: [752, 552, 24, 24] },
                { tag: "1200 x 780", w: 1200, h: 780, card: [840, 720, 180, 30] },
            ]
        }
        function test_card_size(data) {
            win.minimumWidth = 100
            win.minimumHeight = 100
            win.width = data.w
            win.height = data.h
            tryCompare(win, "width", data.w)
            tryCompare(win, "height", data.h)
            open(true)
            const card = part("card")
            tryCompare(card, "width", data.card[0])
            tryCompare(card, "height", data.card[1])
            tryCompare(card, "x", data.card[2])
            tryCompare(card, "y", data.card[3])
        }

        function test_texts_follow_the_platform_data() {
            return [
                { tag: "windows", windows: true, step2: "2. 麦克风选择 CABLE Output", step3: "3. 扬声器选择 Hi-Fi Cable Input",
                  platform: "Windows", picture: "zh_windows" },
                // Linux keeps the Windows steps and device names; what names the platform says Linux.
                { tag: "linux", windows: true, linux: true, step2: "2. 麦克风选择 CABLE Output",
                  step3: "3. 扬声器选择 Hi-Fi Cable Input", platform: "Linux", picture: "zh_linux",
                  note: "图中为已安装 Hi-Fi Cable 的 Linux 示例。若使用系统或应用音频捕获，会议软件的扬声器应选择实际耳机。不同软件的菜单布局可能不同。" },
                { tag: "linux, English", windows: true, linux: true, english: true, step2: "2. Select CABLE Output as microphone",
                  step3: "3. Select Hi-Fi Cable Input as speaker", platform: "Linux", picture: "en_linux",
                  note: "This Linux example uses Hi-Fi Cable. For system or app audio capture, select your headphones as the meeting speaker instead. Menu layouts may vary." },
            ]
        }
        function test_texts_follow_the_platform(data) {
            win.write_for_test("english_ui", data.english === true)
            open(data.windows, data.linux)
            compare(part("step_2_title").text, data.step2)
            compare(part("step_3_title").text, data.step3)
            verify(part("picture").Accessible.name.startsWith(data.platform))
            verify(String(part("picture").source).endsWith("meeting_setup_" + data.picture + ".png"))
            if (data.note !== undefined)
                compare(part("note").text, data.note)
            verify(!part("note").text.includes(data.linux ? "Windows" : "Linux"))
        }

        // The light picture is dimmed in the dark theme only, over the whole picture.
        function test_the_picture_is_dimmed_in_the_dark_theme_data() {
            return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
        }
        function test_the_picture_is_dimmed_in_the_dark_theme(data) {
            Theme.dark_mode = data.dark
            open(true)
            const dim = part("picture_dim"), picture = part("picture")
            compare(dim.visible, data.dark)
            compare([dim.x, dim.y, dim.width, dim.height], [picture.x, picture.y, picture.width, picture.height])
        }

        // A low window gives the content the program's own bar.
        function test_own_scroll_bar() {
            win.minimumHeight = 100
            win.height = 420
            tryCompare(win, "height", 420)
            open(true)
            const view = part("scroll_view")
            tryVerify(() => view.contentHeight > view.height)
            tryCompare(part("own_scroll_bar"), "visible", true)
            // The content narrowed by the bar keeps it; a window tall enough takes it away.
            compare(part("SetupExampleSteps").visible_width, view.width - 15)
            win.height = 1400
            tryCompare(part("own_scroll_bar"), "visible", false)
            compare(part("SetupExampleSteps").visible_width, view.width)
        }

        function test_keys_and_backdrop() {
            win.width = 1000
            win.height = 600
            open(true, true)
            compare(win.activeFocusItem.objectName, "close_button")
            keyClick(Qt.Key_Tab)
            compare(win.activeFocusItem.objectName, "close_button")
            const view = part("scroll_view")
            if (view.contentHeight > view.height) {
                keyClick(Qt.Key_Down)
                compare(view.contentY, Math.min(40, view.contentHeight - view.height))
                keyClick(Qt.Key_Up)
                compare(view.contentY, 0)
            }
            keyClick(Qt.Key_Escape)
            verify(!dialog())
            compare(win.setup.meeting_app_example_open, false)
            // A click beside the card closes it; one inside does not.
            open(true, true)
            const card = part("card")
            mouseClick(card, 10, card.height - 10)
            verify(dialog())
            mouseClick(win.contentItem, 5, 5)
            verify(!dialog())
        }
    }
}
