import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The headphones advice where the application runs without the Windows flag: one grey sentence.
// "使用耳机" is not set apart: in bold accent it read as a link that did nothing.
Item {
    id: root

    // Width of the console page.
    property real page_width: 0

    readonly property string sentence: UiText.pick("建议使用耳机，否则扬声器的声音可能被麦克风再次收录，产生回声。",
        "Use headphones to prevent your microphone from picking up speaker audio and causing echoes.")

    objectName: "HeadphonesAdvice"
    width: Math.min(page_width, 760) - 64
    height: Math.max(advice.implicitHeight, 18)
    Layout.minimumHeight: height
    Layout.maximumHeight: height

    Text {
        id: advice
        objectName: "advice"
        anchors.fill: parent
        text: root.sentence
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.text_muted
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
