import QtQuick
import Vokari.Ui

// The four Qwen meeting languages of the service page: the speak route and the listen route,
// each with its input language and the language of its translated voice, and a note under
// them. Every pick goes to the window, which stores it and refreshes the lists and indexes.
Item {
    id: root

    required property MainWindowInterface window

    readonly property bool selectors_enabled: window ? !window.session.session_active : true
    readonly property DevicesState devices: window ? window.devices : null
    readonly property LabelListModel input_language_names: window ? window.devices_controller.input_languages : null
    readonly property LabelListModel output_language_names: window ? window.devices_controller.output_languages : null
    readonly property real label_column_width: Math.max(speak_measure.implicitWidth, listen_measure.implicitWidth, 52)
    readonly property string note: UiText.pick("两条链路独立配置，互不反转。千问自动识别实际输入语言，所选输入用于链路和字幕标记。",
        "Configure both routes independently; neither reverses the other. Qwen auto-detects actual input; the selected input labels the route and captions.")

    function language_selected(slot, index) {
        if (window)
            window.devices_controller.choose_route_language(slot, index)
    }
    objectName: "LanguageRouteSettings"
    implicitWidth: Math.max(speak_measure.implicitWidth, listen_measure.implicitWidth)
    height: speak_row.height + listen_row.height + note_text.preferred_height + 24
    implicitHeight: height

    Text {
        id: speak_measure
        visible: false
        text: UiText.pick("我说 → 对方听", "I speak → They hear")
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: 600
    }
    Text {
        id: listen_measure
        visible: false
        text: UiText.pick("对方说 → 我听", "They speak → I hear")
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: 600
    }

    LanguageRouteRow {
        id: speak_row
        x: 0
        y: 0
        width: root.width
        route: 0
        panel: root
    }

    LanguageRouteRow {
        id: listen_row
        x: 0
        y: speak_row.height + 12
        width: root.width
        route: 1
        panel: root
    }

    ParagraphText {
        id: note_text
        objectName: "route_note"
        x: 0
        y: listen_row.y + listen_row.height + 12
        width: root.width
        height: preferred_height
        text: root.note
        font_size: 12
        color: Theme.text_muted
        wrap: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: root.note
    }
}
