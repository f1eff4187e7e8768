import QtQuick
import Vokari.Ui

// Pages of the window's own popups for screenshots: the service-node picker and the virtual
// device installation overlay, on a stand-in window with sample state.
Rectangle {
    id: root

    property string page: "node_picker"
    property bool english: false
    // The meeting_setup pages also make the setup tips' pictures (light theme, one per language).
    readonly property var pages: ["node_picker", "install_overlay", "meeting_setup_windows", "meeting_setup_other"]

    onEnglishChanged: UiText.english = english

    width: 960
    height: 640
    color: Theme.window_background

    // The window as the popups read it: the window's interface with sample state.
    MainWindowInterface {
        id: host_window
        width: root.width
        height: root.height
        // The sample state, set through the tests' seam; the language follows the gallery's.
        Component.onCompleted: {
            write_for_test("english_ui", root.english)
            write_for_test("windows_platform", true)
            write_for_test("region_picker_open", true)
            write_for_test("node_picker_highlight", 1)
            write_for_test("service_node_index", WindowEnums.Automatic)
            write_for_test("signed_in", true)
            write_for_test("access_mode", WindowEnums.Managed)
        }
        readonly property Connections language: Connections {
            target: root
            function onEnglishChanged() { host_window.write_for_test("english_ui", root.english) }
        }
    }
    Item {
        id: host
        readonly property ShellState shell: host_window.shell
        readonly property AccountState account: host_window.account
        anchors.fill: parent

        // A header row and the node chip that opened the picker, as the workspace shows them.
        Rectangle {
            x: 24
            y: 24
            width: parent.width - 48
            height: 72
            radius: Theme.radius_large
            color: Theme.surface
            border.color: Theme.border
            Text {
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                text: UiText.pick("会议翻译", "Meeting translation")
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: Theme.text
            }
        }
        Rectangle {
            id: node_chip
            x: 380
            y: 120
            width: 150
            height: 32
            radius: Theme.radius_small
            color: Theme.input_background
            border.color: Theme.border
            Text {
                anchors.centerIn: parent
                text: host.account.service_node_label
                font.pixelSize: 13
                color: Theme.text
            }
        }
        Text {
            x: 48
            y: 220
            width: 420
            wrapMode: Text.Wrap
            text: UiText.pick("会议内容会在这里显示。选择服务节点后开始翻译。",
                              "Captions appear here. Choose a service node, then start translating.")
            font.pixelSize: 15
            color: Theme.text_muted
        }
    }

    Loader {
        anchors.fill: parent
        sourceComponent: root.page === "node_picker" ? node_picker
                       : root.page === "install_overlay" ? install_overlay : meeting_setup
    }

    // A meeting app's audio settings with the program's devices chosen.
    Component {
        id: meeting_setup
        Rectangle {
            readonly property bool windows: root.page === "meeting_setup_windows"
            color: Theme.window_background
            Rectangle {
                x: 40
                y: 40
                width: 560
                height: 300
                radius: Theme.radius_large
                color: Theme.input_background
                border.color: Theme.border
                Column {
                    x: 32
                    y: 28
                    spacing: 22
                    Text {
                        text: UiText.pick("会议软件 · 音频设置", "Meeting app · Audio settings")
                        font.pixelSize: 22
                        font.weight: Font.DemiBold
                        color: Theme.text
                    }
                    Repeater {
                        model: [
                            [UiText.pick("麦克风", "Microphone"), windows ? "CABLE Output" : "VokariVirtualMic"],
                            [UiText.pick("扬声器", "Speaker"), windows ? "Hi-Fi Cable Input" : "VokariMeetingBus"]
                        ]
                        Column {
                            required property var modelData
                            spacing: 8
                            Text {
                                text: modelData[0]
                                font.pixelSize: 15
                                color: Theme.text_muted
                            }
                            Rectangle {
                                width: 496
                                height: 44
                                radius: Theme.radius_small
                                color: Theme.accent_tint
                                border.color: Theme.accent
                                border.width: 2
                                Text {
                                    x: 16
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: modelData[1]
                                    font.pixelSize: 16
                                    font.weight: Font.DemiBold
                                    color: Theme.text
                                }
                                ChevronDownIcon {
                                    anchors.right: parent.right
                                    anchors.rightMargin: 14
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: node_picker
        ServiceNodePicker { window: host_window; opener: node_chip }
    }

    Component {
        id: install_overlay
        VirtualDeviceInstallOverlay { shell: host.shell }
    }
}
