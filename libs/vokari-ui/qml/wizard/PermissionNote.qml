import QtQuick
import Vokari.Ui

// The permissions step's note: the page cannot see whether access was granted.
NoticeCard {
    required property real block_width

    objectName: "PermissionNote"
    x: 32
    width: block_width
    // On Linux no permission guards the microphone: the sound settings choose and show it.
    property bool on_linux: false
    text: on_linux ? UiText.pick("麦克风请在声音设置（pavucontrol 的“输入设备”页）中确认；此页面不会自动检测设置结果。",
                                 "Check your microphone in the sound settings (pavucontrol, Input Devices tab); this page does not automatically detect the result.")
                   : UiText.pick("权限状态请在系统设置中确认；此页面不会自动检测授权结果。",
                                 "Confirm permissions in System Settings; this page does not automatically detect authorization.")
}
