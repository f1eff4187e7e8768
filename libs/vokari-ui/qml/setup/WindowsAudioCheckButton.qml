import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// "检查 Windows 声音设置" ("检查系统声音设置" on Linux): opens the system's sound control panel (through the application).
// Dimmed and inert while a start is being prepared.
Button {
    id: root

    // The window whose states the row shows and whose actions it runs; a hosting panel hands it
    // in once the row exists, so it is null until then.
    property MainWindowInterface window: null
    // Width of the console page's content.
    property real page_width: 0

    objectName: "WindowsAudioCheckButton"
    kind: "link"
    width: SetupFunctions.column_width(page_width, 80)
    height: 36
    implicitWidth: 80
    Layout.minimumHeight: 36
    Layout.maximumHeight: 36
    enabled: !window || !window.session.start_pending
    label_alignment: Text.AlignLeft
    font_size: 14
    readonly property bool on_linux: !!window && window.shell.linux_platform
    text: on_linux ? UiText.pick("检查系统声音设置", "Check system sound settings")
                   : UiText.english ? "Check Windows audio settings" : "检查 Windows 声音设置"
    onClicked: if (window) window.wizard_controller.open_sound_control_panel()
}
