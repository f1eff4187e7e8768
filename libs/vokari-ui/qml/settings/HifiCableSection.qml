import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// VB-Audio's Hi-Fi Cable: its state card, the detail sentence, the guide and re-detect buttons,
// the refresh report while there is one, and the cable test once the cable is ready.
ColumnLayout {
    id: root

    required property MainWindowInterface window

    readonly property bool english: window ? window.shell.english_ui : false
    readonly property bool detecting: window ? window.devices.audio_refreshing : false
    readonly property bool can_detect: window !== null && !window.devices.audio_refreshing && !window.session.start_pending
    // The automatic set-up prepares an installed cable's format; it waits for any translation, venue
    // run, start or detection, and holds the start while it runs.
    readonly property bool cable_installed: window ? !window.setup.hifi_cable_absent : false
    readonly property bool can_configure: can_detect && !window.session.session_active && !window.venue.venue_live

    // The guide's detection: a device refresh that includes the cables and reports its outcome
    // in the refresh line; one at a time, never during a start.
    function start_cable_detection() {
        if (can_detect)
            window.wizard_controller.start_cable_detection()
    }

    objectName: "HifiCableSection"
    spacing: 10

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: 6
    }

    VirtualDeviceCard {
        objectName: "HifiCableCard"
        Layout.fillWidth: true
        Layout.preferredHeight: height
        title: "Hi-Fi Cable"
        description: root.english ? "Separates meeting audio from translated speech" : "分开会议原声与翻译语音"
        ready: root.window ? root.window.setup.hifi_cable_ready : false
        status_text: root.window ? root.window.setup.hifi_cable_status_text : ""
    }

    ParagraphText {
        id: detail
        objectName: "hifi_detail"
        Layout.fillWidth: true
        Layout.preferredHeight: preferred_height
        text: root.window ? RuntimeTextBridge.translate(root.window.setup.hifi_cable_detail_text, RuntimeTextBridge.revision) : ""
        font_size: 12
        color: Theme.text_muted
        wrap: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.preferredHeight: 30
        spacing: 8

        Button {
            id: guide_button
            objectName: "HifiGuideButton"
            Layout.fillWidth: true
            Layout.minimumWidth: 64
            Layout.preferredWidth: 0
            Layout.preferredHeight: 30
            kind: "secondary"
            text: root.window && root.window.setup.hifi_cable_absent ? (root.english ? "Install Hi-Fi Cable" : "安装 Hi-Fi Cable")
                                                                : (root.english ? "Setup guide" : "查看配置引导")
            onClicked: if (root.window) root.window.wizard_controller.open_hifi_guide(WindowEnums.AudioSettingsEntry)

            HighlightTargetPublisher {
                item: guide_button
                window: root.window
                entry: WindowEnums.AudioSettingsEntry
            }
        }
        Button {
            objectName: "CableDetectButton"
            Layout.fillWidth: true
            Layout.minimumWidth: 64
            Layout.preferredWidth: 0
            Layout.preferredHeight: 30
            kind: "secondary"
            text: root.detecting ? (root.english ? "Detecting…" : "检测中…") : (root.english ? "Detect again" : "重新检测")
            enabled: root.can_detect
            onClicked: root.start_cable_detection()
        }
        Button {
            objectName: "HifiAutoConfigureButton"
            visible: root.cable_installed
            Layout.fillWidth: true
            Layout.minimumWidth: 64
            Layout.preferredWidth: 0
            Layout.preferredHeight: 30
            kind: "secondary"
            text: root.english ? "Auto configure" : "自动配置"
            enabled: root.can_configure
            onClicked: if (root.can_configure) root.window.wizard_controller.run_hifi_setup()
        }
    }

    // Holds nothing of its own, so it is only hidden while there is no report.
    ParagraphText {
        objectName: "HifiRefreshStatusLine"
        visible: text !== ""
        Layout.fillWidth: true
        Layout.preferredHeight: preferred_height
        text: root.window ? RuntimeTextBridge.translate(root.window.devices.audio_refresh_text, RuntimeTextBridge.revision) : ""
        font_size: 12
        color: Theme.text_muted
        wrap: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // The automatic set-up's failure, beneath the button that started it; a set-up that worked
    // shows in the cable's card and detail above.
    ParagraphText {
        objectName: "HifiSetupStatusLine"
        visible: text !== ""
        Layout.fillWidth: true
        Layout.preferredHeight: preferred_height
        text: root.window ? RuntimeTextBridge.translate(root.window.devices.audio_status_text, RuntimeTextBridge.revision) : ""
        font_size: 12
        color: Theme.warning_text
        wrap: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Loader {
        objectName: "hifi_test_slot"
        active: root.window !== null && root.window.setup.hifi_cable_ready
        visible: active
        Layout.fillWidth: true
        Layout.preferredHeight: 30
        sourceComponent: HifiCableTestBlock {
            width: root.width
            height: 30
            window: root.window
        }
    }
}
