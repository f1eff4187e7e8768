import QtQuick
import Vokari.Ui

// The service row's way to a missing key: its host opens the API key dialog on a click.
ConsoleRowButton {
    button_width: 80
    text: UiText.pick("设置密钥", "Set key")
}
