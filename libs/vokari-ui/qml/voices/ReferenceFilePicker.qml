import QtQuick
import QtQuick.Controls.Basic as Toolkit
import QtQuick.Layouts
import Vokari.Ui

// The file dialog of the reference import: folders and WAV files of one folder at a time.
Rectangle {
    id: picker

    signal chosen(string path)
    signal cancelled()

    radius: 16
    color: Theme.input_background
    border.width: 1
    border.color: Theme.border
    onVisibleChanged: if (visible) cancel_button.forceActiveFocus(Qt.OtherFocusReason)
    Keys.onEscapePressed: (event) => {
        event.accepted = true
        picker.cancelled()
    }

    WavFileBrowser { id: browser }

    MouseArea { anchors.fill: parent }

    ColumnLayout {
        x: 20
        y: 16
        width: picker.width - 40
        height: picker.height - 32
        spacing: 8

        Text {
            text: UiText.pick("选择 WAV 文件", "Choose a WAV file")
            textFormat: Text.PlainText
            font.pixelSize: 16
            font.weight: 600
            color: Theme.text
        }
        Text {
            objectName: "picker_folder"
            Layout.fillWidth: true
            text: browser.folder
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font.pixelSize: 12
            color: Theme.text_muted
        }
        ListView {
            objectName: "picker_list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: browser.entries
            boundsBehavior: Flickable.StopAtBounds
            Toolkit.ScrollBar.vertical: Toolkit.ScrollBar {}
            delegate: Rectangle {
                id: entry
                required property var modelData
                width: ListView.view.width
                height: 32
                radius: 6
                color: hover.containsMouse ? Theme.hover_overlay : "transparent"
                Text {
                    x: 10
                    width: parent.width - 20
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: (entry.modelData.folder ? "▸ " : "") + entry.modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    color: entry.modelData.folder ? Theme.text : Theme.accent_text
                }
                MouseArea {
                    id: hover
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        if (entry.modelData.folder)
                            browser.open(entry.modelData.path)
                        else
                            picker.chosen(entry.modelData.path)
                    }
                }
            }
        }
        Button {
            id: cancel_button
            objectName: "picker_cancel"
            Layout.alignment: Qt.AlignRight
            Layout.preferredWidth: 96
            Layout.fillWidth: false
            Layout.preferredHeight: 36
            kind: "secondary"
            font_size: 14
            text: UiText.pick("取消", "Cancel")
            onClicked: picker.cancelled()
        }
    }
}
