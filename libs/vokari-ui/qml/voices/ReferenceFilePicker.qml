import QtQuick
import QtQuick.Controls.Basic as Toolkit
import QtQuick.Layouts
import Vokari.Ui

// The file dialog of the reference import: folders and WAV files of one folder at a time. The list
// takes the keyboard when it opens: the arrow keys, Page Up/Down, Home and End move through it,
// Return opens the entry, Tab reaches the cancel button.
Rectangle {
    id: picker

    signal chosen(string path)
    signal cancelled()

    radius: 16
    color: Theme.input_background
    border.width: 1
    border.color: Theme.border
    onVisibleChanged: {
        if (!visible)
            return
        browser.reload()
        list.forceActiveFocus(Qt.OtherFocusReason)
    }
    function open_entry(row) {
        const file = browser.open_entry(row)
        if (file !== "")
            picker.chosen(file)
    }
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
            id: list
            objectName: "picker_list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: browser.entries
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: false
            onCurrentIndexChanged: if (currentIndex >= 0) positionViewAtIndex(currentIndex, ListView.Contain)
            // Each listing, of a new folder or of the same one again, starts at its top.
            Connections {
                target: browser
                function onListing_changed() {
                    list.currentIndex = 0
                    list.positionViewAtBeginning()
                }
            }
            readonly property int page_rows: Math.max(1, Math.floor(height / 32) - 1)
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    if (currentIndex >= 0 && currentIndex < count)
                        picker.open_entry(currentIndex)
                } else if (event.key === Qt.Key_Down) {
                    currentIndex = Math.min(count - 1, currentIndex + 1)
                } else if (event.key === Qt.Key_Up) {
                    currentIndex = Math.max(0, currentIndex - 1)
                } else if (event.key === Qt.Key_PageDown) {
                    currentIndex = Math.min(count - 1, currentIndex + page_rows)
                } else if (event.key === Qt.Key_PageUp) {
                    currentIndex = Math.max(0, currentIndex - page_rows)
                } else if (event.key === Qt.Key_Home) {
                    currentIndex = 0
                } else if (event.key === Qt.Key_End) {
                    currentIndex = count - 1
                } else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                    cancel_button.forceActiveFocus(Qt.TabFocusReason)
                } else {
                    return
                }
                event.accepted = true
            }
            // A notch moves the list one step, as the window's other lists do.
            WheelStep { view: list }
            Toolkit.ScrollBar.vertical: Toolkit.ScrollBar {
                objectName: "picker_scroll_bar"
                // In sight while there are more entries than the list shows.
                policy: list.contentHeight > list.height ? Toolkit.ScrollBar.AlwaysOn : Toolkit.ScrollBar.AlwaysOff
            }
            delegate: Rectangle {
                id: entry
                required property int index
                required property string name
                required property bool folder
                width: ListView.view.width - 12
                height: 32
                radius: 6
                color: hover.containsMouse ? Theme.hover_overlay : "transparent"
                border.width: entry.ListView.isCurrentItem && list.activeFocus ? 2 : 0
                border.color: Theme.focus_ring
                Text {
                    x: 10
                    width: parent.width - 20
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: (entry.folder ? "▸ " : "") + entry.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    color: entry.folder ? Theme.text : Theme.accent_text
                }
                MouseArea {
                    id: hover
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        list.currentIndex = entry.index
                        picker.open_entry(entry.index)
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
            intercept_tab: true
            onTab_pressed: list.forceActiveFocus(Qt.TabFocusReason)
            onClicked: picker.cancelled()
        }
    }
}
