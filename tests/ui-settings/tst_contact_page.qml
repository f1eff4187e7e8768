import QtQuick
import QtTest
import Vokari.Ui

// The contact page on the real window: its column, the browser note that takes a cell only while
// it shows, the QR frame's one child per state, the refresh button's labels and its refusal while
// loading, and the callbacks of the three buttons.
Item {
    id: scene
    width: 300
    height: 100

    // A 1 × 1 PNG, as the application hands the decoded code to the window.
    readonly property string tiny_png: "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg=="

    Component {
        id: window_component
        SettingsTestWindow { Component.onCompleted: write_for_test("settings_page", WindowEnums.ContactPage) }
    }
    Component {
        id: spy_component
        SignalSpy {}
    }

    TestCase {
        id: test
        name: "ContactPage"
        when: windowShown

        property var win: null

        function init() {
            win = createTemporaryObject(window_component, scene)
            win.write_for_test("community_invite_link", "https://discord.gg/example")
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
        function spy(signal_name) {
            return createTemporaryObject(spy_component, scene, { target: win.settings_controller, signalName: signal_name })
        }
        function page() { return find("ContactPage") }
        function status_text() { return find("SupportQrStatus").text }

        function test_the_column_places_every_block() {
            verify(page())
            for (const name of ["CommunityHeading", "CommunityDescription", "InviteLinkLine", "CommunityButtonRow",
                                "InviteValidityNote", "WeChatHeading", "WeChatInstruction", "QrButtonRow", "QrSyncNote"]) {
                compare(find(name).x, 28, name)
                compare(find(name).width, page().viewport_width - 56, name)
            }
            compare(find("CommunityHeading").height, 31.5)
            compare(find("WeChatHeading").height, 47.5)
            compare(find("SupportQrFrame").width, 280)
            compare(find("SupportQrFrame").height, 280)
            compare(find("JoinCommunityButton").width, 148)
            compare(find("CopyInviteLinkButton").x, 156)
            compare(find("RefreshQrButton").width, 156)
            compare(find("InviteLinkLine").text, "https://discord.gg/example")
            // 12 px between blocks.
            compare(find("CommunityDescription").y, find("CommunityHeading").y + 31.5 + 12)
        }

        function test_the_browser_note_takes_a_cell_only_while_it_shows() {
            const heading = find("WeChatHeading")
            const before = heading.y
            const note = find("BrowserErrorNote")
            verify(!note.visible)
            win.write_for_test("community_link_failed", true)
            verify(note.visible)
            compare(note.text, "无法打开浏览器，请复制邀请链接后打开。")
            compare(note.color, Qt.color("#DC2626"))
            Theme.dark_mode = true
            compare(note.color, Qt.color("#F06363"))
            tryCompare(heading, "y", before + note.height + 12)
            win.write_for_test("community_link_failed", false)
            verify(!note.visible)
            tryCompare(heading, "y", before)
        }

        function test_the_qr_frame_holds_one_child_for_each_state() {
            const button = find("RefreshQrButton")
            // Before any result: the idle text.
            win.write_for_test("support_qr_loading", false)
            compare(status_text(), "点击刷新获取最新二维码。")
            compare(button.text, "刷新二维码")

            win.write_for_test("support_qr_loading", true)
            compare(status_text(), "正在加载最新二维码…")
            compare(button.text, "加载中…")
            compare(button.enabled, false)
            const fired = spy("support_qr_reload_requested")
            page().reload_support_qr()
            compare(fired.count, 0)

            win.write_for_test("support_qr_loading", false)
            win.write_for_test("support_qr_failed", true)
            compare(status_text(), "二维码加载失败，请检查网络后重试。")
            compare(find("SupportQrStatus").color, Qt.color("#DC2626"))
            compare(button.text, "重试")
            // The button sits below the fold of the test window: scroll it into view.
            const viewport = find("settings_page_viewport")
            viewport.contentY = Math.max(0, viewport.contentHeight - viewport.height)
            waitForRendering(win.contentItem)
            mouseClick(button)
            compare(fired.count, 1)

            win.write_for_test("support_qr_failed", false)
            win.write_for_test("support_qr_image", scene.tiny_png)
            win.write_for_test("support_qr_loaded", true)
            verify(!find("SupportQrStatus").visible)
            const image = find("SupportQrImage")
            verify(image.visible)
            tryCompare(image, "status", Image.Ready)
            compare(image.width, 264)
            compare(image.x, 8)
            compare(button.text, "刷新二维码")

            UiText.english = true
            compare(button.text, "Refresh QR code")
            win.write_for_test("support_qr_loaded", false)
            verify(!image.visible)
            verify(find("SupportQrStatus").visible)
            compare(image.source.toString(), "")
            compare(status_text(), "Refresh to load the latest QR code.")
        }

        // The code always sits on white with 8 px of it on every side; in the dark theme only that
        // quiet zone is white, and the frame takes the page's dark card colour.
        function test_the_qr_code_keeps_a_light_quiet_zone_data() {
            return [
                { tag: "light", dark: false, frame: "#FFFFFF", zone: 280, code: 264 },
                { tag: "dark", dark: true, frame: "#2A2A2A", zone: 248, code: 232 },
            ]
        }
        function test_the_qr_code_keeps_a_light_quiet_zone(data) {
            Theme.dark_mode = data.dark
            win.write_for_test("support_qr_image", scene.tiny_png)
            win.write_for_test("support_qr_loaded", true)
            const frame = find("SupportQrFrame")
            const zone = find("SupportQrQuietZone")
            const image = find("SupportQrImage")
            compare(frame.color, Qt.color(data.frame))
            verify(zone.visible)
            compare(zone.color, Qt.color("#FFFFFF"))
            compare(zone.width, data.zone)
            compare(image.width, data.code)
            compare(image.x - zone.x, 8)
            compare(zone.x + zone.width - image.x - image.width, 8)
            compare(frame.width, 280)
            win.write_for_test("support_qr_loaded", false)
            verify(!zone.visible)
            // The status line on the frame is readable in either theme.
            compare(find("SupportQrStatus").color, Theme.text_muted)
        }

        function test_the_buttons_fire_the_window_callbacks() {
            const join = spy("community_link_requested")
            const copy = spy("copy_requested")
            mouseClick(find("JoinCommunityButton"))
            compare(join.count, 1)
            mouseClick(find("CopyInviteLinkButton"))
            compare(copy.count, 1)
            compare(copy.signalArguments[0][0], "https://discord.gg/example")
        }

        function test_english_texts() {
            UiText.english = true
            compare(find("JoinCommunityButton").text, "Join Discord")
            compare(find("CopyInviteLinkButton").text, "Copy invite link")
            compare(findChild(find("CommunityHeading"), "title").text, "Discord")
            compare(findChild(find("WeChatHeading"), "title").text, "WeChat group")
            compare(find("JoinCommunityButton").width, 148)
        }
    }
}
