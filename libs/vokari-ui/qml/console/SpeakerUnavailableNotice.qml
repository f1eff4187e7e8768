import QtQuick
import Vokari.Ui

// The ear monitor's output is not ready; monitoring comes back by itself.
ParagraphText {
    text: UiText.pick("扬声器尚未就绪，连接后会自动恢复耳返。",
                      "Speakers are unavailable. Monitoring resumes when they reconnect.")
    font_size: 12
    wrap: Text.WordWrap
    color: Theme.danger
}
