import QtQuick
import Vokari.Ui

// Where the live translation stands: a state word picks colours, the indicator and the label's place;
// the running time shows in a monospace timer while the clock runs.
Rectangle {
    id: root
    objectName: "StatusPill"

    property string tone: "idle"
    property string label: ""
    property string elapsed_text: ""
    property bool show_elapsed: false

    readonly property real elapsed_width: timer.implicitWidth
    readonly property real elapsed_x: width - elapsed_width - 10
    readonly property real label_natural_width: label_text.implicitWidth
    readonly property real label_x: tone === "connecting" ? 28 : tone === "idle" ? 10 : 22
    readonly property real preferred_width: label_natural_width + 20 + (tone === "idle" ? 0 : tone === "connecting" ? 18 : 12)
                                            + (show_elapsed ? elapsed_width + 6 : 0)

    height: 24
    radius: 12
    color: tone === "live" ? (Theme.accent_tint)
         : tone === "danger" ? (Theme.danger_tint)
         : (Theme.hover_overlay)

    Loader {
        active: root.tone === "connecting"
        sourceComponent: StatusPillSpinner { pill_height: root.height }
    }
    Loader {
        active: root.tone === "live" || root.tone === "danger"
        sourceComponent: StatusPillDot { pill_height: root.height; tone: root.tone }
    }
    Text {
        id: label_text
        objectName: "status_pill_label"
        x: root.label_x
        width: Math.max(root.width - root.label_x - 10 - (root.show_elapsed ? root.elapsed_width + 6 : 0), 0)
        height: root.height
        text: root.label
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: root.tone === "live" ? (Theme.accent_text)
             : root.tone === "danger" ? (Theme.danger_text)
             : (Theme.text_muted)
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: root.tone === "idle" ? Text.AlignHCenter : Text.AlignLeft
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        id: timer
        objectName: "status_pill_timer"
        visible: root.show_elapsed
        x: root.elapsed_x
        width: implicitWidth
        height: root.height
        text: root.elapsed_text
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.family: "monospace"
        color: Theme.accent_text
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
