import QtQuick
import QtQuick.Controls.Basic as Toolkit
import Vokari.Ui

// Every caption of the open session, as caption cards in a virtualised list. The two overflow
// flags are stored values kept by change handlers: one decides the Windows scroll bar, the other
// the narrowing of the entries.
Item {
    id: root
    objectName: "ArchiveCaptionList"

    property ArchiveCaptionModel captions: null
    property string session_id: ""
    property bool pair_en_zh: false

    readonly property real list_width: width
    readonly property int row_count: captions ? captions.count : 0
    property bool content_overflows: false
    property bool content_taller: false
    readonly property bool bar_shown: PlatformInfo.windows_platform && content_overflows
    readonly property alias list: caption_list

    function check_overflow() {
        content_overflows = caption_list.contentHeight > caption_list.height
        content_taller = caption_list.contentHeight > root.height
    }

    Accessible.role: Accessible.List

    ListView {
        id: caption_list
        WheelStep { view: caption_list }
        objectName: "caption_list"
        width: root.width
        height: root.height
        clip: true
        model: root.captions
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick
        cacheBuffer: 400
        Toolkit.ScrollBar.vertical: Toolkit.ScrollBar {
            policy: PlatformInfo.windows_platform ? Toolkit.ScrollBar.AlwaysOff : Toolkit.ScrollBar.AsNeeded
        }
        delegate: ArchiveCaptionEntry {
            required property int index
            row_index: index
            row_count: root.row_count
            list_width: root.list_width
            pair_en_zh: root.pair_en_zh
            narrowed: PlatformInfo.windows_platform && root.content_taller
        }
        onContentHeightChanged: root.check_overflow()
        onHeightChanged: root.check_overflow()
    }

    Loader {
        objectName: "caption_scroll_bar_slot"
        active: root.bar_shown
        sourceComponent: ArchiveCaptionScrollBar { list_host: root }
    }

    onSession_idChanged: caption_list.contentY = caption_list.originY
    Component.onCompleted: check_overflow()
}
