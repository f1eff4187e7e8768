import QtQuick
import Vokari.Ui

// One service of the picker: its name over its model and how it is paid for, checked when it is
// the service the picker would change. A service that may not be chosen shows "Coming soon" and
// swallows its clicks, so they do not close the picker.
Item {
    id: root

    property var window: null
    property int service: -1
    readonly property var w: window

    function flag(list, i) {
        return !!list && i >= 0 && i < list.length && list[i] === true
    }

    readonly property bool available: w !== null && flag(w.account.service_selectable_rows, service)
    readonly property int current: w === null ? -1 : w.account.service_picker_for_venue ? w.general.venue_service_provider : w.account.service_provider

    readonly property string title: ServicePageLogic.short_name(service, UiText.english)
    readonly property string model_name: ServicePageLogic.full_name(service, UiText.english)
    readonly property string payment: w === null ? ""
        : w.account.managed_service ? UiText.pick("Vokari 服务", "Vokari service")
        : flag(w.account.provider_flags, service) ? UiText.pick("密钥已配置", "Key configured")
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
        highlighted: root.available && root.w !== null && root.service === root.w.account.service_picker_highlight
        onClicked: WindowFunctions.select_translation_service(root.w, root.service)
    }
}
