import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The notice that a translation stopped for good: a fixed message, the application's own words
// on the failure in a scrollable area, and one button that closes it. It restarts nothing.
// Escape runs the window's order, which closes it before the sign-in screen drawn above it.
// It opens holding the keyboard with its button unfocused, so a Control+Return meant for the
// session is not taken as an acknowledgement; Tab reaches the button.
ModalPopup {
    id: root
    objectName: "TranslationStoppedDialog"

    required property SessionState session
    // Closes it as Escape does.
    required property NavigationController navigation
    focus_chain: [acknowledge]
    opens_on_control: false
    stacking: 21

    readonly property real card_width: Math.min(width - 48, 500)
    readonly property real content_width: card_width - 48

    Rectangle {
        id: card
        objectName: "card"
        width: root.card_width
        height: 270
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        radius: 16
        color: Theme.input_background

        ColumnLayout {
            x: 24
            y: 24
            width: root.content_width
            height: card.height - 48
            spacing: 14

            // An English reader meets this on every failure: the fixed texts follow the interface
            // language as the detail does.
            Text {
                objectName: "title"
                Layout.fillWidth: true
                text: UiText.pick("翻译已停止", "Translation stopped")
                textFormat: Text.PlainText
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: Theme.text
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "message"
                Layout.fillWidth: true
                // Asks for what the failure's cause needs: a refused key or a reached limit is no
                // network trouble.
                text: {
                    switch (root.session.session_stopped_advice) {
                    case WindowEnums.CauseDevices:
                        return UiText.pick("音频设备发生异常。请检查音频设备后，手动重新开始。",
                                           "An audio device stopped working. Check your audio devices, then start again.")
                    case WindowEnums.CauseServiceSettings:
                        return UiText.pick("翻译服务未接受当前的服务设置。请按下方提示检查后，手动重新开始。",
                                           "The translation service did not accept your service settings. Check them as described below, then start again.")
                    case WindowEnums.CauseAccount:
                        return UiText.pick("账号状态不允许继续翻译。请按下方提示处理后，手动重新开始。",
                                           "Your account does not allow the translation to go on. Follow the note below, then start again.")
                    case WindowEnums.CauseService:
                        return UiText.pick("翻译服务结束了本场翻译。请查看下方原因，然后手动重新开始。",
                                           "The translation service ended this session. See the reason below, then start again.")
                    case WindowEnums.CauseUnavailable:
                        return UiText.pick("翻译服务暂时无法接受本场翻译。请稍后手动重新开始。",
                                           "The translation service can't take this session right now. Start again in a little while.")
                    case WindowEnums.CauseNoAnswer:
                        return UiText.pick("翻译服务长时间没有回应，Vokari 已停止本场翻译。请手动重新开始。",
                                           "The translation service stopped answering, so Vokari stopped this session. Start again.")
                    case WindowEnums.CauseNode:
                        return UiText.pick("所选翻译节点无法用于本场翻译。请选择其他节点后，手动重新开始。",
                                           "The selected translation node can't serve this session. Select another node, then start again.")
                    case WindowEnums.CauseUnverified:
                        // A refused certificate: the network may intercept; neither its quality nor the key is to blame.
                        return UiText.pick("无法验证翻译服务的身份，Vokari 没有连接。所在网络可能拦截了连接，请查看下方原因后，手动重新开始。",
                                           "Vokari couldn't verify the translation service's identity, so it didn't connect. The network may be intercepting connections: see the reason below, then start again.")
                    case WindowEnums.CauseConnectionLost:
                    case WindowEnums.CauseOwnKeyConnectionLost:
                        return UiText.pick("与翻译服务的连接已中断，翻译已停止。请检查网络后，手动重新开始。",
                                           "The connection to the translation service was lost, so translation stopped. Check your network, then start again.")
                    case WindowEnums.CauseNoConnection:
                        return UiText.pick("无法连接到翻译服务。请检查网络后，手动重新开始。",
                                           "Vokari couldn't connect to the translation service. Check your network, then start again.")
                    case WindowEnums.CauseConnection:
                        // On one's own key a session that never connected: the key and the
                        // service settings are as likely as the network, as the card's button says.
                        return UiText.pick("无法连接到翻译服务。请检查网络、服务与密钥后，手动重新开始。",
                                           "Vokari couldn't connect to the translation service. Check your network, service and key, then start again.")
                    case WindowEnums.CauseSessionLimit:
                        // The limit itself is said below in the failure's own words, as the console's
                        // card and status line say it; here only what the card's title says.
                        return UiText.pick("本场翻译已结束。", "This session has ended.")
                    default:
                        return UiText.pick("连接或运行发生异常。请检查网络及音频设备后，手动重新开始。",
                                           "Something went wrong with the connection or while running. Check your network and audio devices, then start again.")
                    }
                }
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: Theme.text_muted
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Flickable {
                id: detail_area
                WheelStep { view: detail_area }
                objectName: "detail_area"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                contentWidth: width
                contentHeight: Math.max(height, detail.implicitHeight)
                boundsBehavior: Flickable.StopAtBounds

                Text {
                    id: detail
                    objectName: "detail"
                    width: detail_area.width
                    // A short text stands in the middle of the area, a long one starts at its top.
                    y: Math.max(0, (detail_area.height - implicitHeight) / 2)
                    text: RuntimeTextBridge.translate(root.session.session_stopped_text, RuntimeTextBridge.revision)
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    color: Theme.text
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 36
                spacing: 0
                Item { Layout.fillWidth: true }
                Button {
                    id: acknowledge
                    objectName: "acknowledge_button"
                    Layout.preferredWidth: 100
                    Layout.minimumWidth: 100
                    Layout.maximumWidth: 100
                    Layout.fillWidth: false
                    Layout.preferredHeight: 36
                    kind: "primary"
                    font_size: 14
                    text: UiText.pick("知道了", "Got it")
                    onClicked: if (root.navigation) root.navigation.close(WindowEnums.SessionErrorDialog)
                }
            }
        }
    }
}
