import QtQuick
import Vokari.Ui

// The start/stop shortcut in the platform's key names. Display only; the window handles the keys.
Item {
    id: root

    // The window's platform; null before a host hands it in.
    required property ShellState shell

    // Without the window's state (a host that has not handed it yet) the platform the program runs on.
    readonly property bool windows: shell ? shell.windows_platform : PlatformInfo.windows_platform
    readonly property color key_color: Theme.text_muted
    readonly property real first_width: modifier_text.implicitWidth + 14
    readonly property real second_width: windows ? enter_text.implicitWidth + 14 : 24

    implicitWidth: first_width + 4 + second_width + 4 + action_text.implicitWidth
    implicitHeight: 18.5
    width: implicitWidth
    height: 18.5

    component KeyCap: Rectangle {
        height: 18.5
        radius: 6
        color: Theme.input_background
        border.width: 1
        border.color: Theme.border
        Accessible.ignored: true
    }

    KeyCap {
        objectName: "modifier_key_cap"
        width: root.first_width

        Text {
            id: modifier_text
            objectName: "modifier_key_text"
            x: (parent.width - width) / 2
            y: (18.5 - height) / 2
            text: root.windows ? "Ctrl" : "⌘"
            font.family: "monospace"
            font.pixelSize: 11
            color: root.key_color
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    KeyCap {
        objectName: "enter_key_cap"
        x: root.first_width + 4
        width: root.second_width

        Text {
            id: enter_text
            objectName: "enter_key_text"
            x: (parent.width - width) / 2
            y: (18.5 - height) / 2
            text: "Enter"
            font.family: "monospace"
            font.pixelSize: 11
            color: root.key_color
            // Named to screen readers also while the glyph stands in for it.
            opacity: root.windows ? 1 : 0
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Loader {
            objectName: "return_key_slot"
            active: !root.windows
            x: (root.second_width - 12) / 2
            y: 3.25
            sourceComponent: CardIcon {
                objectName: "return_key_glyph"
                width: 12
                height: 12
                icon: "return"
                color: root.key_color
                Accessible.ignored: true
            }
        }
    }

    Text {
        id: action_text
        objectName: "action_text"
        x: root.first_width + root.second_width + 8
        height: 18.5
        text: UiText.pick("开始 / 停止", "Start / Stop")
        font.pixelSize: 12
        color: root.key_color
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
