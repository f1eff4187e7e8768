import QtQuick
import Vokari.Ui

// One caption of the stream, centred in at most 696 px. The first entry also carries the stream's
// notices above its caption: the connection-lost notice and the day line.
Item {
    id: root
    objectName: "CaptionEntry"

    property var stream: null
    property int row_index: 0
    property string row_original: ""
    property string row_translation: ""
    property bool row_mine: false
    // The row's own time, as its caption came with it.
    property string row_time: ""
    // The languages of the row's translation and of its original, as its caption came with them:
    // the badge names the language of the text beside it, as the history's does.
    property string row_language: ""
    property string row_source_language: ""

    readonly property bool first: Math.abs(row_index) < 1e-6
    readonly property bool last: stream !== null && Math.abs(row_index - (stream.rows.count - 1)) < 1e-6
    readonly property bool lost: stream !== null && stream.connection_lost
    readonly property bool titled: stream !== null && stream.session_title !== ""
    readonly property real entry_width: stream ? (stream.windows_platform && stream.content_overflows ? stream.list_width - 15 : stream.list_width) : 0
    // Lists narrower than 64 px leave no room for the content.
    readonly property real content_width: Math.max(Math.min(entry_width, 760) - 64, 0)
    readonly property real content_x: (entry_width - content_width) / 2
    readonly property real notice_height: first ? 20 + notices.height : 0
    // Upper case, as the history and the defaults write them; the setup keeps codes in lower case.
    readonly property string own_badge: own_code.toUpperCase()
    readonly property string peer_badge: peer_code.toUpperCase()
    readonly property string own_code: {
        if (row_language !== "")
            return row_language
        if (!stream)
            return "ZH"
        if (stream.listen_language_code !== "")
            return stream.listen_language_code
        return stream.language_pair_index === WindowEnums.ChineseToEnglish ? "EN" : "ZH"
    }
    readonly property string peer_code: {
        if (row_source_language !== "")
            return row_source_language
        if (!stream)
            return "EN"
        if (stream.listen_source_code !== "")
            return stream.listen_source_code
        // The other side's original is in the language they speak: in venue mode the speak code, in a
        // personal session the pair's other language.
        if (stream.speak_language_code !== "")
            return stream.venue ? stream.speak_language_code : stream.listen_language_code
        return stream.language_pair_index === WindowEnums.ChineseToEnglish ? "EN" : "ZH"
    }

    width: entry_width
    height: Math.fround(block.height + notice_height + (last ? 12 : 0))

    // Only the first entry carries the notices: the others make none of their items, which would
    // stay hidden in the scene the renderer walks at every frame.
    Loader {
        id: notices
        objectName: "notice_column"
        active: root.first
        x: root.content_x
        y: 20
        width: root.content_width
        sourceComponent: Column {
            width: root.content_width

            Loader {
                active: root.first && root.lost
                visible: active
                width: parent.width
                sourceComponent: CaptionConnectionNotice { stream: root.stream; entry_width: root.entry_width }
            }
            Loader {
                active: root.first && root.lost
                visible: active
                sourceComponent: NoticeGap { gap: 20; width: root.content_width }
            }
            Loader {
                active: root.first && root.titled
                visible: active
                sourceComponent: NoticeGap { gap: 4; width: root.content_width }
            }
            Loader {
                active: root.first && root.titled
                visible: active
                width: parent.width
                sourceComponent: CaptionDayLine { stream: root.stream; width: root.content_width }
            }
            Loader {
                active: root.first && root.titled
                visible: active
                sourceComponent: NoticeGap { gap: 20; width: root.content_width }
            }
        }
    }

    CaptionBlock {
        id: block
        x: root.content_x
        y: root.notice_height
        width: root.content_width
        mine: root.row_mine
        original: root.row_original
        translation: root.row_translation
        speaker_label: root.stream ? root.stream.venue_label : ""
        time_text: root.row_time
        own_badge: root.own_badge
        peer_badge: root.peer_badge
    }
}
