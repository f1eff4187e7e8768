import QtQuick
import Vokari.Ui

// The welcome step's note that the managed service is the default and own keys can come later.
NoticeCard {
    required property real block_width

    objectName: "ManagedServiceNotice"
    x: 32
    width: block_width
    text: UiText.pick("默认使用 Vokari 托管服务，无需填写 API Key。个人 API 接入可在开始使用后于设置中配置。",
                      "Vokari managed service is the default; no API key is required. Personal API access can be configured later in Settings.")
}
