import QtQuick
import Vokari.Ui

// The white 280 px frame of the WeChat group QR code: the code once it is loaded, else a status
// line (loading, failed, or not loaded yet). Its white and grey stay in the dark theme, so the
// code keeps the contrast a scanner needs.
Rectangle {
    id: root

    property bool loading: false
    property bool loaded: false
    property bool failed: false
    property string image_source: ""

    objectName: "SupportQrFrame"
    width: 280
    height: 280
    radius: 8
    color: "#FFFFFF"
    border.width: 1
    border.color: Theme.border

    Image {
        objectName: "SupportQrImage"
        x: 8
        y: 8
        width: 264
        height: 264
        visible: root.loaded
        // No source while hidden, so a stale code is never kept in memory or shown.
        source: root.loaded ? root.image_source : ""
        fillMode: Image.PreserveAspectFit
        smooth: false
        Accessible.role: Accessible.Graphic
        Accessible.name: UiText.pick("微信客户群入群二维码", "WeChat group QR code")
    }

    ParagraphText {
        objectName: "SupportQrStatus"
        x: 16
        y: 16
        width: 248
        height: 248
        visible: !root.loaded
        text: root.loading ? UiText.pick("正在加载最新二维码…", "Loading the latest QR code…")
              : root.failed ? UiText.pick("二维码加载失败，请检查网络后重试。",
                                          "Unable to load the QR code. Check your connection and retry.")
              : UiText.pick("点击刷新获取最新二维码。", "Refresh to load the latest QR code.")
        // The frame stays white in both themes, as a code to scan needs: its texts keep the light
        // theme's colours.
        color: root.failed && !root.loading ? "#DC2626" : "#6B6B6B"
        font_size: 14
        wrap: Text.Wrap
        horizontal_alignment: Text.AlignHCenter
        vertical_alignment: Text.AlignVCenter
    }
}
