import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// Import of a WAV file by its path; the reading and the checks run on the application's worker.
RowLayout {
    id: row

    signal import_file(string path)

    spacing: 8

    TextField {
        id: path_field
        objectName: "import_path_field"
        Layout.fillWidth: true
        Layout.preferredHeight: 38
        placeholder: UiText.pick("WAV 文件路径", "Path of a WAV file")
        accessible_label: UiText.pick("参考音频文件路径", "Reference audio file path")
        onEdited: (value) => path_field.text = value
        onAccepted: (value) => {
            if (row.enabled && value.trim() !== "")
                row.import_file(value.trim())
        }
    }
    Button {
        objectName: "import_button"
        Layout.preferredWidth: 140
        Layout.fillWidth: false
        Layout.preferredHeight: 36
        kind: "secondary"
        font_size: 14
        enabled: row.enabled && path_field.text.trim() !== ""
        text: UiText.pick("导入 WAV 文件", "Import WAV file")
        onClicked: row.import_file(path_field.text.trim())
    }
}
