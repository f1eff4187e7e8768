import QtQuick
import QtQuick.Controls.Basic as Toolkit
import Vokari.Ui

// The toolkit's slider in the window's theme. The side from the start to the handle is the value,
// filled in the accent; the rest of the groove stays plain, so a full slider looks full.
Toolkit.Slider {
    id: control

    background: Rectangle {
        objectName: "slider_track"
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 160
        implicitHeight: 4
        width: control.availableWidth
        height: 4
        radius: 2
        color: Theme.slider_track

        Rectangle {
            objectName: "slider_fill"
            width: control.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: Theme.accent
        }
    }

    handle: Rectangle {
        objectName: "slider_handle"
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 16
        implicitHeight: 16
        radius: 8
        color: control.pressed ? Theme.accent_pressed : Theme.accent

        Rectangle {
            objectName: "slider_focus_ring"
            x: -4
            y: -4
            width: parent.width + 8
            height: parent.height + 8
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: Theme.focus_ring
            visible: control.visualFocus
        }
    }

    opacity: enabled ? 1 : 0.45
}
