import QtQuick
import Vokari.Ui

// Shown while the search finds no session: says so, quoting the search text, and offers to clear
// the search, which puts the keyboard focus back into the search field.
Item {
    id: root
    objectName: "ArchiveNoMatchPanel"

    // The window whose search the panel clears.
    required property MainWindowInterface window
    property var page: null

    readonly property string query: window ? window.history_controller.search_text : ""
    readonly property string sentence: UiText.english ? "No records match \u201C" + query + "\u201D"
                                                      : "没有与\u201C" + query + "\u201D匹配的记录"

    function clear_search() {
        if (!window)
            return
        window.history_controller.clear_search()
        if (page)
            page.focus_search()
    }

    width: 299
    height: message.preferred_height + 58

    ParagraphText {
        id: message
        objectName: "no_match_message"
        x: 18
        y: 16
        width: 263
        height: preferred_height
        text: root.sentence
        font_size: 12
        wrap: Text.WordWrap
        color: Theme.text_muted
    }
    Button {
        objectName: "clear_search_button"
        x: 18
        y: message.preferred_height + 16
        // The left-aligned label starts 10 px in.
        width: Math.ceil(label_measure.advanceWidth) + 10
        height: 26
        kind: "link"
        text: UiText.pick("清除搜索", "Clear search")
        font_size: 12
        label_alignment: Text.AlignLeft
        onClicked: root.clear_search()
    }
    TextMetrics {
        id: label_measure
        font.pixelSize: 12
        font.weight: 500
        text: UiText.pick("清除搜索", "Clear search")
    }
}
