import QtQuick
import Vokari.Ui

// The small link button at the end of a setup row that leads to the fix for what the row reports
// missing (SetKeyButton, InstallDeviceButton). Always enabled; fixed width in both languages.
Item {
    id: root

    required property real button_width
    required property string text

    signal clicked()

    width: button_width
    height: 51
    implicitWidth: button_width
    implicitHeight: 51

    Button {
        objectName: "row_button"
        y: 10.5
        width: root.button_width
        height: 30
        kind: "link"
        text: root.text
        onClicked: root.clicked()
    }
}
