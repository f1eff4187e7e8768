import QtQuick
import QtQuick.Controls.Basic as Toolkit
import Vokari.Ui

// The floating card of the language picker in direction mode: the edited side's title, the
// catalogue rows (or the venue rows), the hint and, for the first service, the model note. 260 px
// wide at y 50 under the chip of the edited side, at most 580 px tall; the list scrolls beyond.
Item {
    id: root

    required property MainWindowInterface window
    readonly property MainWindowInterface w: window
    readonly property DevicesState devices: w ? w.devices : null
    readonly property ShellState shell: w ? w.shell : null
    readonly property VenueScreenState venue_screen: w ? w.venue : null
    readonly property SessionState session: w ? w.session : null

    readonly property bool windows: w ? w.shell.windows_platform : false
    readonly property bool venue: w ? w.devices.language_picker_venue : false
    readonly property int side: w ? w.devices.language_picker_side : WindowEnums.SourceSide
    readonly property real content_inset: windows ? 6 : 0
    readonly property real frame: windows ? 1 : 7
    // The content's preferred height, its padding included.
    readonly property real preferred_height: content.implicitHeight + 2 * content_inset
    readonly property real panel_height: Math.min(preferred_height + 14, 580)
    readonly property real list_width: 260 - 2 * frame
    readonly property real list_height: panel_height - 2 * frame
    readonly property bool page_bar_shown: PlatformInfo.windows_platform && content_overflows
    readonly property real content_width: page_bar_shown ? list_width - 15 : list_width
    readonly property real content_height: Math.max(list_height, preferred_height)
    property bool content_overflows: false
    readonly property bool model_note_shown: w ? (venue ? w.venue.venue_service_provider : w.service_page.service_provider) === WindowEnums.Doubao : false
    // The list's own scroll offset: 0 at the top, negative when scrolled down.
    readonly property real scroll_y: -list.contentY
    readonly property int selected_row: devices ? devices.language_picker_selected_row : -1

    function update_overflow() {
        content_overflows = content_height > list_height
    }
    function choose_language(index) {
        if (w)
            w.devices_controller.choose_language(index)
    }
    function set_scroll(offset) {
        if (list.contentY !== -offset)
            list.contentY = -offset
    }
    // Where a row's option starts in the list: the venue's rows count 40 px each; the catalogue's
    // rows are where the column has put them.
    function row_top(row) {
        if (venue)
            return row * 40
        const item = catalogue_rows.itemAt(row) as LanguagePickerRow
        if (!item)
            return 0
        content.forceLayout()
        return item.option_item.mapToItem(content, 0, 0).y
    }
    // The highlighted row scrolled into view: a 40 px venue row in 460 px, a 55 px catalogue row
    // in 520 px; the pair's two rows need no scrolling. An opening starts from the top.
    function show_selected_row(from_top) {
        if (!devices)
            return
        const offset = from_top ? 0 : scroll_y
        if (venue)
            set_scroll(PickerMath.scroll_to_show(row_top(selected_row), 40, 460, offset))
        else if (devices.language_catalogue_mode)
            set_scroll(PickerMath.scroll_to_show(row_top(selected_row), 55, 520, offset))
        else
            set_scroll(0)
    }

    onContent_heightChanged: update_overflow()
    onList_heightChanged: update_overflow()
    onSelected_rowChanged: show_selected_row(false)
    // The controller has put the highlight on the side's choice.
    Connections {
        target: root.w ? root.w.devices_controller : null
        function onLanguage_keys_wanted() { root.show_selected_row(true) }
    }
    Component.onCompleted: {
        update_overflow()
        show_selected_row(true)
    }

    objectName: "language_picker_panel"
    // Under the edited side's chip of the header's language pair, wherever the header has put it.
    property LanguageSwapChip pair: null
    readonly property ItemPlace chip_place: ItemPlace { item: root.pair ? (root.side === WindowEnums.SourceSide ? root.pair.source_chip : root.pair.target_chip) : null }
    readonly property rect chip: chip_place.rect
    x: parent ? parent.mapFromItem(null, chip.x, chip.y).x : chip.x
    // 6 below the chip, on whichever line of the header the pair stands.
    y: parent && pair ? parent.mapFromItem(null, chip.x, chip.y + chip.height).y + 6 : 50
    width: 260
    height: panel_height

    BoxShadow {
        objectName: "shadow"
        anchors.fill: card
        anchors.margins: -extent
        color: Theme.shadow
        radius: Theme.radius_small
        blur: 6
        offset_y: 2
    }

    Rectangle {
        id: card
        objectName: "card"
        anchors.fill: parent
        radius: 12
        color: Theme.input_background
        border.width: 1
        border.color: Theme.border

        Flickable {
            id: list
            WheelStep { view: list }
            objectName: "list"
            x: root.frame
            y: root.frame
            width: root.list_width
            height: root.list_height
            clip: true
            contentWidth: root.content_width
            contentHeight: root.content_height
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            Toolkit.ScrollBar.vertical: Toolkit.ScrollBar {
                policy: PlatformInfo.windows_platform ? Toolkit.ScrollBar.AlwaysOff : Toolkit.ScrollBar.AsNeeded
            }

            Column {
                id: content
                objectName: "content"
                x: root.content_inset
                y: root.content_inset
                width: root.content_width - 2 * root.content_inset
                spacing: 0

                Item {
                    objectName: "title_row"
                    width: parent.width
                    height: 34

                    Text {
                        objectName: "title"
                        x: 10
                        y: 6
                        height: 20
                        text: root.venue ? (root.side === WindowEnums.SourceSide ? UiText.pick("现场发言的语言", "Venue speech language")
                                                            : UiText.pick("扬声器播报的语言", "Speaker playback language"))
                                         : (root.side === WindowEnums.SourceSide ? UiText.pick("我说的语言", "Language I speak")
                                                            : UiText.pick("对方说的语言", "Language they speak"))
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.weight: 600
                        color: Theme.text
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }

                Repeater {
                    id: catalogue_rows
                    objectName: "catalogue_rows"
                    model: root.venue || !root.w ? null : root.w.devices_controller.language_rows
                    LanguagePickerRow {
                        devices: root.devices
                        shell: root.shell
                        session: root.session
                        width: content.width
                        onChosen: (index) => root.choose_language(index)
                    }
                }

                Repeater {
                    objectName: "venue_rows"
                    model: root.venue && root.w ? root.w.devices_controller.venue_picker_languages : null
                    VenueLanguageRow {
                        devices: root.devices
                        venue_screen: root.venue_screen
                        width: Math.max(content.width, implicitWidth)
                        onChosen: (index) => root.choose_language(index)
                    }
                }

                Column {
                    id: note_block
                    objectName: "note_block"
                    width: parent.width
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 6
                    bottomPadding: 4
                    spacing: 4

                    ParagraphText {
                        objectName: "hint"
                        width: note_block.width - 20
                        height: preferred_height
                        text: root.venue ? UiText.pick("实际可用的语言以所选口译服务与音色为准。",
                                                       "Available languages depend on the selected interpretation service and voice.")
                                         : UiText.pick("选了对面正在用的语言时，两边会自动互换。实际可用的语言以所选翻译服务为准。",
                                                       "Picking the other side's language swaps the two. Available languages depend on the selected service.")
                        font_size: 12
                        color: Theme.text_muted
                        wrap: Text.WordWrap
                    }

                    Loader {
                        objectName: "model_note_loader"
                        active: root.model_note_shown
                        visible: active
                        width: note_block.width - 20
                        height: active && item ? (item as ModelLanguageNote).preferred_height : 0
                        sourceComponent: ModelLanguageNote {
                            width: note_block.width - 20
                            height: preferred_height
                        }
                    }
                }
            }
        }

        Loader {
            objectName: "page_scroll_bar_loader"
            active: root.page_bar_shown
            x: root.frame
            y: root.frame
            sourceComponent: LanguagePickerPageScrollBar { panel: root }
        }
    }
}
