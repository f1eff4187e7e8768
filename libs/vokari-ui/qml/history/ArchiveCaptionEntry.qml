import QtQuick
import Vokari.Ui

// One archived caption: the shared caption card, centred in at most 696 px, with the venue tag and
// the language badges of its row (or the session pair's defaults when a code is missing).
Item {
    id: root
    objectName: "ArchiveCaptionEntry"

    // The caption's roles of the record's model.
    required property string original
    required property string translation
    required property string time
    required property string source_language
    required property string target_language
    required property bool mine
    required property bool venue
    property int row_index: 0
    property int row_count: 0
    property real list_width: 0
    property bool pair_en_zh: false
    property bool narrowed: false

    readonly property bool first: row_index === 0
    readonly property bool last: row_index === row_count - 1
    readonly property real entry_width: narrowed ? list_width - 15 : list_width
    readonly property real content_width: Math.max(Math.min(entry_width, 760) - 64, 0)
    // The original's language of a caption without codes: mine speaks the pair's first language.
    readonly property bool english_original: pair_en_zh === mine

    width: entry_width
    height: block.height + (first ? 20 : 0) + (last ? 12 : 0)

    CaptionBlock {
        id: block
        x: (root.entry_width - width) / 2
        y: root.first ? 20 : 0
        width: root.content_width
        mine: root.mine
        original: root.original
        translation: root.translation
        time_text: root.time
        speaker_label: root.venue ? UiText.pick("会场", "Venue") : ""
        // The card badges the original of the other side and the translation of the user's own.
        peer_badge: root.source_language !== "" ? root.source_language : (root.english_original ? "EN" : "ZH")
        own_badge: root.target_language !== "" ? root.target_language : (root.english_original ? "ZH" : "EN")
    }
}
