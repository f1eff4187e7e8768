pragma ComponentBehavior: Bound
import QtQuick
import Vokari.Ui

// One Qwen route: its label in the panel's shared label column, then the input language and
// the spoken-output language side by side.
Item {
    id: root

    required property int route
    required property var panel

    readonly property string label: route === 0 ? UiText.pick("我说 → 对方听", "I speak → They hear")
                                                : UiText.pick("对方说 → 我听", "They speak → I hear")
    readonly property real label_width: panel ? panel.label_column_width : 52
    readonly property real selector_width: Math.max(0, (width - label_width - 24) / 2)

    objectName: "LanguageRouteRow_" + route
    height: Math.max(label_text.implicitHeight, input_selector.implicitHeight, output_selector.implicitHeight)
    implicitHeight: height

    Text {
        id: label_text
        objectName: "route_label"
        x: 0
        y: 0
        width: root.label_width
        height: root.height
        text: root.label
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: 600
        color: Theme.text
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: root.label
    }

    LanguageRouteSelector {
        id: input_selector
        x: root.label_width + 12
        width: root.selector_width
        height: root.height
        route: root.route
        kind: 0
        panel: root.panel
    }

    LanguageRouteSelector {
        id: output_selector
        x: root.label_width + 12 + root.selector_width + 12
        width: root.selector_width
        height: root.height
        route: root.route
        kind: 1
        panel: root.panel
    }
}
