import QtQuick
import QtQuick.Controls.Basic as Toolkit
import Vokari.Ui

// The scrolling list of captions, oldest on top. While a session runs (or has just been stopped) a
// view at the bottom follows the newest caption; a view scrolled up stays where the reader put it.
// Offsets here are the list's contentY: 0 at the top, growing downwards.
Item {
    id: root
    objectName: "CaptionStream"

    // The window whose session the stream shows and whose stop callbacks its retry fires.
    required property MainWindowInterface window
    property bool connection_lost: false

    readonly property bool venue: window !== null && window.session.session_mode === WindowEnums.Venue
    readonly property bool follow_newest: window !== null && (window.session.session_busy || window.session.session_phase === WindowEnums.Stopped)
    readonly property int language_pair_index: window ? window.devices.language_pair_index : 0
    readonly property string failure_message: window ? LiveText.redact(window.session.live_error_text, window.service_page.api_key_input, window.service_page.api_key_extra_input) : ""
    readonly property string service_name: window ? window.history.active_service_name : ""
    readonly property int failure_kind: window ? window.session.session_stopped_advice : WindowEnums.CauseUnknown
    // The translation-stopped dialog is up and says the failure itself.
    readonly property bool failure_said_by_dialog: window ? window.session.session_stopped_visible : false
    readonly property bool meeting_language_mode: window !== null && window.session.active_service_provider === WindowEnums.Qwen
    // The meeting-language service hears the other side in English.
    readonly property string listen_source_code: !venue && meeting_language_mode ? "EN" : ""
    readonly property string speak_language_code: venue ? (window ? window.venue.venue_speak_language_code : "") : pair_code(0)
    readonly property string listen_language_code: venue ? (window ? window.venue.venue_listen_language_code : "") : pair_code(1)
    readonly property string venue_label: venue ? UiText.pick("会场", "Venue") : ""
    readonly property string session_title: window ? window.session.active_session_title : ""
    readonly property string session_day: window ? window.session.session_day : ""
    readonly property real list_width: width
    readonly property real stream_height: height
    readonly property bool windows_platform: PlatformInfo.windows_platform

    // The list's geometry in the terms of the follow rule.
    readonly property real visible_height: list.height
    readonly property real viewport_height: list.contentHeight
    property bool viewport_overflows: false
    property bool content_overflows: false
    property real last_content_height: 0
    property real last_visible_height: 0
    property bool started: false
    // The reader moved the list (flick, drag, wheel or a scroll bar).
    property bool user_moved: false
    // The view is at the bottom, as it was left by the reader or by the last follow step; growing
    // content does not change it, only a move of the view does.
    property bool pinned: true
    property bool moving: false
    // The reader's row while old rows drop off the front: its index once they are gone, and how far
    // its top sits from the view's top. -1 when there is no place to keep.
    property int place_row: -1
    property real place_offset: 0
    readonly property real row_width: PlatformInfo.windows_platform && viewport_overflows ? list_width - 15 : list_width
    readonly property alias rows: caption_model
    readonly property alias list: list

    signal scroll_bar_moved()

    // The pair's codes: zh-en or en-zh.
    function pair_code(side) {
        if (!window)
            return ""
        const own_zh = window.devices.language_pair_index === WindowEnums.ChineseToEnglish
        return side === 0 ? (own_zh ? "zh" : "en") : (own_zh ? "en" : "zh")
    }

    function bottom_offset() {
        return Math.max(viewport_height - visible_height, 0)
    }

    // One follow step: note the overflow, keep a view that was at the bottom (or less than 1 px above
    // it) at the bottom, and keep a view that is not following at the top until the reader moves it.
    function follow_step() {
        content_overflows = viewport_height > stream_height
        if (follow_newest && !connection_lost) {
            if (pinned)
                move_to(list.originY + bottom_offset())
        } else if (!user_moved) {
            move_to(list.originY)
        }
        last_content_height = viewport_height
        last_visible_height = visible_height
    }

    function note_reader_position() {
        user_moved = true
        pinned = list.contentY - list.originY + 1 >= bottom_offset()
    }

    // Old rows dropping off the front while the reader is scrolled up. The list only keeps the place of
    // its own first laid-out row, but the row that becomes the first grows by its notices before the
    // list sees the removal: when that row is already laid out above the view, everything under it
    // slides down. So the row at the view's top (or the first one left, if it goes too) is noted here
    // and put back once the model is done.
    function note_place(first, last) {
        if (first !== 0 || !user_moved || (follow_newest && !connection_lost && pinned))
            return
        const row = Math.max(list.indexAt(list.width / 2, list.contentY), last + 1)
        const item = list.itemAtIndex(row)
        if (!item)
            return
        place_row = row - (last - first + 1)
        place_offset = item.y - list.contentY
    }

    function keep_place() {
        if (place_row < 0)
            return
        const row = place_row
        place_row = -1
        list.forceLayout()
        const item = list.itemAtIndex(row)
        if (item && Math.abs(item.y - place_offset - list.contentY) > 0.01)
            move_to(item.y - place_offset)
    }

    // New captions laid out and followed at once, before the frame is drawn: left to the frame, the
    // list finds its new height while it is drawn and the follow step draws the whole list again
    // in a second frame, scrolled, right after the first.
    function settle() {
        if (!started)
            return
        // The rows a step scrolls into view are made with their own heights, which moves the end
        // (and the origin) the list estimated: a few steps until it holds.
        for (let step = 0; step < 4; ++step) {
            list.forceLayout()
            const grew = Math.abs(viewport_height - last_content_height) > 0.01
            const off_end = follow_newest && !connection_lost && pinned
                && Math.abs(list.contentY - list.originY - bottom_offset()) > 0.01
            if (!grew && !off_end)
                return
            follow_step()
        }
    }

    function move_to(y) {
        moving = true
        list.contentY = y
        moving = false
    }

    function retry() {
        if (window)
            window.session_controller.retry()
    }

    function check_service_and_key(page) {
        if (window)
            window.navigation.open_settings(page === undefined ? WindowEnums.ServicePage : page)
    }

    Accessible.role: Accessible.List

    CaptionListModel {
        id: caption_model
        shown: root.window !== null && root.window.session.live_captions_present
        // The venue's rows come as changes of its own feed, as the meeting's do of the window's.
        feed: root.venue ? (root.window ? root.window.venue_controller.venue_captions : null) : CaptionFeed
        onRowsAboutToBeRemoved: (parent, first, last) => root.note_place(first, last)
        onRows_changed: {
            root.keep_place()
            root.settle()
        }
    }

    ListView {
        id: list
        objectName: "caption_list"
        width: root.width
        height: root.height
        model: caption_model
        // The rows laid out past the list's edges stay inside it, off the header.
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick
        // No rows made ahead past the edges: they would be hidden, yet the software renderer walks
        // and measures every row the view holds at each frame a session draws (the level meter's
        // steps, the queue lines), a few hundred items more for nothing.
        cacheBuffer: 0
        // The list has no highlight to show, but the view still moves its empty stand-in after the
        // current row at every frame while rows come and go: a frame drawn for nothing each time.
        highlightFollowsCurrentItem: false
        // Nor a current row: with one, every layout of the list (each new caption) moves the
        // view's tracked item from inside that layout, which asks for a second layout pass and
        // so a second, empty frame right after the caption's own.
        currentIndex: -1
        // A notch moves the captions one step; the reader moved them, as a flick does.
        WheelStep {
            view: list
            onStepped: {
                root.note_reader_position()
                root.scroll_bar_moved()
            }
        }
        Toolkit.ScrollBar.vertical: Toolkit.ScrollBar {
            id: vertical_bar
            onPressedChanged: if (!pressed) root.note_reader_position()
            policy: PlatformInfo.windows_platform ? Toolkit.ScrollBar.AlwaysOff : Toolkit.ScrollBar.AsNeeded
        }
        delegate: CaptionEntry {
            required property int index
            required property string original
            required property string translation
            required property bool mine
            required property string time
            required property string language
            required property string source_language
            stream: root
            row_index: index
            row_original: original
            row_translation: translation
            row_mine: mine
            row_time: time
            row_language: language
            row_source_language: source_language
        }
        // Only the reader's moves decide whether the view is at the bottom: the list's own layout
        // passes shift its estimated origin and height without anyone scrolling.
        onContentYChanged: if (moving || vertical_bar.pressed) root.note_reader_position()
        onMovementEnded: {
            root.note_reader_position()
            root.scroll_bar_moved()
        }
    }

    Loader {
        objectName: "scroll_bar_slot"
        active: PlatformInfo.windows_platform && root.viewport_overflows
        sourceComponent: CaptionStreamScrollBar { stream: root }
    }

    // The deferred follow step dies with the stream: a stream torn down (the page left, or rebuilt
    // after a failure) right after new captions never runs it on its destroyed self.
    Timer {
        id: follow_later
        interval: 0
        onTriggered: root.follow_step()
    }
    Component.onDestruction: follow_later.stop()

    Component.onCompleted: {
        follow_step()
        viewport_overflows = viewport_height > visible_height
        started = true
    }
    onViewport_heightChanged: {
        if (!started)
            return
        viewport_overflows = viewport_height > visible_height
        // Moving the view lays the list out again: not from inside its own change.
        follow_later.restart()
    }
    onVisible_heightChanged: {
        if (!started)
            return
        viewport_overflows = viewport_height > visible_height
        // The list takes the stream's new height after the stream's own change: a view at the
        // bottom stays there only when the step sees the new height.
        follow_step()
    }
    onStream_heightChanged: if (started) follow_step()
}
