import QtQuick
import Vokari.Ui

// The connection-lost notice until the shared one exists: the same inputs and signals.
Rectangle {
    id: root

    property var window
    property string message: ""
    property string service_name: ""

    signal retry()
    signal check_service_and_key()

    function track_changes() {}

    implicitHeight: content.implicitHeight + 30
    height: implicitHeight
    radius: 12
    color: Theme.dark_mode ? "#2A2A2A" : "#FFFFFF"
    border.width: 1
    border.color: Theme.dark_mode ? "#363636" : "#E5E5E5"

    component NoticeButton: Rectangle {
        id: button
        property string label: ""
        signal activated()
        width: button_text.implicitWidth + 28
        height: 30
        radius: 8
        color: "transparent"
        border.width: 1
        border.color: Theme.dark_mode ? "#363636" : "#E5E5E5"
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.onPressAction: activated()
        Text {
            id: button_text
            anchors.centerIn: parent
            text: button.label
            font.pixelSize: 13
            color: Theme.dark_mode ? "#ECECEC" : "#111111"
        }
        MouseArea {
            anchors.fill: parent
            onClicked: button.activated()
        }
    }

    Column {
        id: content
        x: 15
        y: 15
        width: root.width - 30
        spacing: 8

        Text {
            width: parent.width
            text: UiText.pick("无法连接到 {}", "Couldn't connect to {}").replace("{}", root.service_name)
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: 600
            color: Theme.dark_mode ? "#F06363" : "#DC2626"
            elide: Text.ElideRight
        }
        Text {
            objectName: "notice_detail"
            width: parent.width
            text: root.message !== "" ? root.message
                  : UiText.pick("网络中断或服务暂时不可用，翻译已停止，已出现的字幕会保留。",
                                "The network dropped or the service is unavailable. Translation stopped; captions so far are kept.")
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 12
            color: Theme.dark_mode ? "#A1A1A1" : "#6B6B6B"
        }
        Row {
            spacing: 8
            NoticeButton {
                objectName: "retry_button"
                label: UiText.pick("重试", "Retry")
                onActivated: root.retry()
            }
            NoticeButton {
                objectName: "check_service_button"
                label: UiText.pick("检查服务与密钥", "Check service and key")
                onActivated: root.check_service_and_key()
            }
        }
    }
}
