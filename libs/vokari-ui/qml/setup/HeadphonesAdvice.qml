import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The headphones advice where the application runs without the Windows flag: "使用耳机" in bold
// accent colour inside a grey sentence. The phrases are inserted as plain text into the markup.
Item {
    id: root

    // Width of the console page.
    property real page_width: 0

    readonly property string accent_argb: String(Theme.accent_text)
    readonly property string headphones: UiText.pick("使用耳机", "Use headphones")
    readonly property string echo: UiText.pick("，否则扬声器的声音可能被麦克风再次收录，产生回声。",
        " to prevent your microphone from picking up speaker audio and causing echoes.")
    readonly property string markup: (UiText.english ? "" : "建议") + "<font color='" + accent_argb + "'><b>"
        + SetupFunctions.escape_markup(headphones) + "</b></font>" + SetupFunctions.escape_markup(echo)

    objectName: "HeadphonesAdvice"
    x: 32
    width: Math.min(page_width, 760) - 64
    height: Math.max(advice.implicitHeight, 18)
    Layout.minimumHeight: height
    Layout.maximumHeight: height

    Text {
        id: advice
        objectName: "advice"
        anchors.fill: parent
        text: root.markup
        textFormat: Text.StyledText
        font.pixelSize: 12
        color: Theme.text_muted
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
    }
}
