import QtQuick
import Vokari.Ui

// One translation service of the service page: a radio circle, the service's name over its
// model, and a badge that says whether the user's own key is stored or that the service is not
// offered yet. Choosing it goes through the window's service choice; the card keeps nothing.
Item {
    id: root

    required property MainWindowInterface window
    required property int service_index
    required property int position
    // The service's row of the controller's service rows.
    property bool available: false
    property bool key_configured: false

    readonly property bool english: UiText.english
    readonly property serviceCardState state_of: ServicePageLogic.card_state(service_index, available, key_configured,
        window ? window.service_page.service_provider : -1, window ? window.session.session_active : false,
        window ? window.venue.venue_live : false, window ? window.account.signed_in : false, english)
    readonly property bool card_enabled: state_of.enabled
    readonly property bool selected: state_of.selected
    readonly property bool badge_green: state_of.badge_green
    readonly property string badge_text: state_of.badge_text
    readonly property string short_name: ServicePageLogic.short_name(service_index, english)
    readonly property string full_name: ServicePageLogic.full_name(service_index, english)
    readonly property string accessible_label: short_name + " · " + full_name + " · " + badge_text
    readonly property bool focused: key_scope.activeFocus
    readonly property real separator: position < 3 ? 1 : 0
    readonly property real badge_width: badge_measure.implicitWidth + 20

    function select() {
        if (window)
            window.service_keys.select_translation_service(service_index)
    }
    function activate() {
        if (card_enabled)
            select()
    }

    objectName: "ServiceCard_" + service_index
    height: Math.max(description.preferred_height + 23, 24) + 24 + separator
    implicitHeight: height

    Rectangle {
        id: body
        objectName: "card_body"
        width: root.width
        height: root.height
        color: root.card_enabled && pointer.containsMouse ? Theme.hover_overlay : "transparent"
        Behavior on color {
            ColorAnimation { duration: Theme.duration_fast }
        }

        Accessible.role: Accessible.RadioButton
        Accessible.name: root.accessible_label
        Accessible.checkable: true
        Accessible.checked: root.selected
        Accessible.focusable: root.card_enabled
        Accessible.onPressAction: root.activate()

        Rectangle {
            objectName: "separator"
            visible: root.position < 3
            x: 0
            y: root.height - 1
            width: root.width
            height: 1
            color: Theme.border
        }

        Rectangle {
            objectName: "focus_ring"
            visible: root.focused && FocusRings.keyboard
            width: root.width
            height: root.height
            color: "transparent"
            border.width: 2
            border.color: Theme.focus_ring
        }

        Rectangle {
            objectName: "radio_circle"
            x: 0
            // On a whole pixel: a ring between two pixels is drawn at different places by different
            // scene graph backends.
            y: Math.round((root.height - root.separator - 18) / 2)
            width: 18
            height: 18
            radius: 9
            color: "transparent"
            border.width: 1.5
            border.color: root.selected ? Theme.accent : Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 77 / 255)

            Loader {
                objectName: "ServiceCardDot"
                active: root.selected
                x: 5
                y: 5
                sourceComponent: Rectangle {
                    width: 8
                    height: 8
                    radius: 4
                    color: Theme.accent
                }
            }
        }

        ParagraphText {
            objectName: "card_title"
            x: 34
            y: 12
            width: root.width - 50 - root.badge_width
            height: 21
            text: root.short_name
            font_size: 14
            color: Theme.text
            overflow: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: root.short_name
        }

        ParagraphText {
            id: description
            objectName: "card_description"
            x: 34
            y: 35
            width: root.width - 50 - root.badge_width
            height: preferred_height
            text: root.full_name
            font_size: 12
            color: Theme.text_muted
            wrap: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: root.full_name
        }

        Rectangle {
            objectName: "badge"
            x: root.width - root.badge_width
            y: (root.height - root.separator - 24) / 2
            width: root.badge_width
            height: 24
            radius: 12
            color: root.badge_green ? Theme.success_tint : Theme.hover_overlay

            Text {
                id: badge_measure
                objectName: "badge_text"
                width: parent.width
                height: 24
                text: root.badge_text
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: 500
                color: root.badge_green ? Theme.success_text : Theme.text_muted
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: root.badge_text
            }
        }

        MouseArea {
            id: pointer
            objectName: "card_touch"
            width: root.width
            height: root.height
            hoverEnabled: true
            enabled: root.card_enabled
            onClicked: root.select()
        }

        FocusScope {
            id: key_scope
            objectName: "card_keys"
            width: 0
            height: root.height
            enabled: root.card_enabled
            activeFocusOnTab: true
            Keys.onPressed: (event) => Activation.handle(event, root.select)
        }
    }
}
