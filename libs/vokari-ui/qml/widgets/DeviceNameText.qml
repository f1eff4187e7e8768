import QtQuick

// A device name in monospace, one face for the whole line (DeviceFont).
Text {
    textFormat: Text.PlainText
    font.family: DeviceFont.family(text)
}
