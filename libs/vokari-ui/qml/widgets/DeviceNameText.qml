import QtQuick

// A device name in monospace, one face for the whole line (DeviceFont).
Text {
    readonly property bool holds_han: DeviceFont.holds_han(text)
    readonly property string han_family: holds_han ? DeviceFont.han_monospace : ""

    textFormat: Text.PlainText
    font.family: DeviceFont.family(text)
}
