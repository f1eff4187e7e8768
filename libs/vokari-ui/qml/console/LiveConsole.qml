import QtQuick
import QtQuick.Controls.Basic as Basic
import Vokari.Ui

// The page the live session view shows before a session starts: one centred column with the
// heading, the session setup card, the meeting devices card and the notices and hosted panels the
// window's state calls for. It keeps nothing but its scroll position; every value comes from the
// window, so a page made again shows the same, scrolled to the top.
Item {
    id: root

    required property MainWindowInterface window
    // The controls the node and device pickers are about to open at, handed up to the window.
    signal node_picker_opening(Item opener)
    signal device_picker_opening(Item opener)
    // The tour's first step points at the microphone and speaker rows, its meeting-audio step at
    // the row with the meeting app's set-up; the tour follows them where the page moves them.
    readonly property Item devices_card: setup_card.device_rows
    readonly property Item meeting_audio_row: note_row
    // The console's voice list drops from the setup card's voice row.
    readonly property Item hosted_voice_chip: setup_card.voice_row

    // ---- the window as the page reads it (defaults while the window is gone)
    readonly property bool venue: window ? window.session.session_mode === WindowEnums.Venue : false
    readonly property bool windows: window ? window.shell.windows_platform : false
    readonly property bool is_windows: windows
    readonly property bool english_ui: window ? window.shell.english_ui : false
    readonly property bool setup_tips_open: window ? window.setup.setup_tips_open : false
    readonly property int setup_tip_index: window ? window.setup.setup_tip_index : 0
    readonly property Flickable scroll_view: view
    readonly property int voice_row_focus_request_copy: window ? window.devices.voice_panel_focus_token : 0

    // ---- geometry
    readonly property real viewport_width: view.width
    readonly property real column_width: Math.min(viewport_width, 760)
    readonly property real column_x: (viewport_width - column_width) / 2
    readonly property real content_width: Math.max(0, column_width - 64)
    readonly property real card_row_width: Math.max(0, column_width - 66)
    readonly property real content_height: column.height + 44
    readonly property bool content_exceeds_view: content_height > height
    readonly property bool content_overflows: height < content_height

    function scroll_to_top() {
        view.contentY = 0
    }
    function scroll_to_bottom() {
        view.contentY = Math.max(0, view.contentHeight - view.height)
    }

    onSetup_tips_openChanged: if (window && window.setup.setup_tips_open) scroll_to_top()
    onSetup_tip_indexChanged: {
        if (!window || !window.setup.setup_tips_open)
            return
        if (setup_tip_index === 1)
            scroll_to_bottom()
        else
            scroll_to_top()
    }
    onVoice_row_focus_request_copyChanged: {
        const voice = setup_card.voice_row
        // A choice that raised a confirmation (a postpaid voice) leaves the keys with it.
        if (window && typeof window.dialog_holds_keys === "function" && window.dialog_holds_keys())
            return
        if (voice && voice.row_item && voice.row_item.enabled)
            voice.row_item.forceActiveFocus(Qt.OtherFocusReason)
    }

    Flickable {
        id: view
        objectName: "console_view"
        width: root.width - (root.windows && root.content_overflows ? 15 : 0)
        height: root.height
        contentWidth: width
        contentHeight: root.content_height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // A notch moves the console one step, as the window's other pages do.
        WheelStep { view: view }

        Basic.ScrollBar.vertical: Basic.ScrollBar {
            objectName: "toolkit_scroll_bar"
            width: 14
            policy: root.is_windows ? Basic.ScrollBar.AlwaysOff : Basic.ScrollBar.AsNeeded
        }

        Column {
            id: column
            objectName: "ConsoleColumn"
            x: root.column_x + 32
            y: 32
            width: root.content_width

            Loader {
                objectName: "ConnectionLostNoticeHost"
                active: root.window ? root.window.session.current_connection_failed : false
                visible: active
                width: root.content_width
                height: item ? (item as Item).implicitHeight : 0
                sourceComponent: ConnectionLostNoticeHost { window: root.window }
            }
            Loader {
                objectName: "NoticeSpacer"
                active: root.window ? root.window.session.current_connection_failed : false
                visible: active
                width: root.content_width
                height: active ? 20 : 0
                sourceComponent: Item {}
            }
            HostedPanel {
                active: root.windows && root.window && root.window.devices.audio_status_text !== ""
                visible: active
                component_name: "WindowsAudioCheckPanel"
                sourceComponent: WindowsAudioCheckButton {}
                page_width: root.viewport_width
                window: root.window
                width: Math.max(root.content_width, 80)
                height: active ? 36 : 0
            }
            // A finished run's record and a refused start's top-up, on the venue page only.
            VenueRunOffers {
                id: venue_offers
                objectName: "VenueRunOffers"
                visible: root.venue && (record_offered || top_up_offered)
                width: root.content_width
                window: root.window
            }
            Item { width: 1; height: venue_offers.visible ? 20 : 0 }
            Item {
                id: heading_row
                objectName: "ConsoleHeadingRow"
                width: root.content_width
                // The tips take their own width at the right edge; the heading the rest.
                readonly property real tips_width: tips.item ? (tips.item as SetupTipsButton).preferred_width : 64
                readonly property var cells: ConsoleLogic.lay_out_row(width, 0, 0, 0, tips.active
                    ? [[0, heading.preferred_width, -1, 1], [tips_width, tips_width, tips_width, 0]]
                    : [[0, heading.preferred_width, -1, 1]])
                height: Math.max(heading.preferred_height, tips.active ? 30 : 0)

                ParagraphText {
                    id: heading
                    objectName: "ConsoleHeading"
                    x: heading_row.cells[0]
                    width: heading_row.cells[1]
                    height: heading_row.height
                    text: UiText.pick("准备好了就开始", "Ready when you are")
                    font_size: 24
                    font_weight: 600
                    line_height: 28.8
                    color: Theme.text
                }
                HostedPanel {
                    id: tips
                    active: !root.venue
                    component_name: "SetupTipsPanel"
                    sourceComponent: SetupTipsButton {}
                    window: root.window
                    x: heading_row.cells.length > 2 ? heading_row.cells[2] : 0
                    width: heading_row.cells.length > 3 ? heading_row.cells[3] : 0
                    height: 30
                }
            }
            HostedPanel {
                active: root.window ? root.window.session.hifi_cable_offer_visible : false
                visible: active
                component_name: "HifiCableSuggestion"
                sourceComponent: HifiCableSuggestion {}
                page_width: root.viewport_width
                window: root.window
                width: Math.max(root.content_width, 80)
                height: active ? 36 : 0
            }
            Item { width: 1; height: 8 }
            ParagraphText {
                objectName: "ConsoleIntro"
                width: root.content_width
                height: preferred_height
                text: ConsoleLogic.intro_text(root.venue, root.window ? root.window.venue.venue_several_outputs : false, UiText.english)
                font_size: 14
                line_height: 21
                wrap: Text.WordWrap
                color: Theme.text_muted
            }
            Item { width: 1; height: 24 }
            SessionSetupCard {
                id: setup_card
                objectName: "SessionSetupCard"
                width: root.content_width
                row_width: root.card_row_width
                window: root.window
                onNode_picker_opening: (opener) => root.node_picker_opening(opener)
                onDevice_picker_opening: (opener) => root.device_picker_opening(opener)
            }
            HostedPanel {
                active: root.venue
                visible: active
                component_name: "MultiOutputRoutingPanel"
                sourceComponent: MultiOutputRoutingPanel {}
                window: root.window
                width: root.content_width
                height: active && item ? (item as Item).implicitHeight : 0
            }
            Loader {
                objectName: "VoiceSettingsErrorText"
                active: root.window ? root.window.voices.voice_settings_error_display !== "" : false
                visible: active
                width: root.content_width
                height: item ? (item as VoiceSettingsErrorText).preferred_height : 0
                sourceComponent: VoiceSettingsErrorText { voices: root.window ? root.window.voices : null }
            }
            Item { width: 1; height: 24 }
            Item {
                id: note_row
                objectName: "MeetingNoteRow"
                width: root.content_width
                readonly property bool block_shown: root.window ? root.window.setup.meeting_app_setup_available : false
                readonly property real block_width: block.item && (block.item as Item).implicitWidth > 0 ? (block.item as Item).implicitWidth
                                                                                                 : (root.english_ui ? 156 : 98)
                readonly property var cells: ConsoleLogic.lay_out_row(width, 0, 0, 6, block_shown
                    ? [[0, note.preferred_width, -1, 0], [block_width, block_width, block_width, 0]]
                    : [[0, note.preferred_width, -1, 0]])
                height: Math.max(note.preferred_height, block_shown ? 24 : 0)

                ParagraphText {
                    id: note
                    objectName: "MeetingNote"
                    x: note_row.cells[0]
                    width: note_row.cells[1]
                    height: note_row.height
                    text: ConsoleLogic.meeting_note_text(root.venue, root.windows,
                                                         root.window ? root.window.devices.virtual_cable_missing
                                                                       && !root.window.devices.cables_unchecked : false,
                                                         UiText.english)
                    font_size: 12
                    line_height: 18
                    wrap: Text.WordWrap
                    vertical_alignment: Text.AlignVCenter
                    color: Theme.text_muted
                }
                HostedPanel {
                    id: block
                    active: note_row.block_shown
                    component_name: "ConsoleSetupBlock"
                    sourceComponent: SetupExampleButton {}
                    window: root.window
                    x: note_row.cells.length > 2 ? note_row.cells[2] : 0
                    y: (note_row.height - 24) / 2
                    width: note_row.block_width
                    height: 24
                }
            }
            HostedPanel {
                active: !root.venue && !root.windows
                visible: active
                component_name: "HeadphonesAdvice"
                sourceComponent: HeadphonesAdvice {}
                page_width: root.viewport_width
                window: root.window
                width: root.content_width
                height: active ? Math.max(18, item ? (item as Item).implicitHeight : 0) : 0
            }
            Item { width: 1; height: 8 }
            MeetingDevicesCard {
                id: devices_card
                objectName: "MeetingDevicesCard"
                width: root.content_width
                row_width: root.card_row_width
                window: root.window
                onDevice_picker_opening: (opener) => root.device_picker_opening(opener)
            }
        }
    }

    Loader {
        objectName: "ConsoleScrollBarHost"
        active: root.is_windows && root.content_exceeds_view
        width: 15
        height: root.height
        x: root.width - 15
        sourceComponent: ConsoleScrollBarHost {
            view: root.scroll_view
            area_width: 15
            height: root.height
        }
    }
}
