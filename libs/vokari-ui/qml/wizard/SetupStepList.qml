import QtQuick
import Vokari.Ui

// The welcome step's card of the three setup steps ahead.
Rectangle {
    id: root

    required property WizardContext wizard
    readonly property bool windows: wizard.windows
    readonly property var names: [
        UiText.pick("系统权限", "Permissions"),
        windows ? UiText.pick("虚拟线缆", "Virtual cables") : UiText.pick("虚拟声卡", "Virtual devices"),
        UiText.pick("会议软件设置", "Meeting app setup")
    ]

    objectName: "SetupStepList"
    x: 32
    width: wizard.block_width
    height: 2 + 52 * names.length
    implicitHeight: height
    radius: 12
    color: Theme.input_background
    border.width: 1
    border.color: Theme.border
    clip: true

    Column {
        x: 1
        y: 1
        width: root.width - 2

        Repeater {
            model: root.names
            SetupStepListRow {
                required property string modelData
                width: root.width - 2
                name: modelData
            }
        }
    }
}
