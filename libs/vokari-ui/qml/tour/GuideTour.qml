import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The three-step coach of the live console: one callout card beside the control the step
// explains (the meeting devices, the meeting app's audio set-up, the ear monitor), with a notch
// towards it. Nothing is dimmed or blocked: the window stays usable while the card is shown.
// Next walks the steps; skipping or finishing closes the tour and records it as done. Its popup
// stands above the region picker's layer and below the service picker's; it leaves the pointer
// beside the card to the window, takes no keyboard focus (Tab stays the window's), and the
// window's shortcuts keep acting.
ModalPopup {
    id: root
    objectName: "GuideTour"

    required property MainWindowInterface window

    readonly property int step: window.setup.setup_tip_index
    // The controls its steps point at, in step order, handed in by the window that shows it.
    property var targets: []
    readonly property Item target_item: step >= 0 && step < targets.length ? targets[step] : null
    // Each move of the control or of an item holding it changes its place, and its box is then
    // mapped into the tour again.
    readonly property rect target: {
        void target_place.rect
        return target_item ? target_item.mapToItem(root, 0, 0, target_item.width, target_item.height) : Qt.rect(0, 0, 0, 0)
    }
    readonly property real target_x: target ? target.x : 0
    readonly property real target_y: target ? target.y : 0
    readonly property real target_height: target ? target.height : 0
    readonly property real card_width: Math.min(width - 48, 420)
    readonly property real content_width: card_width - 32
    readonly property real content_height: content.implicitHeight
    readonly property real card_height: content_height + 32
    readonly property real card_x: TourPlacement.card_x(target_x, width, card_width)
    readonly property real card_y: TourPlacement.card_y(step, target_y, target_height, height, card_height)
    readonly property real bottom_inset: card_height - 16 - content_height

    stacking: 2
    scrim_shown: false
    // The card takes no keyboard focus: the focus stays where it was, Tab is the window's, and a
    // stray Space or Return presses nothing. Its buttons take the keys only once focused, and
    // then Space and Return alone. Escape skips it (the window's order).
    takes_focus: false
    opens_on_control: false
    holds_window_shortcuts: false
    blocks_pointer: false

    function finish() {
        window.navigation.close(WindowEnums.GuideTour)
    }
    function advance() {
        window.navigation.next_setup_tip()
    }

    // The control's place, followed as the window and the console move it.
    ItemPlace {
        id: target_place
        item: root.target_item
    }

    BoxShadow {
        objectName: "card_shadow"
        x: root.card_x - extent
        y: root.card_y - extent
        width: root.card_width + 2 * extent
        height: root.card_height + 2 * extent
        radius: 12
        blur: 14
        offset_y: 3
        color: Theme.shadow
    }

    Rectangle {
        id: card
        objectName: "card"
        x: root.card_x
        y: root.card_y
        width: root.card_width
        height: root.card_height
        radius: 12
        color: Theme.input_background
        border.width: 1
        border.color: Theme.accent
        Accessible.role: Accessible.StaticText
        Accessible.name: root.window.setup.setup_tips_title + " " + root.window.setup.setup_tips_body

        VectorPath {
            objectName: "arrow"
            x: TourPlacement.arrow_x(root.target_x, root.card_x, root.card_width)
            y: TourPlacement.arrow_y(root.step, card.height)
            width: 16
            height: 8
            view_size: Qt.size(16, 8)
            stroke_width: 1
            fill_color: card.color
            stroke_color: card.border.color
            path: root.step === 0 ? "M 0 8 L 8 0 L 16 8" : "M 0 0 L 8 8 L 16 0"
        }

        ColumnLayout {
            id: content
            objectName: "content"
            x: 16
            y: 16
            width: root.content_width
            spacing: 10

            RowLayout {
                Layout.fillWidth: true
                spacing: 0
                Text {
                    objectName: "title"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    text: root.window.setup.setup_tips_title
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: Theme.text
                    elide: Text.ElideRight
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    objectName: "counter"
                    Layout.alignment: Qt.AlignTop
                    text: (root.step + 1).toFixed(0) + " / 3"
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Theme.text_muted
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            ParagraphText {
                objectName: "description"
                Layout.fillWidth: true
                Layout.preferredHeight: preferred_height
                text: root.window.setup.setup_tips_body
                font_size: 14
                wrap: Text.WordWrap
                color: Theme.text
            }
            RowLayout {
                objectName: "button_row"
                Layout.fillWidth: true
                Layout.preferredHeight: 30
                spacing: 10
                Button {
                    id: skip_button
                    objectName: "skip_button"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 0
                    Layout.minimumWidth: 64
                    Layout.preferredHeight: 30
                    kind: "ghost"
                    text: UiText.pick("跳过引导", "Skip guide")
                    onClicked: root.finish()
                }
                Item {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 0
                    Layout.preferredHeight: 30
                }
                Button {
                    id: next_button
                    objectName: "next_button"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 0
                    Layout.minimumWidth: 64
                    Layout.preferredHeight: 30
                    kind: "primary"
                    text: root.step === 2 ? UiText.pick("知道了", "Got it") : UiText.pick("下一步", "Next")
                    onClicked: root.advance()
                }
            }
        }
    }
}
