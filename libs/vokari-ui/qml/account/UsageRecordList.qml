pragma ComponentBehavior: Bound
import QtQuick
import Vokari.Ui

// The usage records, one card each, 10 px apart, in the order the application gives them. A new
// list of records keeps the cards of the records it keeps; each shows collapsed again. The list
// made anew (its tab or the settings window shown again) shows every card collapsed.
Column {
    id: root

    // Rows of four texts: total_text, detail_text, time_text, summary_text.
    property UsageListModel records: null

    spacing: 10

    Component.onCompleted: if (records) records.collapse_all()
    onRecordsChanged: if (records) records.collapse_all()

    Repeater {
        objectName: "usage_rows"
        model: root.records
        delegate: UsageRecordRow {
            // The model's roles are the card's texts.
            required total_text
            required detail_text
            required time_text
            required summary_text
            required expanded
            required property int index
            width: root.width
            onToggled: root.records.toggle_expanded(index)
        }
    }
}
