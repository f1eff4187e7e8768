import QtQuick
import Vokari.Ui

// The service row's way to a missing key: opens the API key dialog.
ConsoleRowButton {
    id: root

    property var window: null

    button_width: 80
    text: UiText.pick("设置密钥", "Set key")
    onClicked: if (root.window) WindowFunctions.request_start(root.window)
}
