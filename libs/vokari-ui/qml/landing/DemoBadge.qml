import QtQuick
import Vokari.Ui

// Marks the conversation above as a demonstration; only on a wide page.
LandingText {
    objectName: "DemoBadge"
    text: UiText.pick("演示", "DEMO")
    font_family: "Consolas"
    font_size: 10
    letter_spacing: 1
    color: Theme.landing_text_secondary
    height: 43.2
    vertical_alignment: Text.AlignVCenter
}
