import QtQuick
import QtQuick.Controls.Basic as Toolkit
import Vokari.Ui

// The history screen: the search field and the day-grouped session list on the left (300 px), the
// open session or a hint on the right. The page keeps no archive data: it shows the window's rows
// and hands every edit of the search text to the application.
Item {
    id: root
    objectName: "ArchivePage"

    // The window whose history the page shows and whose callbacks run the search.
    required property MainWindowInterface window

    // The window's session list, changed in place: a search or a delete moves no item that stays.
    readonly property SessionListModel session_model: window ? window.history_controller.sessions : null
    readonly property int row_count: session_model ? session_model.count : 0
    readonly property string open_id: window ? window.history_controller.open_session_id : ""
    // Still being read at start-up: the list is empty but nothing says that nothing matched.
    readonly property bool loading: window ? window.history_controller.loading : false
    // Whether the list's content is taller than its visible area: written only by the watchers
    // below, so it changes after the list has laid out its rows, never in the middle of it.
    property bool list_overflows: false
    readonly property bool list_bar_shown: PlatformInfo.windows_platform && list_overflows
    readonly property real list_row_width: list_bar_shown ? 268 : 283
    readonly property alias list: session_list
    readonly property alias list_box_height: list_box.height

    function focus_search() {
        search_field.focus_input()
    }
    function check_list_overflow() {
        list_overflows = session_list.contentHeight > session_list.height
    }

    implicitWidth: 300

    Rectangle {
        objectName: "left_pane"
        x: 0
        width: 300
        height: root.height
        color: Theme.window_background
    }
    Rectangle {
        objectName: "column_divider"
        x: 299
        width: 1
        height: root.height
        color: Theme.border
    }

    Column {
        objectName: "left_column"
        width: 299
        height: root.height

        Item {
            objectName: "search_header"
            width: 299
            height: 63
            TextField {
                id: search_field
                objectName: "archive_search_field"
                x: 12
                y: 12
                width: 275
                height: 39
                text: root.window ? root.window.history_controller.search_text : ""
                placeholder: UiText.pick("搜索标题或字幕内容", "Search titles or captions")
                accessible_label: UiText.pick("搜索历史记录", "Search history")
                show_search_icon: true
                show_clear_button: true
                onEdited: (value) => {
                    if (!root.window)
                        return
                    root.window.history_controller.search(value)
                }
            }
        }
        Loader {
            id: no_match
            objectName: "no_match_slot"
            active: root.row_count === 0 && !root.loading
            visible: active
            width: 299
            height: item ? (item as Item).height : 0
            sourceComponent: ArchiveNoMatchPanel { window: root.window; page: root }
        }
        // While the history is still being read and no row has come: a line in the no-match
        // message's place and style, so the empty list does not look like an empty history.
        Loader {
            id: loading_line
            objectName: "loading_slot"
            active: root.row_count === 0 && root.loading
            visible: active
            width: 299
            height: item ? (item as Item).height : 0
            sourceComponent: Item {
                width: 299
                height: loading_message.preferred_height + 32
                ParagraphText {
                    id: loading_message
                    objectName: "loading_message"
                    x: 18
                    y: 16
                    width: 263
                    height: preferred_height
                    text: UiText.pick("正在载入会话记录…", "Loading sessions…")
                    font_size: 12
                    wrap: Text.WordWrap
                    color: Theme.text_muted
                }
            }
        }
        Item {
            id: list_box
            objectName: "list_box"
            width: 299
            height: Math.max(root.height - 63 - no_match.height - loading_line.height, 0)

            ListView {
                id: session_list
                objectName: "session_list"
                x: 8
                width: 283
                // The box's height while it has rows, which no line above takes from it then. An
                // empty list keeps its height under the no-match line: resized empty, it would let
                // go of the rows it keeps for reuse, and the search's next rows be made anew.
                height: Math.max(root.height - 63, 0)
                clip: true
                model: root.session_model
                boundsBehavior: Flickable.StopAtBounds
                flickableDirection: Flickable.VerticalFlick
                reuseItems: true
                WheelStep { view: session_list }
                Accessible.role: Accessible.List
                Toolkit.ScrollBar.vertical: Toolkit.ScrollBar {
                    policy: PlatformInfo.windows_platform ? Toolkit.ScrollBar.AlwaysOff : Toolkit.ScrollBar.AsNeeded
                }
                delegate: ArchiveSessionItem {
                    required property var model
                    window: root.window
                    row: ({ id: model.session_id, title: model.title, detail: model.detail, day_label: model.day_label,
                            first_of_day: model.first_of_day })
                    width: root.list_row_width
                }
                onContentHeightChanged: root.check_list_overflow()
                onHeightChanged: root.check_list_overflow()
            }
            Loader {
                objectName: "list_scroll_bar_slot"
                active: root.list_bar_shown
                sourceComponent: ArchiveListScrollBar { page: root }
            }
        }
    }

    Rectangle {
        objectName: "right_pane"
        x: 300
        width: Math.max(root.width - 300, 0)
        height: root.height
        color: Theme.window_background

        Loader {
            objectName: "detail_slot"
            width: parent.width
            height: parent.height
            sourceComponent: root.open_id === "" ? select_hint : record_view
        }
        Component {
            id: select_hint
            ArchiveSelectHint {}
        }
        Component {
            id: record_view
            ArchiveRecordView { window: root.window }
        }
    }

    Component.onCompleted: check_list_overflow()
}
