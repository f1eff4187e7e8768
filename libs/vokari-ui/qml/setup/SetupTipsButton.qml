import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// "配置说明": offers the setup tips; the window decides whether it is idle enough to open them.
Button {
    id: root

    // The window whose states the row shows and whose actions it runs; a hosting panel hands it
    // in once the row exists, so it is null until then.
    property MainWindowInterface window: null

    // As wide as its title and a margin each side, at least 64: the row puts it at the card's
    // right edge, where a wider cell would centre the title well short of it.
    readonly property real preferred_width: Math.max(64, Math.ceil(title_measure.implicitWidth) + 24)

    objectName: "SetupTipsButton"
    kind: "link"
    height: 30
    implicitWidth: 64
    Layout.minimumHeight: 30
    Layout.maximumHeight: 30
    font_size: 13
    text: UiText.english ? "Setup tips" : "配置说明"
    onClicked: if (window) window.navigation.offer_setup_tips()

    Text {
        id: title_measure
        visible: false
        text: root.text
        textFormat: Text.PlainText
        font.pixelSize: root.font_size
        font.weight: root.font_weight
    }
}
