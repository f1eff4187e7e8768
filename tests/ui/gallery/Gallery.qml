import QtQuick
import Vokari.Ui

// Pages of widgets for the screenshot script. Texts are sample texts in the interface language.
Rectangle {
    id: root

    property string page: "buttons"
    property bool english: false
    readonly property var pages: ["buttons", "text_fields", "icons", "rows", "lists", "misc"]

    onEnglishChanged: UiText.english = english
    function t(zh, en) { return english ? en : zh }

    width: 960
    height: 640
    color: Theme.window_background

    Loader {
        anchors.fill: parent
        anchors.margins: 24
        sourceComponent: ({ buttons: buttons, text_fields: text_fields, icons: icons, rows: rows, lists: lists, misc: misc })[root.page]
    }

    component Caption: Text {
        font.pixelSize: 11
        color: Theme.text_muted
    }

    Component {
        id: buttons
        Column {
            spacing: 14
            Repeater {
                model: ["primary", "secondary", "danger", "dark", "link", "ghost", "danger-ghost", "Primary"]
                Row {
                    required property string modelData
                    spacing: 16
                    Caption { width: 90; height: 30; verticalAlignment: Text.AlignVCenter; text: parent.modelData }
                    Button { kind: parent.modelData; width: 110; height: 30; text: root.t("开始翻译", "Start") }
                    Button {
                        objectName: parent.modelData === "primary" ? "hover_target" : ""
                        kind: parent.modelData; width: 110; height: 30; text: root.t("悬停", "Hover")
                    }
                    Button { kind: parent.modelData; width: 110; height: 30; text: root.t("已停用", "Disabled"); enabled: false }
                    Button { kind: parent.modelData; width: 110; height: 36; icon: "refresh"; text: root.t("刷新", "Refresh") }
                    Button { kind: parent.modelData; width: 36; height: 36; icon: "close"; accessible_label: "close" }
                }
            }
            Row {
                spacing: 16
                Caption { width: 90; height: 36; verticalAlignment: Text.AlignVCenter; text: "focus / glyphs" }
                Button { objectName: "focus_target"; kind: "secondary"; width: 110; height: 36; text: root.t("键盘焦点", "Focused") }
                Button { width: 40; height: 36; glyph: "sun" }
                Button { width: 40; height: 36; glyph: "moon" }
                Button { width: 36; height: 36; show_swap: true }
                Button { kind: "secondary"; width: 120; height: 36; show_chevron: true; text: "Doubao" }
                Button { kind: "ghost"; width: 110; height: 42; icon: "play"; text: root.t("开始", "Start") }
                Button { kind: "danger-ghost"; width: 110; height: 30; icon: "trash"; text: root.t("删除", "Delete") }
            }
        }
    }

    Component {
        id: text_fields
        Grid {
            columns: 2
            columnSpacing: 40
            rowSpacing: 24
            TextField { width: 300; placeholder: root.t("粘贴 API Key", "Paste API key") }
            TextField { width: 300; text: "sk-secret-value"; password: true }
            TextField { width: 275; height: 39; show_search_icon: true; show_clear_button: true
                placeholder: root.t("搜索标题或字幕内容", "Search titles or captions") }
            TextField { width: 275; height: 39; show_search_icon: true; show_clear_button: true; text: root.t("会议", "meeting") }
            TextField { objectName: "focus_target"; width: 300; text: "VokariVoice01" }
            TextField { width: 300; text: "S_123"; error_text: root.t("槽位 ID 格式不正确", "The slot ID is not valid") }
            TextField { width: 300; multi_line: true; text: root.t("参考文本：今天天气很好，我们一起去公园散步吧。", "Reference text: the weather is fine today, let us take a walk in the park.") }
            TextField { width: 300; read_only: true; text: "https://vokari.example/recharge" }
            TextField { width: 200; text: "x"; error_text: root.t("这是一条比输入框更宽的很长的错误提示", "A long error message that is wider than its field") }
        }
    }

    Component {
        id: icons
        Column {
            spacing: 18
            Row {
                spacing: 14
                Caption { width: 80; text: "IconView" }
                Repeater {
                    model: ["search", "download", "wave", "trash", "close", "copy", "refresh", "play", "stop"]
                    IconView { required property string modelData; icon: modelData }
                }
            }
            Row {
                spacing: 14
                Caption { width: 80; text: "IconView 32" }
                Repeater {
                    model: ["search", "download", "wave", "trash", "close", "copy", "refresh", "play", "stop"]
                    IconView { required property string modelData; icon: modelData; width: 32; height: 32 }
                }
            }
            Row {
                spacing: 14
                Caption { width: 80; text: "CardIcon" }
                Repeater {
                    model: ["wallet", "return", "mic", "speaker", "key", "card", "monitor", "user", "shield", "alert"]
                    CardIcon { required property string modelData; icon: modelData }
                }
            }
            Row {
                spacing: 14
                Caption { width: 80; text: "CardIcon 32" }
                Repeater {
                    model: ["wallet", "return", "mic", "speaker", "key", "card", "monitor", "user", "shield", "alert"]
                    CardIcon { required property string modelData; icon: modelData; width: 32; height: 32 }
                }
            }
            Row {
                spacing: 14
                Caption { width: 80; text: "chevron / busy" }
                ChevronDownIcon {}
                BusyIndicator {}
                BusyIndicator { compact: true }
                BusyIndicator { color: Theme.accent }
            }
            Row {
                spacing: 14
                Caption { width: 80; text: "level meter" }
                LevelMeter { active: false; level: 0.8 }
                LevelMeter { active: true; level: 0 }
                LevelMeter { active: true; level: 0.5 }
                LevelMeter { active: true; level: 1 }
            }
            Row {
                spacing: 14
                Caption { width: 80; text: "IconLabel" }
                IconLabel { width: 120; height: 30; icon: "copy"; text: root.t("复制", "Copy") }
                IconLabel { width: 60; height: 30; icon: "refresh" }
                IconLabel { width: 120; height: 36; icon: "download"; text: root.t("导出", "Export"); color: Theme.accent }
            }
        }
    }

    Component {
        id: rows
        Row {
            spacing: 32
            Column {
                width: 200
                spacing: 2
                NavIcon { width: 184; icon: "globe"; label: root.t("通用", "General"); active: true }
                NavIcon { objectName: "hover_target"; width: 184; icon: "headphones"; label: root.t("音频设备", "Audio devices") }
                NavIcon { width: 184; icon: "monitor"; label: root.t("虚拟声卡", "Virtual cables") }
                NavIcon { width: 184; icon: "user"; label: root.t("账号", "Account") }
                NavIcon { width: 184; icon: "receipt"; label: root.t("余额与用量", "Balance and usage") }
                NavIcon { width: 184; icon: "contact"; label: root.t("联系我们", "Contact") }
                NavIcon { width: 184; icon: "wave"; label: root.t("会议翻译", "Meeting translation") }
                NavIcon { width: 184; icon: "clock"; label: root.t("历史记录", "History") }
                NavIcon { width: 184; icon: "settings"; label: root.t("设置", "Settings") }
                NavIcon { width: 184; label: root.t("无图标", "No icon") }
                NavIcon { objectName: "focus_target"; width: 184; label: "Focused"; icon: "wave" }
            }
            Column {
                width: 300
                spacing: 4
                OptionRow { width: 280; label: "Doubao AST 2.0"; selected: true; fill_width: true }
                OptionRow { width: 280; label: "Gemini Live"; detail: root.t("未配置密钥", "No key set"); fill_width: true }
                OptionRow { width: 280; label: "OpenAI"; detail: root.t("即将上架", "Coming soon"); enabled: false; fill_width: true }
                OptionRow { width: 280; label: root.t("管理服务与密钥…", "Manage services and keys…"); show_key_icon: true; fill_width: true }
                OptionRow { width: 280; label: root.t("当前行", "Current row"); highlighted: true; fill_width: true }
                OptionRow { width: 280; label: root.t("默认设备", "Default device"); muted: true; fill_width: true }
                Item { width: 1; height: 12 }
                ToggleSwitch { off_label: "简体中文"; on_label: "English"; checked: root.english }
                Item { width: 1; height: 8 }
                ToggleSwitch { off_label: root.t("浅色", "Light"); on_label: root.t("深色", "Dark"); checked: Theme.dark_mode }
                Item { width: 1; height: 8 }
                ToggleSwitch { off_label: ""; on_label: "" }
            }
            Column {
                width: 280
                spacing: 6
                SettingsSection { width: 280; title: root.t("登录方式", "Sign-in methods"); compact: true }
                SettingsSection { width: 280; title: root.t("余额与权益", "Balance and benefits") }
            }
        }
    }

    Component {
        id: lists
        Row {
            spacing: 32
            Rectangle {
                width: 260; height: 200
                color: Theme.surface_raised; border.color: Theme.border; radius: 8
                OptionListView {
                    anchors.fill: parent
                    anchors.margins: 4
                    model: ["默认麦克风", "CABLE Output (VB-Audio Virtual Cable)", "Headset A", "Headset B", "Hi-Fi Cable Output",
                        "Test microphone", "USB Audio", "Monitor of Headset A"]
                    selected_index: 1
                    current_index: 2
                    first_row_muted: true
                }
            }
            Rectangle {
                width: 260; height: 130
                color: Theme.surface_raised; border.color: Theme.border; radius: 8
                OptionListView {
                    anchors.fill: parent
                    anchors.margins: 4
                    model: ["简体中文", "English", "日本語"]
                    selected_index: 0
                    current_index: 0
                }
            }
            Item {
                width: 50; height: 300
                PageScrollBar { x: 0; height: 300; page_height: 300; scroll_range: 900; viewport_y: -300 }
                PageScrollBar { x: 30; height: 300; page_height: 300; scroll_range: 0; corner_radius: 11 }
            }
            Column {
                spacing: 10
                width: 180
                ParagraphText {
                    width: 180
                    wrap: Text.WordWrap
                    font_size: 12
                    color: Theme.text_muted
                    text: root.t("这是一段说明文字，每行高度为字号的一点五倍，超出宽度时自动换行。",
                                 "A paragraph of hint text: every line is one and a half times the font size, wrapping at the width.")
                    height: preferred_height
                }
                ParagraphText { width: 180; font_size: 14; text: root.t("正在翻译", "Translating"); show_caret: true }
                CaptionMonoLine { text: "12:04:31" }
            }
        }
    }

    Component {
        id: misc
        Column {
            spacing: 16
            Row {
                spacing: 8
                height: 18
                BusyIndicator { anchors.verticalCenter: parent.verticalCenter }
                Text { anchors.verticalCenter: parent.verticalCenter; color: Theme.text; font.pixelSize: 13; text: root.t("正在查询音色…", "Querying voices…") }
                Item { width: 24; height: 1 }
                BusyIndicator { anchors.verticalCenter: parent.verticalCenter; compact: true }
                Text { anchors.verticalCenter: parent.verticalCenter; color: Theme.text; font.pixelSize: 12; text: root.t("正在处理参考音频…", "Processing the reference audio…") }
            }
            Repeater {
                model: [false, true]
                Row {
                    required property bool modelData
                    spacing: 20
                    Button { kind: "primary"; width: 120; height: 36; text: "Primary"; enabled: !parent.modelData }
                    Button { kind: "secondary"; width: 120; height: 36; text: "Secondary"; enabled: !parent.modelData }
                    Button { kind: "danger"; width: 120; height: 36; text: "Danger"; enabled: !parent.modelData }
                    Button { kind: "dark"; width: 120; height: 36; text: "Dark"; enabled: !parent.modelData }
                }
            }
        }
    }
}
