pragma ComponentBehavior: Bound
import QtQuick
import Vokari.Ui

// The usage records, one card each, 10 px apart, in the order the application gives them. A new
// list of records makes every card afresh, collapsed.
Column {
    id: root

    // Rows of four texts: total_text, detail_text, time_text, summary_text.
    property var records: []

    spacing: 10

    Repeater {
        objectName: "usage_rows"
        model: root.records
        delegate: UsageRecordRow {
            required property var modelData
            width: root.width
            total_text: modelData.total_text
            detail_text: modelData.detail_text
            time_text: modelData.time_text
            summary_text: modelData.summary_text
        }
    }
}
