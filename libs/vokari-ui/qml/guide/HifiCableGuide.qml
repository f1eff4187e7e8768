pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The Hi-Fi Cable guide: two steps, download from VB-Audio and install then restart, and a
// detection that tells whether the system now sees the cable. The card owns the keyboard: Escape
// skips, Tab walks the guide's own focus ring, Control+Return goes nowhere. "Done" closes; skip,
// the close button and Escape close and record that the recommendation was dismissed.
// It stands in a popup of the window's overlay, the window's layers' order kept among the popups.
ModalPopup {
    id: root
    objectName: "HifiCableGuide"

    required property MainWindowInterface window

    stacking: 23
    onOpened: {
        take_first_stop()
        if (grows_from_opener) {
            ++growths
            growth.restart()
        }
    }
    // How many openings grew out of their opener.
    property int growths: 0

    readonly property bool english_ui: window.shell.english_ui
    readonly property bool busy: window.session.start_pending || window.session.session_active || window.venue.venue_live
                                 || window.devices.audio_refreshing
    readonly property bool detecting: window.devices.audio_refreshing
    readonly property string audio_status_text: window.devices.audio_status_text
    readonly property bool cable_ready: window.setup.hifi_cable_ready
    readonly property string detection_status_text: window.devices.audio_refreshing
        ? UiText.pick("正在检测已安装设备…", "Detecting installed devices…")
        : window.devices.audio_refresh_text !== "" ? window.devices.audio_refresh_text : window.setup.hifi_cable_detail_text
    // 0 download, 1 install and restart; a larger value the window writes counts as 1.
    readonly property int current_step: window.setup.hifi_guide_step > 1 ? 1 : window.setup.hifi_guide_step
    property int focus_index: 0
    readonly property int focus_stop_count: current_step === 0 ? 4 : audio_status_text === "" ? 5 : 6

    readonly property real card_width: Math.min(width - 48, 900)
    readonly property real card_height: Math.min(height - 48, 720)

    // The control the guide was opened from, where it last published its place in the window;
    // empty for the start-up switch and for a control never shown. The card grows out of it.
    readonly property int entry: window.setup.hifi_guide_entry
    function target_row(rows) { return rows && entry >= 0 && entry < rows.length ? rows[entry] : 0 }
    readonly property rect opener: Qt.rect(target_row(window.setup.highlight_target_x), target_row(window.setup.highlight_target_y),
                                           target_row(window.setup.highlight_target_width), target_row(window.setup.highlight_target_height))
    readonly property bool grows_from_opener: opener.width > 0 && opener.height > 0

    // Handled by the window: a device refresh, and with it a cable detection.
    signal start_detection()

    function pick(zh, en) { return english_ui ? en : zh }

    function set_step(step) {
        window.wizard_controller.show_hifi_step(step)
    }
    function finish_guide() {
        window.wizard_controller.finish_hifi_guide()
    }
    function skip_guide() {
        window.wizard_controller.skip_hifi_guide()
    }

    // The control of ring position `n`; a control that is absent or disabled hands over to the
    // close button (position 0 to the skip button while busy).
    function control_at(n) {
        switch (n) {
        case 0: return busy ? skip_button : next_button
        case 1: return skip_button
        case 2: return body.action_button.enabled ? body.action_button : close_button
        case 3: return current_step === 1 ? back_button : close_button
        case 4: return current_step === 1 && audio_status_text !== "" ? body.sound_button : close_button
        default: return close_button
        }
    }
    function step_focus(back) {
        const n = focus_stop_count
        focus_stop(n > 0 ? (focus_index + (back ? n - 1 : 1)) % n : 0, true)
    }
    // Only a key's move gives the Tab reason: a step changed by a click must not turn the
    // window's rings on.
    function focus_stop(n, by_key) {
        focus_index = n
        control_at(n).forceActiveFocus(by_key ? Qt.TabFocusReason : Qt.OtherFocusReason)
    }

    // The guide's own moves of the keyboard (its opening, a new step, the window's request) stand
    // aside while a dialog above it, the update offer opened at the same start, holds the keys:
    // Escape and Tab belong to the topmost dialog. That dialog hands the keys back as it closes.
    function take_first_stop() {
        if (!covered_by_layer)
            focus_stop(0)
    }
    onCurrent_stepChanged: take_first_stop()
    readonly property int focus_request: window.setup.hifi_guide_focus_token
    onFocus_requestChanged: take_first_stop()

    // The frame's scrim takes every pointer event beside the card; a click there does not close it.

    Rectangle {
        id: card
        objectName: "card"
        width: root.card_width
        height: root.card_height
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        radius: 16
        color: Theme.input_background
        // At rest the card stands in its place; the opening's growth starts it on the opener.
        transform: [
            Scale { id: card_scale },
            Translate { id: card_shift }
        ]

        MouseArea { anchors.fill: parent }

        FocusScope {
            id: card_keys
            objectName: "card_keys"
            anchors.fill: parent
            focus: true
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Escape) {
                    event.accepted = true
                    root.skip_guide()
                }
            }
            // Shortcuts are matched before the focused control sees the key: Tab walks the guide's
            // own ring, never the window's focus chain, and Control+Return fires neither the
            // focused button nor the window's start shortcut.
            Shortcut {
                context: Qt.WindowShortcut
                enabled: card_keys.activeFocus
                sequences: ["Tab", "Ctrl+Tab", "Alt+Tab"]
                onActivated: root.step_focus(false)
            }
            Shortcut {
                context: Qt.WindowShortcut
                enabled: card_keys.activeFocus
                sequences: ["Backtab", "Shift+Tab", "Shift+Backtab"]
                onActivated: root.step_focus(true)
                // X11's Shift+Tab matches two of these sequences at once (see ModalFrame).
                onActivatedAmbiguously: root.step_focus(true)
            }
            Shortcut {
                context: Qt.WindowShortcut
                enabled: card_keys.activeFocus
                sequences: ["Ctrl+Return", "Ctrl+Enter", "Meta+Return", "Meta+Enter"]
                onActivated: {}
            }

            ColumnLayout {
                x: 24
                y: 24
                width: card.width - 48
                height: card.height - 48
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 36
                    Layout.maximumHeight: 36
                    spacing: 0
                    Text {
                        objectName: "title_text"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        text: root.pick("设置 Hi-Fi Cable", "Set up Hi-Fi Cable")
                        textFormat: Text.PlainText
                        font.pixelSize: 24
                        font.weight: Font.DemiBold
                        color: Theme.text
                        verticalAlignment: Text.AlignVCenter
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Button {
                        id: close_button
                        objectName: "close_button"
                        Layout.fillWidth: false
                        Layout.preferredWidth: 36
                        Layout.minimumWidth: 36
                        Layout.preferredHeight: 36
                        kind: "ghost"
                        icon: "close"
                        accessible_label: root.pick("关闭 Hi-Fi Cable 引导", "Close Hi-Fi Cable guide")
                        onClicked: root.skip_guide()
                    }
                }
                ParagraphText {
                    objectName: "intro_text"
                    Layout.fillWidth: true
                    Layout.preferredHeight: preferred_height
                    text: root.pick("Hi-Fi Cable 是可选组件，用于分开会议原声和翻译语音。",
                                    "Hi-Fi Cable is optional. It separates original meeting audio from translated speech.")
                    font_size: 14
                    wrap: Text.WordWrap
                    color: Theme.text_muted
                }
                RowLayout {
                    objectName: "step_tabs"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 34
                    Layout.maximumHeight: 34
                    spacing: 8
                    Repeater {
                        // Where the sound server carries the cables, nothing is downloaded or restarted.
                        model: PlatformInfo.cable_installer === PlatformInfo.SoundServerModules
                               ? (root.english_ui ? ["1 · Add devices", "2 · Detect"] : ["1 · 添加设备", "2 · 检测"])
                               : root.english_ui ? ["1 · Download", "2 · Install and restart"] : ["1 · 官网下载", "2 · 安装并重启"]
                        delegate: Button {
                            required property int index
                            required property string modelData
                            objectName: "step_tab_" + index
                            Layout.fillWidth: true
                            Layout.preferredWidth: 0
                            Layout.minimumWidth: 64
                            Layout.preferredHeight: 30
                            Layout.alignment: Qt.AlignTop
                            kind: root.current_step === index ? "primary" : "secondary"
                            font_size: 14
                            text: modelData
                            activeFocusOnTab: false
                            onClicked: root.set_step(index)
                        }
                    }
                }
                // The latest audio set-up status or error, in red, on both steps.
                ParagraphText {
                    objectName: "audio_status_line"
                    visible: root.audio_status_text !== ""
                    Layout.fillWidth: true
                    Layout.preferredHeight: visible ? preferred_height : 0
                    text: RuntimeTextBridge.translate(root.audio_status_text, RuntimeTextBridge.revision)
                    font_size: 13
                    wrap: Text.WordWrap
                    color: Theme.danger
                }
                // What the cable detection says, on the install step only.
                ParagraphText {
                    objectName: "detection_status_line"
                    visible: root.current_step === 1 && root.detection_status_text !== ""
                    Layout.fillWidth: true
                    Layout.preferredHeight: visible ? preferred_height : 0
                    text: RuntimeTextBridge.translate(root.detection_status_text, RuntimeTextBridge.revision)
                    font_size: 13
                    wrap: Text.WordWrap
                    color: root.cable_ready ? Theme.success_text : Theme.text_muted
                }
                HifiGuideBody {
                    id: body
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: 50
                    window: root.window
                    step: root.current_step
                    english_ui: root.english_ui
                    busy: root.busy
                    detecting: root.detecting
                    audio_status_text: root.audio_status_text
                    windows_scroll_bar: root.window.shell.windows_platform
                    onStart_detection: root.start_detection()
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    color: Theme.border
                }
                RowLayout {
                    objectName: "footer"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 36
                    Layout.maximumHeight: 36
                    spacing: 12
                    Button {
                        id: skip_button
                        objectName: "skip_button"
                        // As wide as its label: a wide ghost button would skip the guide from a
                        // click on what looks like the empty footer.
                        Layout.fillWidth: false
                        Layout.preferredWidth: Math.max(80, Math.ceil(skip_measure.advanceWidth) + 32)
                        Layout.minimumWidth: 80
                        Layout.preferredHeight: 36
                        kind: "ghost"
                        font_size: 14
                        text: root.pick("暂时跳过", "Skip for now")
                        onClicked: root.skip_guide()
                        TextMetrics {
                            id: skip_measure
                            font.pixelSize: 14
                            font.weight: 500
                            text: skip_button.text
                        }
                    }
                    Item { Layout.fillWidth: true; Layout.preferredWidth: 0 }
                    Button {
                        id: back_button
                        objectName: "back_button"
                        visible: root.current_step > 0
                        Layout.fillWidth: false
                        // By the step, not by `visible`: that is also false while the popup is
                        // still opening, and the row would keep the width it saw then.
                        Layout.preferredWidth: root.current_step > 0 ? 90 : 0
                        Layout.minimumWidth: root.current_step > 0 ? 90 : 0
                        Layout.preferredHeight: 36
                        kind: "secondary"
                        font_size: 14
                        text: root.pick("上一步", "Back")
                        onClicked: root.set_step(0)
                    }
                    Button {
                        id: next_button
                        objectName: "next_button"
                        Layout.fillWidth: false
                        Layout.preferredWidth: 100
                        Layout.minimumWidth: 100
                        Layout.preferredHeight: 36
                        kind: "primary"
                        font_size: 14
                        enabled: !root.busy
                        text: root.current_step === 0 ? root.pick("下一步", "Next") : root.pick("完成", "Done")
                        onClicked: {
                            if (root.current_step === 0)
                                root.set_step(1)
                            else
                                root.finish_guide()
                        }
                    }
                }
            }
        }
    }

    // From the opener's rectangle to the card's place, in a fifth of a second.
    ParallelAnimation {
        id: growth
        objectName: "growth"
        readonly property int duration: 200
        NumberAnimation { target: card_scale; property: "xScale"; from: root.opener.width / Math.max(1, card.width); to: 1; duration: growth.duration; easing.type: Easing.OutCubic }
        NumberAnimation { target: card_scale; property: "yScale"; from: root.opener.height / Math.max(1, card.height); to: 1; duration: growth.duration; easing.type: Easing.OutCubic }
        NumberAnimation { target: card_shift; property: "x"; from: root.opener.x - card.x; to: 0; duration: growth.duration; easing.type: Easing.OutCubic }
        NumberAnimation { target: card_shift; property: "y"; from: root.opener.y - card.y; to: 0; duration: growth.duration; easing.type: Easing.OutCubic }
    }
}
