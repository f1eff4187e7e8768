import QtQuick
import Vokari.Ui

// The open session: its title and time line with Export and Delete in a header band, and its
// captions below. Delete only opens the confirmation; the dialog deletes.
Item {
    id: root
    objectName: "ArchiveRecordView"

    // The window whose open session the view shows, exports and offers to delete.
    required property MainWindowInterface window

    readonly property string session_id: window ? window.history_controller.open_session_id : ""
    readonly property real export_width: export_measure.width + 52
    readonly property real delete_width: delete_measure.width + 52
    readonly property real beside_buttons_width: Math.max(root.width - 88 - export_width - delete_width, 0)
    // Where the buttons would leave a long title only a few characters, they move under the time
    // line and the title takes the band's width.
    readonly property bool buttons_below: title.preferred_width > beside_buttons_width && beside_buttons_width < 240
    readonly property real text_column_width: buttons_below ? Math.max(root.width - 64, 0) : beside_buttons_width
    readonly property real buttons_y: buttons_below ? time_line.y + time_line.height + 12 : 20
    // Where the last export went, with a way to its folder, for as long as its success text shows.
    readonly property string exported_file: window ? window.history_controller.exported_file : ""
    readonly property real export_line_y: (buttons_below ? buttons_y + 30 : time_line.y + time_line.height) + 8
    readonly property real export_line_height: exported_file !== "" ? Math.max(exported_line.preferred_height, 30) + 8 : 0
    readonly property real header_height: time_line.preferred_height + 65 + (buttons_below ? 42 : 0) + export_line_height

    TextMetrics {
        id: export_measure
        font.pixelSize: 13
        font.weight: 500
        text: UiText.pick("导出", "Export")
    }
    TextMetrics {
        id: open_folder_measure
        font.pixelSize: 13
        font.weight: 500
        text: UiText.pick("打开文件夹", "Open folder")
    }
    TextMetrics {
        id: delete_measure
        font.pixelSize: 13
        font.weight: 500
        text: UiText.pick("删除", "Delete")
    }

    Rectangle {
        objectName: "record_header"
        width: root.width
        height: root.header_height
        color: Theme.window_background

        ParagraphText {
            id: title
            objectName: "record_title"
            x: 32
            y: 20
            width: root.text_column_width
            height: 24
            text: root.window ? root.window.history_controller.open_title : ""
            font_size: 20
            font_weight: 600
            line_height: 24
            overflow: Text.ElideRight
            color: Theme.text

            // A title the band still cuts shows whole on hover.
            MouseArea {
                id: title_pointer
                anchors.fill: parent
                acceptedButtons: Qt.NoButton
                hoverEnabled: true
            }
            FullTextTip {
                full_text: title.text
                hovered: title_pointer.containsMouse
                cut: title.truncated
            }
        }
        ParagraphText {
            id: time_line
            objectName: "record_time_line"
            x: 32
            y: 48
            width: root.text_column_width
            height: preferred_height
            text: root.window ? root.window.history_controller.open_time_text : ""
            font_size: 12
            wrap: Text.WordWrap
            color: Theme.text_muted
        }
        Button {
            objectName: "export_button"
            x: root.buttons_below ? 32 : root.width - 44 - root.delete_width - root.export_width
            y: root.buttons_y
            width: root.export_width
            height: 30
            kind: "secondary"
            icon: "download"
            text: UiText.pick("导出", "Export")
            onClicked: if (root.window) root.window.history_controller.export_session(root.session_id)
        }
        Button {
            objectName: "delete_button"
            x: root.buttons_below ? 44 + root.export_width : root.width - 32 - root.delete_width
            y: root.buttons_y
            width: root.delete_width
            height: 30
            kind: "danger-ghost"
            icon: "trash"
            text: UiText.pick("删除", "Delete")
            onClicked: if (root.window) root.window.navigation.ask_delete_record()
        }
        ParagraphText {
            id: exported_line
            objectName: "exported_file_line"
            visible: root.exported_file !== ""
            x: 32
            y: root.export_line_y
            width: Math.max(open_folder_button.x - 12 - x, 0)
            height: Math.max(preferred_height, 30)
            // The whole path, broken where it must: a shortened one would hide the file's name.
            text: UiText.pick("已导出到 ", "Exported to ") + root.exported_file
            font_size: 12
            wrap: Text.WrapAnywhere
            vertical_alignment: Text.AlignVCenter
            color: Theme.text_muted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Button {
            id: open_folder_button
            objectName: "open_folder_button"
            visible: root.exported_file !== ""
            x: root.width - 32 - width
            y: root.export_line_y
            width: open_folder_measure.width + 28
            height: 30
            kind: "secondary"
            text: UiText.pick("打开文件夹", "Open folder")
            onClicked: if (root.window) root.window.history_controller.open_exported_folder()
        }
        Rectangle {
            objectName: "record_divider"
            y: parent.height - 1
            width: root.width
            height: 1
            color: Theme.border
        }
    }

    Item {
        objectName: "record_body"
        y: root.header_height
        width: root.width
        height: Math.max(root.height - root.header_height, 0)

        // A new one for each session opened, so that it starts at its top.
        Repeater {
            model: root.window ? [root.session_id] : []
            delegate: ArchiveCaptionList {
                required property string modelData
                captions: root.window ? root.window.history_controller.open_captions : null
                session_id: modelData
                pair_en_zh: root.window ? root.window.history_controller.open_pair_en_zh : false
                width: root.width
                height: parent ? parent.height : 0
            }
        }
    }
}
