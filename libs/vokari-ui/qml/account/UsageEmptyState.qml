import QtQuick
import Vokari.Ui

// The tinted box that stands in for the usage records while there are none. Always 108 high:
// the title and two description lines fit exactly.
Rectangle {
    id: root

    height: 108
    implicitHeight: height
    radius: 12
    color: Theme.accent_tint

    ParagraphText {
        objectName: "empty_title"
        x: 20
        y: 20
        width: Math.max(0, root.width - 40)
        height: 24
        text: UiText.pick("暂无自带 API 用量", "No personal API usage yet")
        font_size: 16
        font_weight: 600
        color: Theme.text
    }

    ParagraphText {
        objectName: "empty_description"
        x: 20
        y: 52
        width: Math.max(0, root.width - 40)
        height: Math.max(0, root.height - 72)
        text: UiText.pick("使用自带 API 完成翻译后，用量会显示在这里。服务商未返回的 Token 不会计为 0。",
                          "Your personal API usage will appear here after a translation. Unreported Token usage is not counted as zero.")
        font_size: 12
        color: Theme.text_muted
        wrap: Text.Wrap
    }
}
