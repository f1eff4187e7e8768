import QtQuick
import Vokari.Ui

// The floating list of translation services under the live header: one row per service (the
// current one checked), a separator and the entry that opens the service settings. A click
// outside the entries closes it; the window's picker key scope does the keys. The panel is kept
// inside the window however narrow or short it is. Its popup stands above the tour's layer and
// below the language picker's; it takes no keyboard focus and leaves the window's shortcuts acting.
ModalPopup {
    id: root

    required property MainWindowInterface window
    readonly property MainWindowInterface w: window
    readonly property AccountState account: w ? w.account : null
    readonly property ServicePageState service_page: w ? w.service_page : null
    readonly property VenueScreenState venue_screen: w ? w.venue : null
    // Qwen, Doubao, Gemini, OpenAI.
    readonly property ServiceRowModel order: w ? w.service_keys.service_rows : null

    property real widest_row: 0
    readonly property real panel_width: Math.max(300, 14 + widest_row)
    readonly property real rows_height: {
        let sum = 0
        for (let i = 0; i < rows.count; ++i) {
            const row = rows.itemAt(i)
            sum += row ? row.height : 55
        }
        return sum
    }
    readonly property real panel_height: 7 + rows_height + 13 + 40 + 7

    readonly property real panel_x: Math.max(0, Math.min(264, width - panel_width - 10))
    readonly property real panel_y: Math.max(0, Math.min(48, height - panel_height - 10))

    function measure() {
        let widest = 0
        for (let i = 0; i < rows.count; ++i) {
            const row = rows.itemAt(i)
            if (row)
                widest = Math.max(widest, row.implicitWidth)
        }
        widest_row = widest
    }

    function close() {
        w.service_keys.close_service_picker()
    }

    function open_settings() {
        w.service_keys.open_service_settings()
    }

    objectName: "ServicePickerDialog"
    stacking: 3
    scrim_shown: false
    takes_focus: false
    holds_window_shortcuts: false

    MouseArea {
        objectName: "click_away"
        anchors.fill: parent
        onClicked: root.close()
    }

    BoxShadow {
        objectName: "shadow"
        x: panel.x - extent
        y: panel.y - extent
        width: panel.width + 2 * extent
        height: panel.height + 2 * extent
        color: Theme.shadow
        radius: 8
        blur: 8
        offset_y: 2
    }

    Rectangle {
        id: panel
        objectName: "panel"
        x: root.panel_x
        y: root.panel_y
        width: root.panel_width
        height: root.panel_height
        radius: 12
        color: Theme.input_background
        border.width: 1
        border.color: Theme.border

        Column {
            x: 7
            y: 7
            width: root.panel_width - 14

            Repeater {
                id: rows
                model: root.order
                delegate: ServicePickerRow {
                    required property int index
                    required service
                    required available
                    required key_configured
                    account: root.account
                    service_page: root.service_page
                    venue_screen: root.venue_screen
                    onChosen: root.w.service_keys.select_translation_service(service)
                    width: root.panel_width - 14
                    onImplicitWidthChanged: root.measure()
                    Component.onCompleted: root.measure()
                }
            }

            Item {
                objectName: "separator"
                width: root.panel_width - 14
                height: 13

                Rectangle {
                    x: 4
                    y: 6
                    width: root.panel_width - 22
                    height: 1
                    color: panel.border.color
                }
            }

            OptionRow {
                objectName: "manage_entry"
                width: Math.max(root.panel_width - 14, implicitWidth)
                label: UiText.pick("管理服务与密钥…", "Manage services and keys…")
                show_key_icon: true
                highlighted: root.w !== null && root.w.service_page.service_picker_highlight === WindowEnums.Settings
                onClicked: root.open_settings()
            }
        }
    }
}
