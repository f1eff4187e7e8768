import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Vokari.Ui

// How a meeting app's audio menu must be set: a picture of such a menu with the two devices
// checked, and the steps beside it. A click beside the card, the close button and Escape close
// it; the arrow and page keys scroll; Tab keeps the focus on the close button. Its popup stands
// below the driver install dialog's; while the window's Escape order has something to close,
// Escape runs that order instead.
ModalPopup {
    id: root
    objectName: "MeetingAppSetupExample"

    required property MainWindowInterface window
    focus_chain: [close_button]
    initial_focus: close_button
    stacking: 16

    readonly property real card_width: Math.min(width - 48, 840)
    readonly property real card_height: Math.min(height - 48, 720)
    readonly property bool content_overflows: scroll_view.contentHeight > scroll_view.height
    // Follows the overflow, but not as a binding and a turn later: the bar narrows the content,
    // which changes its height and so the overflow. A bar that the narrower content no longer
    // needs stays until the view's size changes, instead of flickering on and off.
    property bool own_scroll_bar: false
    property size bar_view_size: Qt.size(-1, -1)
    function follow_overflow() {
        const view = Qt.size(scroll_view.width, scroll_view.height)
        if (content_overflows === own_scroll_bar)
            return
        if (content_overflows) {
            bar_view_size = view
            own_scroll_bar = true
        } else if (bar_view_size.width !== view.width || bar_view_size.height !== view.height) {
            own_scroll_bar = false
        }
    }
    function follow_overflow_later() {
        // Through a local: Qt 6.4's qmllint takes a direct Qt.callLater(...) for a property.
        const call_later = Qt.callLater
        call_later(follow_overflow)
    }
    onContent_overflowsChanged: follow_overflow_later()
    Component.onCompleted: follow_overflow_later()
    readonly property Flickable example_view: scroll_view

    function close() { window.navigation.show_meeting_app_example(false) }
    onBackdrop_clicked: close()

    // Offsets the content by `delta` (positive scrolls down), inside the scroll range.
    function scroll_by(delta) {
        const range = Math.max(scroll_view.contentHeight - scroll_view.height, 0)
        scroll_view.contentY = Math.min(Math.max(scroll_view.contentY + delta, 0), range)
    }

    // The card's keys: the scope holds the focus whenever the card does.
    FocusScope {
        id: key_scope
        objectName: "key_scope"
        anchors.fill: parent
        focus: true

        Keys.onPressed: (event) => {
            const control = (event.modifiers & (Qt.ControlModifier | Qt.ShiftModifier)) !== 0
            if (event.key === Qt.Key_Escape) {
                root.close()
            } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && control) {
                // Swallowed, so the window's start shortcut never fires through the dialog.
            } else if (event.key === Qt.Key_Down || event.key === Qt.Key_PageDown) {
                root.scroll_by(event.key === Qt.Key_Down ? 40 : scroll_view.height)
            } else if (event.key === Qt.Key_Up || event.key === Qt.Key_PageUp) {
                root.scroll_by(-(event.key === Qt.Key_Up ? 40 : scroll_view.height))
            } else {
                return
            }
            event.accepted = true
        }

        Rectangle {
            id: card
            objectName: "card"
            width: root.card_width
            height: root.card_height
            x: (root.width - width) / 2
            y: (root.height - height) / 2
            radius: 16
            color: Theme.input_background
            border.width: 1
            border.color: Theme.border

            // Presses inside the card never reach the backdrop; they give the focus to the card.
            MouseArea {
                anchors.fill: parent
                onPressed: key_scope.forceActiveFocus(Qt.MouseFocusReason)
            }

            ColumnLayout {
                x: 24
                y: 24
                width: card.width - 48
                height: card.height - 48
                spacing: 16

                RowLayout {
                    objectName: "header"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 36
                    Layout.maximumHeight: 36
                    spacing: 0
                    Text {
                        objectName: "title"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        text: UiText.pick("会议软件音频配置示例", "Meeting app audio setup example")
                        textFormat: Text.PlainText
                        font.pixelSize: 20
                        font.weight: Font.DemiBold
                        color: Theme.text
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Button {
                        id: close_button
                        objectName: "close_button"
                        Layout.fillWidth: false
                        Layout.preferredWidth: 36
                        Layout.minimumWidth: 36
                        Layout.preferredHeight: 36
                        kind: "ghost"
                        icon: "close"
                        accessible_label: UiText.pick("关闭配置示例", "Close setup example")
                        onClicked: root.close()
                    }
                }

                ParagraphText {
                    id: intro
                    objectName: "intro"
                    Layout.fillWidth: true
                    Layout.preferredHeight: preferred_height
                    text: UiText.pick("按左图的两个勾选项配置：麦克风选 CABLE Output，扬声器选 Hi-Fi Cable Input。",
                                      "Match the two checked devices on the left: CABLE Output for the microphone and Hi-Fi Cable Input for the speaker.")
                    font_size: 14
                    wrap: Text.WordWrap
                    color: Theme.text_muted
                }

                Item {
                    objectName: "scroll_region"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: 50

                    Flickable {
                        id: scroll_view
                        WheelStep { view: scroll_view }
                        objectName: "scroll_view"
                        anchors.fill: parent
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        contentWidth: Math.max(width, steps.minimum_width)
                        contentHeight: Math.max(height, steps.implicitHeight)
                        // A view of another size decides the bar afresh.
                        onHeightChanged: root.follow_overflow_later()
                        onWidthChanged: root.follow_overflow_later()

                        SetupExampleSteps {
                            id: steps
                            width: scroll_view.contentWidth
                            height: scroll_view.contentHeight
                            linux_platform: root.window.shell.linux_platform
                            example_image: root.window.setup.meeting_setup_picture
                            visible_width: scroll_view.width - (root.own_scroll_bar ? 15 : 0)
                        }
                    }

                    // Shown while the content is taller than the view; it follows the view's offset.
                    PageScrollBar {
                        objectName: "own_scroll_bar"
                        visible: root.own_scroll_bar
                        x: parent.width - 15
                        width: 15
                        height: root.example_view.height
                        page_height: root.example_view.height
                        scroll_range: Math.max(root.example_view.contentHeight - root.example_view.height, 0)
                        viewport_y: -root.example_view.contentY
                        onScrolled: root.example_view.contentY = -viewport_y
                    }
                }
            }
        }
    }
}
