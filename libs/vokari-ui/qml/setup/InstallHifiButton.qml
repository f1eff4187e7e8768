import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// "安装 Hi-Fi" in the incoming-audio line while the Hi-Fi Cable is absent: opens the cable guide
// at entry 4.
Button {
    id: root

    // The window whose states the row shows and whose actions it runs; a hosting panel hands it
    // in once the row exists, so it is null until then.
    property MainWindowInterface window: null

    objectName: "InstallHifiButton"
    kind: "link"
    height: 51
    implicitWidth: 64
    Layout.minimumHeight: 51
    Layout.maximumHeight: 51
    text: UiText.english ? "Install Hi-Fi" : "安装 Hi-Fi"
    font_size: 13
    onClicked: if (window) window.wizard_controller.open_hifi_guide(WindowEnums.InstallButtonEntry)

    HighlightTargetPublisher {
        item: root
        window: root.window
        entry: WindowEnums.InstallButtonEntry
    }
}
