import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The button row of the question before the first paid use of a postpaid voice, the same in the
// window's dialog and in the voice library's own panel: "Cancel" and "Confirm and use" at the end
// of the row. Cancel takes the keys as the question shows, and either button rings while it holds
// them, also when a click opened the question: Return or Space then acts on the ringed button.
RowLayout {
    id: row

    property bool confirm_enabled: true
    // False where the host walks its own Tab zones.
    property bool tab_stops: true
    property string cancel_name: "cancel_button"
    property string confirm_name: "confirm_button"
    readonly property Item cancel_control: cancel_button
    readonly property Item confirm_control: confirm_button

    signal cancel()
    signal confirm()
    signal cancel_focused()
    signal confirm_focused()

    function focus_cancel() { cancel_button.forceActiveFocus(Qt.OtherFocusReason) }
    function focus_confirm() { confirm_button.forceActiveFocus(Qt.OtherFocusReason) }

    Layout.fillWidth: true
    Layout.preferredHeight: 36
    Layout.minimumHeight: 36
    Layout.maximumHeight: 36
    spacing: 8

    Item { Layout.fillWidth: true; Layout.preferredHeight: 36 }
    Button {
        id: cancel_button
        objectName: row.cancel_name
        ring_while_focused: true
        activeFocusOnTab: row.tab_stops
        Layout.fillWidth: false
        Layout.minimumWidth: 80
        Layout.maximumWidth: 80
        Layout.preferredWidth: 80
        Layout.preferredHeight: 36
        kind: "secondary"
        font_size: 14
        text: UiText.pick("取消", "Cancel")
        onActiveFocusChanged: if (activeFocus) row.cancel_focused()
        onClicked: row.cancel()
    }
    Button {
        id: confirm_button
        objectName: row.confirm_name
        ring_while_focused: true
        activeFocusOnTab: row.tab_stops
        Layout.fillWidth: false
        Layout.minimumWidth: 140
        Layout.maximumWidth: 140
        Layout.preferredWidth: 140
        Layout.preferredHeight: 36
        kind: "primary"
        font_size: 14
        enabled: row.confirm_enabled
        text: UiText.pick("确认并使用", "Confirm and use")
        onActiveFocusChanged: if (activeFocus) row.confirm_focused()
        onClicked: row.confirm()
    }
}
