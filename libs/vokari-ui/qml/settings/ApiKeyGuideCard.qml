import QtQuick
import Vokari.Ui

// The row that opens the web guide to API keys in the browser. A browser that could not open it
// leaves the shared link panel under the row (its sentence says what failed); any other failure
// shows in place of the description. Either stays until the guide is asked for again, or until
// the card itself goes (the page or the settings window closes, or the account signs out) or the
// interface switches language (the address is the guide of the other language).
Item {
    id: root

    required property MainWindowInterface window

    readonly property string title: UiText.pick("API 密钥配置指南", "API key setup guide")
    readonly property string error_text: window ? window.service_page.key_guide_error_text : ""
    // The page the browser did not open, to be copied into one by hand.
    readonly property string unopened_address: window && error_text !== "" ? window.service_page.key_guide_address : ""
    readonly property string guide_description: error_text !== "" && unopened_address === ""
        ? RuntimeTextBridge.translate(error_text, RuntimeTextBridge.revision)
        : UiText.pick("在哪里获取千问、豆包密钥、在哪里填写，以及常见错误的处理",
                      "Where to get Qwen and Doubao keys, where to enter them, and how to fix common errors")
    // The row above the panel; the panel starts 12 px above its end, so that its own top margin
    // keeps it clear of the description, and ends 12 px above the divider.
    readonly property real row_height: guide_description === "" ? 55 : Math.max(description.preferred_height + 23, 30) + 25
    readonly property real address_height: unopened_address !== "" ? link_panel.implicitHeight : 0
    readonly property real button_width: label_measure.implicitWidth + 26
    readonly property real text_width: width - (button_width > 0 ? button_width + 16 : 0)

    function forget_failure() {
        if (window && window.service_keys)
            window.service_keys.forget_guide_failure()
    }

    function open_guide() {
        if (!window)
            return
        forget_failure()
        window.service_keys.open_key_guide(window.service_page.service_provider)
    }

    objectName: "ApiKeyGuideCard"
    Component.onDestruction: forget_failure()

    Connections {
        target: UiText
        function onEnglishChanged() { root.forget_failure() }
    }
    height: row_height + address_height
    implicitHeight: height

    Rectangle {
        objectName: "divider"
        x: 0
        y: root.height - 1
        width: root.width
        height: 1
        color: Theme.border
    }

    ParagraphText {
        objectName: "guide_title"
        x: 0
        y: 12
        width: root.text_width
        height: 21
        text: root.title
        font_size: 14
        color: Theme.text
        overflow: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: root.title
    }

    ParagraphText {
        id: description
        objectName: "guide_description"
        visible: root.guide_description !== ""
        x: 0
        y: 35
        width: root.text_width
        height: preferred_height
        text: root.guide_description
        font_size: 12
        color: Theme.text_muted
        wrap: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: root.guide_description
    }

    BrowserLinkPanel {
        id: link_panel
        objectName: "GuideLinkPanel"
        visible: root.unopened_address !== ""
        x: 0
        y: root.row_height - 12
        width: root.width
        height: implicitHeight
        link: root.unopened_address
        link_label: UiText.pick("指南链接", "Guide link")
        onCopy_link: link => { if (root.window) root.window.settings_controller.copy_text(link) }
        onReopen_browser: root.open_guide()
    }

    Text {
        id: label_measure
        visible: false
        text: guide_button.text
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: 500
    }

    Button {
        id: guide_button
        objectName: "OpenGuideButton"
        x: root.width - root.button_width
        y: (root.row_height - 31) / 2
        width: root.button_width
        height: 30
        kind: "secondary"
        text: UiText.pick("打开指南", "Open guide")
        onClicked: root.open_guide()
    }
}
