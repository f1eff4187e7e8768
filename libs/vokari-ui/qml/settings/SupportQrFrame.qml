import QtQuick
import Vokari.Ui

// The 280 px frame of the WeChat group QR code: the code once it is loaded, else a status line
// (loading, failed, or not loaded yet). A scanner needs light around the code, so the code sits on
// a white quiet zone; in the dark theme that zone is a tile inside a frame of the card's colour, so
// that no large white square glares on the dark page.
Rectangle {
    id: root

    property bool loading: false
    property bool loaded: false
    property bool failed: false
    property string image_source: ""

    // Light: the whole frame is the quiet zone. Dark: a white tile 16 px inside the frame.
    readonly property real zone_inset: Theme.dark_mode ? 16 : 0
    readonly property real code_inset: zone_inset + 8

    objectName: "SupportQrFrame"
    width: 280
    height: 280
    radius: 8
    color: Theme.input_background
    border.width: 1
    border.color: Theme.border

    Rectangle {
        objectName: "SupportQrQuietZone"
        visible: root.loaded
        x: root.zone_inset
        y: root.zone_inset
        width: root.width - 2 * root.zone_inset
        height: width
        radius: root.radius
        color: "#FFFFFF"
        border.width: Theme.dark_mode ? 0 : 1
        border.color: Theme.border
    }

    Image {
        objectName: "SupportQrImage"
        x: root.code_inset
        y: root.code_inset
        width: root.width - 2 * root.code_inset
        height: width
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
        color: root.failed && !root.loading ? Theme.danger : Theme.text_muted
        font_size: 14
        wrap: Text.Wrap
        horizontal_alignment: Text.AlignHCenter
        vertical_alignment: Text.AlignVCenter
    }
}
