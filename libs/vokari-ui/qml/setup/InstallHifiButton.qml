import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// "安装 Hi-Fi" in the incoming-audio line while the Hi-Fi Cable is absent: opens the cable guide
// at entry 4 and keeps entry 4 of the guide's highlight targets on its own rectangle.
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
    onClicked: if (window) window.wizard_controller.open_hifi_guide()

    WindowPlacement {
        target: root
        report_height: 51
        Component.onCompleted: check()
        onMoved: SetupFunctions.register_guide_entry(root.window, 4, root, -1, 51)
    }
}
