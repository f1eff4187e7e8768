import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// "配置参考": shows the meeting app's audio configuration example.
Button {
    id: root

    // The window whose states the row shows and whose actions it runs; a hosting panel hands it
    // in once the row exists, so it is null until then.
    property MainWindowInterface window: null
    readonly property real button_width: UiText.english ? 156 : 98

    objectName: "SetupExampleButton"
    kind: "link"
    width: button_width
    height: 24
    implicitWidth: button_width
    Layout.minimumWidth: button_width
    Layout.maximumWidth: button_width
    Layout.minimumHeight: 24
    Layout.maximumHeight: 24
    font_size: 12
    text: !window || !window.shell.windows_platform ? UiText.pick("查看配置示例", "View setup example")
                                    : UiText.pick("配置参考", "Configuration reference")
    onClicked: if (window) window.navigation.show_meeting_app_example(true)
}
