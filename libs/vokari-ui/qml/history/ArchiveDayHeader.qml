import QtQuick
import Vokari.Ui

// The day caption above the first session of each day in the history list.
Item {
    id: root
    objectName: "ArchiveDayHeader"

    property string text: ""

    height: 34

    ParagraphText {
        objectName: "day_caption"
        x: 10
        y: 12
        width: Math.max(root.width - 20, 0)
        height: 18
        text: root.text
        font_size: 12
        overflow: Text.ElideRight
        color: Theme.text_muted
    }
}
