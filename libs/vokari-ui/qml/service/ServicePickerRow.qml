import QtQuick
import Vokari.Ui

// One service of the picker: its name over its model and how it is paid for, checked when it is
// the service the picker would change. A service that may not be chosen shows "Coming soon" and
// swallows its clicks, so they do not close the picker.
Item {
    id: root

    // The services' state, their modes and keys, and the venue's service; null before a host
    // hands them in.
    required property AccountState account
    required property ServicePageState service_page
    required property VenueScreenState venue_screen
    property int service: -1
    // The service's row of the controller's service rows: whether it may be chosen and whether
    // the user's own key for it is stored.
    property bool available: false
    property bool key_configured: false

    // The host answers with the window's service choice.
    signal chosen()

    readonly property int current: account === null || service_page === null || venue_screen === null ? -1
        : service_page.service_picker_for_venue ? venue_screen.venue_service_provider : service_page.service_provider

    readonly property string title: ServicePageLogic.short_name(service, UiText.english)
    readonly property string model_name: ServicePageLogic.full_name(service, UiText.english)
    readonly property string payment: service_page === null ? ""
        : service_page.access_mode === WindowEnums.Managed ? UiText.pick("Vokari 服务", "Vokari service")
        : key_configured ? UiText.pick("密钥已配置", "Key configured")
        : UiText.pick("未配置密钥", "No key")
    readonly property string detail: available ? model_name + " · " + payment : UiText.pick("即将上架", "Coming soon")

    objectName: "service_row_" + service
    implicitWidth: option.implicitWidth
    height: option.height

    MouseArea {
        objectName: "click_eater"
        anchors.fill: parent
    }

    OptionRow {
        id: option
        objectName: "option"
        width: root.width
        label: root.title
        detail: root.detail
        enabled: root.available
        selected: root.available && root.service === root.current
        highlighted: root.available && root.service_page !== null && root.service === root.service_page.service_picker_highlight
        onClicked: root.chosen()
    }
}
