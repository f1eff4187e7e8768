import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The modal notice shown while the virtual audio devices install: a backdrop over the whole
// window and a card asking the user to confirm the system's administrator prompt. No buttons;
// it exists only while `cable_installing` holds. Its popup's frame swallows the pointer, so the
// window beneath is not usable while the installer runs; the keyboard stays where it was.
ModalPopup {
    id: root
    // Named as the window names its layer.
    objectName: "CableInstallOverlay"

    // The platform the install runs on; null before a host hands it in.
    required property ShellState shell

    readonly property bool windows_platform: shell ? shell.windows_platform : false

    stacking: 18
    takes_focus: false
    scrim_shown: false

    Rectangle {
        objectName: "backdrop"
        anchors.fill: parent
        color: Theme.scrim
    }

    Rectangle {
        id: card
        objectName: "card"
        readonly property real padding: 28
        width: Math.min(box.implicitWidth, 480) + 2 * padding
        height: box.implicitHeight + 2 * padding
        anchors.centerIn: parent
        radius: Theme.radius_large
        color: Theme.input_background

        ColumnLayout {
            id: box
            objectName: "box"
            x: card.padding
            y: card.padding
            width: card.width - 2 * card.padding
            spacing: 14

            Text {
                objectName: "title"
                Layout.fillWidth: true
                text: WindowLogic.install_overlay_title(UiText.english)
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: Theme.text
                wrapMode: Text.Wrap
            }

            Text {
                objectName: "body"
                Layout.fillWidth: true
                Layout.maximumWidth: 480
                text: PlatformInfo.cable_installer === PlatformInfo.SoundServerModules
                      ? UiText.pick("正在本机声音服务中加入虚拟设备，无需管理员授权。完成后会自动连接音频设备。",
                                    "Adding the virtual devices to your sound server; no administrator approval is needed. Audio devices connect automatically when it finishes.")
                      : WindowLogic.install_overlay_body(UiText.english, root.windows_platform)
                font.pixelSize: 14
                color: Theme.text_muted
                wrapMode: Text.Wrap
                lineHeight: 1.3
            }
        }
    }
}
