import QtQuick
import Vokari.Ui

// The permissions step's note: the page cannot see whether access was granted.
NoticeCard {
    required property real block_width

    objectName: "PermissionNote"
    x: 32
    width: block_width
    text: UiText.pick("权限状态请在系统设置中确认；此页面不会自动检测授权结果。",
                      "Confirm permissions in System Settings; this page does not automatically detect authorization.")
}
