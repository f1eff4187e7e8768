import QtQuick
import Vokari.Ui

// The live session column: header bar, route notice and headphones hint (personal sessions only),
// the caption area and the control bar, stacked without gaps. The caption area takes what is left.
Item {
    id: root
    objectName: "LiveSessionHeader"

    required property MainWindowInterface window
    // The controls the node, device and language pickers are about to open at, handed up to the window.
    signal node_picker_opening(Item opener)
    signal device_picker_opening(Item opener)
    signal language_picker_opening(Item opener)
    // The controls the tour, the ear-monitor card and the voice list stand beside, while they are shown.
    readonly property Item devices_card: body.devices_card
    readonly property Item meeting_audio_row: body.meeting_audio_row
    readonly property Item hosted_voice_chip: body.hosted_voice_chip
    readonly property Item ear_monitor_button: controls.item ? (controls.item as ControlBar).ear_monitor_button : null

    readonly property bool live_mode: window !== null && (window.session.session_mode === WindowEnums.Meeting || window.session.session_mode === WindowEnums.Venue)
    readonly property bool personal_running: live_mode && window.session.session_mode !== WindowEnums.Venue && window.session.session_active
    readonly property real fixed_height: header.height + (notice.item ? (notice.item as Item).height : 0)
                                         + (tip.item ? (tip.item as Item).height : 0) + controls.height
    readonly property real body_height: Math.max(height - fixed_height, 0)

    Column {
        width: root.width
        LiveHeader {
            id: header
            window: root.window
            onLanguage_picker_opening: (opener) => root.language_picker_opening(opener)
            width: root.width
        }
        Loader {
            id: notice
            width: root.width
            // A Loader keeps its last size when it unloads: a row that is gone takes no room.
            visible: active
            height: item ? (item as Item).height : 0
            active: root.personal_running && root.window.session.route_text !== ""
            sourceComponent: RouteNotice { session: root.window.session; width: root.width }
        }
        Loader {
            id: tip
            width: root.width
            visible: active
            height: item ? (item as Item).height : 0
            active: root.personal_running
            sourceComponent: HeadphonesTip { width: root.width }
        }
        LiveSessionBody {
            id: body
            window: root.window
            onNode_picker_opening: (opener) => root.node_picker_opening(opener)
            onDevice_picker_opening: (opener) => root.device_picker_opening(opener)
            width: root.width
            height: root.body_height
        }
        Loader {
            id: controls
            objectName: "controls_slot"
            width: root.width
            height: item ? (item as Item).implicitHeight : 60
            sourceComponent: ControlBar {
                window: root.window
                width: root.width
                onDevice_picker_opening: (opener) => root.device_picker_opening(opener)
            }
        }
    }
}
