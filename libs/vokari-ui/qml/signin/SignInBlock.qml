import QtQuick
import QtQuick.Layouts

// One conditional block of the sign-in panel's column: 394 px wide, at its fixed height or, with
// `fixed_height` 0, at the height its content asks for. An absent block takes no room and no
// spacing, and a block created again starts afresh.
Loader {
    property real fixed_height: 0

    visible: active
    asynchronous: false
    Layout.fillWidth: true
    Layout.preferredWidth: 394
    readonly property real block_height: fixed_height > 0 ? fixed_height : (item ? (item as Item).implicitHeight : 0)
    Layout.minimumHeight: block_height
    Layout.maximumHeight: block_height
    Layout.preferredHeight: block_height
    onLoaded: {
        item.width = Qt.binding(() => width)
        item.height = Qt.binding(() => height)
    }
}
