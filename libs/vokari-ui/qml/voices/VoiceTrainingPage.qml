import QtQuick
import QtQuick.Controls.Basic as Toolkit
import QtQuick.Layouts
import Vokari.Ui

// The creation form of a new voice: display name, voice id prefix, the clip's language and text,
// the create button with its busy row and status message, and the way back to the library.
FocusScope {
    id: page

    required property VoicesState voices
    required property bool session_active

    signal close_requested()
    signal train()
    signal open_library()

    readonly property bool busy: voices.voice_creation_busy
    readonly property int code: voices.voice_creation_code
    readonly property real card_width: Math.min(width - 48, 640)
    readonly property real card_height: Math.min(height - 48, 600)
    readonly property bool form_enabled: !busy && !session_active

    objectName: "VoiceTrainingPage"
    Component.onCompleted: name_field.focus_input()

    Rectangle {
        anchors.fill: parent
        color: Theme.dark_mode ? "#99000000" : "#61111111"
        MouseArea {
            anchors.fill: parent
            onClicked: if (!page.busy) page.close_requested()
        }
    }

    Rectangle {
        id: card
        objectName: "training_card"
        x: (page.width - page.card_width) / 2
        y: (page.height - page.card_height) / 2
        width: page.card_width
        height: page.card_height
        radius: 16
        color: Theme.dark_mode ? "#FF2A2A2A" : "#FFFFFFFF"
        border.width: 1
        border.color: Theme.border

        MouseArea { anchors.fill: parent }

        ColumnLayout {
            x: 24
            y: 20
            width: card.width - 48
            height: card.height - 40
            spacing: 10

            RowLayout {
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: UiText.pick("千问 · 创建音色", "Qwen · Create voice")
                    textFormat: Text.PlainText
                    font.pixelSize: 20
                    font.weight: 600
                    color: Theme.text
                }
                Button {
                    objectName: "training_close"
                    Layout.preferredWidth: 36
                    Layout.fillWidth: false
                    Layout.preferredHeight: 36
                    icon: "close"
                    accessible_label: UiText.pick("关闭", "Close")
                    onClicked: page.close_requested()
                }
            }

            Toolkit.ScrollView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                contentWidth: availableWidth
                Toolkit.ScrollBar.horizontal.policy: Toolkit.ScrollBar.AlwaysOff

                ColumnLayout {
                    width: card.width - 48 - 16
                    spacing: 8

                    Text {
                        text: UiText.pick("显示名称", "Display name")
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: Theme.text
                    }
                    TextField {
                        id: name_field
                        objectName: "display_name_field"
                        Layout.fillWidth: true
                        text: page.voices.voice_form_display_name
                        accessible_label: UiText.pick("显示名称", "Display name")
                        placeholder: UiText.pick("例如：我的会议音色", "For example: My meeting voice")
                        read_only: !page.form_enabled
                        error_text: page.code === 13 ? VoicePageTexts.creation(13, UiText.english) : ""
                        onEdited: (value) => page.voices.voice_form_display_name = value
                    }
                    Text {
                        text: UiText.pick("音色 ID 前缀", "Voice ID prefix")
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: Theme.text
                    }
                    TextField {
                        objectName: "voice_id_field"
                        Layout.fillWidth: true
                        text: page.voices.voice_form_voice_name
                        accessible_label: UiText.pick("音色 ID 前缀", "Voice ID prefix")
                        placeholder: "VokariVoice01"
                        read_only: !page.form_enabled
                        error_text: page.code === 14 ? VoicePageTexts.creation(14, UiText.english) : ""
                        onEdited: (value) => page.voices.voice_form_voice_name = value
                    }
                    Text {
                        text: UiText.pick("参考音频语言", "Reference audio language")
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: Theme.text
                    }
                    Row {
                        spacing: 4
                        ToggleSegment {
                            objectName: "language_chinese"
                            width: 120
                            label: UiText.pick("中文", "Chinese")
                            chosen: !page.voices.voice_form_english
                            onActivated: if (page.form_enabled) page.voices.voice_form_english = false
                        }
                        ToggleSegment {
                            objectName: "language_english"
                            width: 120
                            label: UiText.pick("英文", "English")
                            chosen: page.voices.voice_form_english
                            onActivated: if (page.form_enabled) page.voices.voice_form_english = true
                        }
                    }
                    Text {
                        text: UiText.pick("参考文本（可选）", "Reference text (optional)")
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: Theme.text
                    }
                    TextField {
                        objectName: "reference_text_field"
                        Layout.fillWidth: true
                        multi_line: true
                        text: page.voices.voice_form_reference_text
                        accessible_label: UiText.pick("参考文本", "Reference text")
                        read_only: !page.form_enabled
                        error_text: page.code === 16 ? VoicePageTexts.creation(16, UiText.english) : ""
                        onEdited: (value) => page.voices.voice_form_reference_text = value
                    }
                }
            }

            RowLayout {
                objectName: "training_busy_row"
                visible: page.busy
                spacing: 8
                BusyIndicator { compact: true; color: Theme.text_muted }
                Text {
                    text: UiText.pick("正在创建音色…", "Creating the voice…")
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Theme.text_muted
                }
            }
            Text {
                objectName: "training_status"
                visible: text !== ""
                Layout.fillWidth: true
                text: {
                    const own = VoicePageTexts.creation(page.code, UiText.english)
                    if (own !== "")
                        return own
                    if (page.voices.voice_creation_result === WindowEnums.VoiceReady)
                        return UiText.pick("音色已创建并保存到本机", "The voice was created and saved on this computer")
                    return RuntimeTextBridge.translate(page.voices.voice_creation_status, RuntimeTextBridge.revision)
                }
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font.pixelSize: 12
                color: page.voices.voice_creation_result === WindowEnums.VoiceReady && page.code === 0 ? Theme.success : Theme.danger
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Button {
                    objectName: "library_button"
                    Layout.preferredHeight: 40
                    kind: "secondary"
                    font_size: 14
                    enabled: !page.busy
                    text: UiText.pick("查看音色库", "View voice library")
                    onClicked: page.open_library()
                }
                Button {
                    objectName: "train_button"
                    Layout.preferredHeight: 40
                    kind: "primary"
                    font_size: 14
                    enabled: page.form_enabled && page.code !== 9
                    text: page.code === 4 ? UiText.pick("重试保存", "Retry saving") : UiText.pick("创建音色", "Create voice")
                    onClicked: page.train()
                }
            }
        }
    }
}
