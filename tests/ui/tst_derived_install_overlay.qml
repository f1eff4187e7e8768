import QtQuick
import QtTest
import Vokari.Ui
import "Pixels.js" as Px

// The virtual device installation overlay: texts by language and platform, theme colours, layout.
Item {
    id: scene
    width: 800
    height: 600

    Rectangle {
        anchors.fill: parent
        color: "#808080"
    }

    QtObject {
        id: host
        readonly property WindowStates states: WindowStates {}
        readonly property ShellState shell: states.shell
        function write_for_test(name, value) {
            return states.write_for_test(name, value)
        }
        Component.onCompleted: write_for_test("windows_platform", true)
    }

    Component {
        id: overlay_component
        VirtualDeviceInstallOverlay {}
    }

    TestCase {
        name: "VirtualDeviceInstallOverlay"
        when: windowShown

        function cleanup() {
            UiText.english = false
            Theme.dark_mode = false
            host.write_for_test("windows_platform", true)
        }

        function make() {
            const o = createTemporaryObject(overlay_component, scene, { shell: host.shell })
            verify(o)
            return o
        }

        function test_texts_data() {
            return [
                { tag: "zh windows", en: false, win: true, title: "正在安装虚拟声卡",
                  body: "请在 Windows 管理员授权窗口中确认。安装完成后将自动连接音频设备。" },
                { tag: "en windows", en: true, win: true, title: "Installing virtual devices",
                  body: "Confirm the Windows administrator prompt. Audio devices will connect automatically after installation." },
                { tag: "en other", en: true, win: false, title: "Installing virtual devices",
                  body: "Confirm in the macOS authorization window. Audio devices refresh automatically when it finishes." },
                { tag: "zh other", en: false, win: false, title: "正在安装虚拟声卡",
                  body: "请在 macOS 管理员授权窗口中确认。安装完成后会自动刷新音频设备。" },
            ]
        }

        function test_texts(data) {
            UiText.english = data.en
            host.write_for_test("windows_platform", data.win)
            const o = make()
            compare(findChild(o, "title").text, data.title)
            compare(findChild(o, "body").text, data.body)
        }

        function test_wording_follows_platform_and_language_while_shown() {
            const o = make()
            host.write_for_test("windows_platform", false)
            verify(findChild(o, "body").text.indexOf("macOS") >= 0)
            UiText.english = true
            compare(findChild(o, "title").text, "Installing virtual devices")
        }

        function test_layout() {
            const o = make()
            const title = findChild(o, "title"), body = findChild(o, "body"), card = findChild(o, "card")
            compare(title.font.pixelSize, 20)
            compare(body.font.pixelSize, 14)
            compare(body.y - (title.y + title.height), 14)
            compare(card.radius, 16)
            // Centred, and the texts lie inside the card.
            fuzzyCompare(card.x, (scene.width - card.width) / 2, 0.5)
            verify(body.y + body.height <= card.height)
        }

        function test_colours_follow_the_theme() {
            const o = make()
            const card = findChild(o, "card"), title = findChild(o, "title"), body = findChild(o, "body")
            const backdrop = findChild(o, "backdrop")
            compare(backdrop.color, Qt.color("#61111111"))
            compare(card.color, Qt.color("#ffffff"))
            compare(title.color, Qt.color("#111111"))
            compare(body.color, Qt.color("#6b6b6b"))
            Theme.dark_mode = true
            compare(backdrop.color, Qt.color("#99000000"))
            compare(card.color, Qt.color("#2a2a2a"))
            compare(title.color, Qt.color("#ececec"))
            compare(body.color, Qt.color("#a1a1a1"))
            waitForRendering(o)
            const image = grabImage(scene)
            // The backdrop darkens the page behind it.
            verify(Px.near(Px.at(image, 5, 5), Px.over(Qt.color("#808080"), Qt.color("#99000000")), 4))
        }

        function test_pointer_does_not_reach_the_window() {
            let clicked = 0
            const below = Qt.createQmlObject("import QtQuick; MouseArea { anchors.fill: parent }", scene)
            below.clicked.connect(() => ++clicked)
            make()
            mouseClick(scene, 10, 10)
            compare(clicked, 0)
            below.destroy()
        }
    }
}
