import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The WAV import: the button opens the file dialog; the reading and the checks of the chosen
// file run on the application's worker.
RowLayout {
    id: row

    signal choose_file()

    spacing: 8

    Button {
        objectName: "import_button"
        Layout.preferredWidth: 160
        Layout.fillWidth: false
        Layout.preferredHeight: 36
        kind: "secondary"
        font_size: 14
        enabled: row.enabled
        text: UiText.pick("选择 WAV 文件", "Choose WAV file")
        onClicked: row.choose_file()
    }
    Item { Layout.fillWidth: true }
}
