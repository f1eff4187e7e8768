import QtQuick
import Vokari.Ui

// The note under the picker's hint while the first service is chosen: it offers no further
// languages.
ParagraphText {
    objectName: "model_note"
    text: UiText.pick("需要其他语言请选择其他模型", "Choose another model if you need other languages.")
    font_size: 12
    color: Theme.text_muted
    wrap: Text.WordWrap
}
