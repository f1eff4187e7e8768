import QtQuick
import Vokari.Ui

// The red card that says why translation stopped, with Retry and a way to what needs checking:
// "检查服务与密钥" for a connection that failed. The failure's kind frames it, so that a device or
// a reached limit never reads as a connection that failed. The host sets the width and forwards
// the two callbacks; the second one opens `settings_page`.
Rectangle {
    id: root
    objectName: "ConnectionLostNotice"

    property string service_name: ""
    property string message: ""
    // The failure's kind (session_stopped_advice): CauseConnectionLost and CauseNoConnection on the
    // Vokari service, where no key is the user's; CauseOwnKeyConnectionLost a session on one's own
    // key that ran, then lost its connection; CauseUnknown and CauseConnection a connection that was
    // never made.
    property int kind: WindowEnums.CauseUnknown
    // While the translation-stopped dialog says the failure, the card names what stopped and
    // offers its buttons without saying the sentence a second time; it says it once the dialog
    // is closed.
    property bool detail_shown_elsewhere: false

    signal retry()
    signal check_service_and_key()

    readonly property string title_text: {
        switch (kind) {
        case WindowEnums.CauseDevices: return UiText.pick("音频设备不可用", "An audio device isn't available")
        case WindowEnums.CauseServiceSettings: return UiText.pick("{} 未接受当前设置", "{} didn't accept your settings").replace("{}", service_name)
        case WindowEnums.CauseAccount: return UiText.pick("账号暂时无法继续翻译", "Your account can't continue translating")
        case WindowEnums.CauseService: return UiText.pick("{} 结束了本场翻译", "{} ended this session").replace("{}", service_name)
        case WindowEnums.CauseSessionLimit: return UiText.pick("本场翻译已结束", "This session has ended")
        case WindowEnums.CauseUnavailable: return UiText.pick("{} 暂时无法接受本场翻译", "{} can't take this session right now").replace("{}", service_name)
        case WindowEnums.CauseNoAnswer: return UiText.pick("{} 没有回应", "{} stopped answering").replace("{}", service_name)
        case WindowEnums.CauseNode: return UiText.pick("所选翻译节点不可用", "The selected translation node isn't available")
        case WindowEnums.CauseUnverified: return UiText.pick("无法验证 {} 的身份", "Couldn't verify the identity of {}").replace("{}", service_name)
        case WindowEnums.CauseConnectionLost:
        case WindowEnums.CauseOwnKeyConnectionLost: return UiText.pick("与 {} 的连接已中断", "The connection to {} was lost").replace("{}", service_name)
        default: return UiText.pick("无法连接到 {}", "Couldn't connect to {}").replace("{}", service_name)
        }
    }
    // Where the second button leads; a reached limit, a service that is busy for now, one that went
    // silent (the program ended the session) or one whose identity could not be verified needs
    // nothing but a new start, and no key is to blame. Another node is chosen on the console's
    // service row, next to the card.
    readonly property int settings_page: kind === WindowEnums.CauseDevices ? WindowEnums.AudioDevicesPage
                                         : kind === WindowEnums.CauseAccount ? WindowEnums.AccountPage : WindowEnums.ServicePage
    readonly property bool settings_button_shown: kind !== WindowEnums.CauseSessionLimit && kind !== WindowEnums.CauseUnavailable && kind !== WindowEnums.CauseNoAnswer
                                                  && kind !== WindowEnums.CauseNode && kind !== WindowEnums.CauseConnectionLost && kind !== WindowEnums.CauseNoConnection
                                                  && kind !== WindowEnums.CauseUnverified
    // A device failure whose line was cleared (the device came back) keeps saying what stopped it;
    // the network sentence would contradict the title.
    readonly property string body_text: detail_shown_elsewhere ? ""
        : message !== "" ? message
        : kind === WindowEnums.CauseDevices ? UiText.pick("所需的音频设备不可用，翻译已停止，已出现的字幕会保留。检查音频设备后可重试。",
                                           "An audio device the session needs wasn't available. Translation stopped; captions so far are kept. Check your audio devices, then retry.")
        : UiText.pick("网络中断或服务暂时不可用，翻译已停止，已出现的字幕会保留。",
                      "The network dropped or the service is unavailable. Translation stopped; captions so far are kept.")
    readonly property real column_height: title.preferred_height + (body.visible ? 2 + body.preferred_height : 0) + 10 + 30

    height: column_height + 30
    radius: 12
    border.width: 1
    border.color: Theme.danger_border
    color: Theme.danger_tint

    Text {
        id: retry_measure
        visible: false
        text: UiText.pick("重试", "Retry")
        font.pixelSize: 13
        font.weight: 500
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        id: service_measure
        visible: false
        text: root.kind === WindowEnums.CauseDevices ? UiText.pick("检查音频设备", "Check audio devices")
              : root.kind === WindowEnums.CauseAccount ? UiText.pick("查看账号", "View account")
              : UiText.pick("检查服务与密钥", "Check service and key")
        font.pixelSize: 13
        font.weight: 500
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    VectorPath {
        objectName: "alert_icon"
        x: 17
        y: 16
        width: 18
        height: 18
        view_size: Qt.size(24, 24)
        stroke_width: 1.7
        stroke_color: Theme.danger
        path: "M21 12 Q21 15.7279 18.364 18.364 Q15.7279 21 12 21 Q8.2721 21 5.636 18.364 Q3 15.7279 3 12 Q3 8.2721 5.636 5.636 Q8.2721 3 12 3 Q15.7279 3 18.364 5.636 Q21 8.2721 21 12 M12 8 L12 13 M12 16.5 L12 16.51"
    }
    Column {
        objectName: "content_column"
        x: 47
        y: 15
        width: Math.max(root.width - 64, 0)

        ParagraphText {
            id: title
            objectName: "title"
            width: parent.width
            height: preferred_height
            text: root.title_text
            font_size: 14
            font_weight: 600
            line_height: 21
            wrap: Text.WordWrap
            color: Theme.text
        }
        Item { width: 1; height: 2; visible: body.visible }
        ParagraphText {
            id: body
            objectName: "body"
            visible: root.body_text !== ""
            width: parent.width
            height: preferred_height
            text: root.body_text
            font_size: 12
            line_height: 18
            wrap: Text.WordWrap
            color: Theme.text_secondary
        }
        Item { width: 1; height: 10 }
        Row {
            objectName: "button_row"
            height: 30
            spacing: 8
            ConnectionLostNoticeButton {
                objectName: "retry_button"
                // A node the service does not offer fails again on every retry; another node is
                // chosen on the service row beside the card.
                visible: root.kind !== WindowEnums.CauseNode
                label: retry_measure.text
                icon_name: "refresh"
                bordered: true
                width: retry_measure.implicitWidth + 50
                onActivated: root.retry()
            }
            ConnectionLostNoticeButton {
                objectName: "service_button"
                visible: root.settings_button_shown
                label: service_measure.text
                width: service_measure.implicitWidth + 26
                onActivated: root.check_service_and_key()
            }
        }
    }
}
