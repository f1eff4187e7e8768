import QtQuick
import Vokari.Ui

// The pill that shows whether the ear monitor is on and opens or closes its panel. It never
// changes the monitor setting itself.
Item {
    id: root

    // The monitor setting; null before a host hands it in.
    required property DevicesState devices

    readonly property bool monitor_enabled: devices ? devices.monitor_enabled : false
    readonly property int monitor_volume: devices ? devices.monitor_volume : 15
    readonly property string status_text: ConsoleLogic.monitor_status_text(monitor_enabled, monitor_volume, UiText.english)
    property bool keyboard_focused: false
    readonly property color foreground: monitor_enabled ? (Theme.accent_text)
                                                        : (Theme.text_muted)

    signal clicked()

    implicitWidth: label.implicitWidth + 44
    width: implicitWidth
    height: 42

    Rectangle {
        id: pill
        objectName: "monitor_pill"
        width: root.width
        height: 42
        radius: 12
        color: root.monitor_enabled ? (Theme.accent_tint)
                                    : touch.containsMouse ? (Theme.hover_overlay) : "transparent"
        Accessible.role: Accessible.Button
        Accessible.name: root.status_text
        Accessible.onPressAction: root.clicked()

        Item {
            visible: root.keyboard_focused && FocusRings.keyboard
            Rectangle {
                objectName: "monitor_focus_ring"
                x: -3
                y: -3
                width: root.width + 6
                height: 48
                radius: 14
                color: "transparent"
                border.width: 3
                border.color: Theme.focus_ring
            }
        }

        VectorPath {
            objectName: "headphones_icon"
            x: 8
            y: 12
            width: 18
            height: 18
            view_size: Qt.size(24, 24)
            stroke_width: 1.7
            stroke_color: root.foreground
            fill_color: "transparent"
            path: "M3 18 L3 12 A9 9 0 0 1 21 12 L21 18 M21 19 A2 2 0 0 1 19 21 L18 21 L18 15 L21 15 Z "
                  + "M3 19 A2 2 0 0 0 5 21 L6 21 L6 15 L3 15 Z"
            Accessible.ignored: true
        }

        Text {
            id: label
            objectName: "monitor_label"
            x: 32
            width: implicitWidth
            height: 42
            verticalAlignment: Text.AlignVCenter
            text: UiText.pick("耳返", "Monitor")
            font.pixelSize: 14
            font.weight: 500
            color: root.foreground
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        MouseArea {
            id: touch
            objectName: "monitor_touch"
            anchors.fill: parent
            hoverEnabled: true
            onClicked: root.clicked()
        }

        Item {
            objectName: "monitor_keys"
            width: 0
            height: 42
            activeFocusOnTab: true
            onActiveFocusChanged: root.keyboard_focused = activeFocus
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    event.accepted = true
                    root.clicked()
                } else {
                    event.accepted = false
                }
            }
        }
    }
}
