import QtQuick
import Vokari.Ui

// A device role and the device chosen for it; opens the device picker, which opens at it, and
// takes the keyboard back when the picker closes.
Rectangle {
    id: root

    property string icon: ""
    property string title: ""
    property string detail: ""
    property bool expanded: false
    property bool live: false
    property real level: 0
    // Changes at each frame the host draws anyway: the meter's steps ride those frames.
    property string meter_pace: ""
    property bool muted: false
    property bool focus_return: false
    property bool focus_visible: false

    signal clicked()

    readonly property bool has_meter: icon === "mic"
    readonly property real column_width: width - 46 - (has_meter ? 31 : 0)

    height: 40
    radius: 14
    color: pointer.containsMouse ? (Theme.hover_overlay) : "transparent"

    Accessible.role: Accessible.Button
    Accessible.name: title + ": " + detail
    Accessible.onPressAction: activate()

    function activate() {
        if (enabled)
            clicked()
    }

    onFocus_returnChanged: {
        if (focus_return)
            keys.forceActiveFocus(Qt.OtherFocusReason)
    }

    Rectangle {
        objectName: "focus_ring"
        x: -3
        y: -3
        width: root.width + 6
        height: 46
        radius: 12
        color: "transparent"
        border.width: 3
        border.color: Theme.focus_ring
        visible: root.focus_visible && FocusRings.keyboard
    }

    CardIcon {
        x: 10
        y: 11
        width: 18
        height: 18
        icon: root.icon
        color: Theme.text_muted
    }

    Item {
        x: 36
        y: 5
        width: root.column_width
        height: 30

        Text {
            id: title_text
            objectName: "chip_title"
            y: 0
            width: parent.width
            height: 13
            text: root.title
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: Theme.text_muted
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            id: detail_text
            objectName: "chip_detail"
            y: 13
            width: parent.width
            height: 17
            text: root.detail
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: root.muted ? (Theme.text_muted) : (Theme.text)
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Loader {
        active: root.has_meter
        sourceComponent: DeviceChipLevelMeter {
            chip_width: root.width
            active: root.live && !root.muted
            level: root.level
            pace: root.meter_pace
        }
    }

    MouseArea {
        id: pointer
        objectName: "chip_pointer"
        anchors.fill: parent
        enabled: root.enabled
        hoverEnabled: true
        onClicked: root.activate()
    }

    // The bar gives the start button its room first: a device name it cuts shows whole on hover.
    FullTextTip {
        full_text: root.title + ": " + root.detail
        hovered: pointer.containsMouse
        cut: detail_text.truncated || title_text.truncated
    }

    // Zero wide: focus comes from the keyboard only, never from a click.
    Item {
        id: keys
        objectName: "chip_keys"
        width: 0
        height: 40
        enabled: root.enabled
        activeFocusOnTab: true
        onActiveFocusChanged: root.focus_visible = activeFocus
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                event.accepted = true
                root.activate()
            } else {
                event.accepted = false
            }
        }
    }
}
