import QtQuick
import QtQuick.Controls.Basic as Basic
import Vokari.Ui

// The first-run setup: a 252 px sidebar with the brand and the step rail, the scrolling page of
// the current step, and the footer with Back, Later and the primary button. The step lives on the
// window, so a wizard made again shows where the window stands; nothing here animates.
// Its popup stands above the settings' layer and below the device pickers'. It takes the keyboard
// as it opens, so Tab walks its own controls from the first one, and leaves the window's shortcuts
// acting: their rules say what they do while it is up.
ModalPopup {
    id: root

    required property MainWindowInterface window
    readonly property MainWindowInterface w: window

    // ---- the window as the wizard reads it (defaults while the window is gone)
    readonly property int step: w ? w.setup.onboarding_step : 0
    readonly property bool windows: w ? w.shell.windows_platform : false
    // Linux runs the Windows routes on its own sound server: the texts name no system there.
    readonly property bool on_linux: w ? w.shell.linux_platform : false
    readonly property bool cable_missing: w ? w.devices.virtual_cable_missing : false
    // No sound server answered: the cable is not known to be missing, and no install is offered.
    readonly property bool cables_unchecked: w ? w.devices.cables_unchecked : false
    readonly property bool meeting_bus_selected: w ? w.devices.meeting_bus_selected : false
    // Found by a detection that answered, and not being installed again.
    readonly property bool cable_present: !cable_missing && !cables_unchecked && !installing
    readonly property bool installing: w ? w.devices.cable_installing : false
    readonly property string save_error: w ? w.setup.onboarding_save_error : ""
    readonly property string settings_file_notice: w ? w.setup.settings_file_notice : ""

    // ---- geometry
    readonly property real right_width: width - 252
    readonly property real visible_width: Math.max(width - 252, 50)
    readonly property real page_height: Math.max(height - 72, 50)
    readonly property bool page_overflows: rules.content_overflows
    // W: the page's content width, 15 px less while Windows' own scroll bar takes its place.
    readonly property real content_width: visible_width - (windows && page_overflows ? 15 : 0)
    readonly property real column_width: Math.min(content_width, 600)
    readonly property real block_width: column_width - 64
    readonly property real page_natural_height: page_column.implicitHeight
    readonly property Flickable page_scroll_area: view

    // ---- texts
    readonly property var step_names: [
        UiText.pick("欢迎", "Welcome"),
        UiText.pick("系统权限", "Permissions"),
        windows ? UiText.pick("虚拟线缆", "Virtual cables") : UiText.pick("虚拟声卡", "Virtual devices"),
        UiText.pick("会议软件设置", "Meeting app setup")
    ]
    readonly property string title_text: {
        const titles = [
            UiText.pick("欢迎使用 Vokari", "Welcome to Vokari"),
            UiText.pick("允许 Vokari 听到声音", "Let Vokari hear audio"),
            // A cable that is there has nothing left to install: the heading says it is ready,
            // in the rail's words. Linux has no Windows component: its sound server gets the
            // cable's two devices, CABLE Input and CABLE Output.
            cable_present ? (windows ? UiText.pick("虚拟线缆已就绪", "Virtual cables are ready")
                                     : UiText.pick("虚拟声卡已就绪", "Virtual audio devices are ready"))
                    : windows && !on_linux ? UiText.pick("安装 Windows 音频组件", "Install Windows audio component")
                    : UiText.pick("安装两个虚拟声卡", "Install two virtual audio devices"),
            UiText.pick("在会议软件里选好设备", "Pick devices in your meeting app")
        ]
        return step >= 0 && step < titles.length ? titles[step] : ""
    }
    readonly property string description_text: {
        if (step === 0)
            return UiText.pick("在会议里实时双向翻译：你说的话译成对方的语言送进会议，对方说的话变成你的语言字幕和译声。目前支持中文和英语，接下来完成几步设置。",
                               "Two-way live translation for meetings: what you say reaches the meeting in their language, and what they say comes back as captions and voice in yours. Chinese and English are currently supported. Complete the next few steps to get ready.")
        if (step === 1)
            return windows && on_linux ? UiText.pick("请允许 Vokari 使用麦克风，以翻译你说的话。",
                                                     "Allow Vokari to use the microphone to translate your speech.")
                 : windows ? UiText.pick("请在 Windows 隐私设置中允许桌面应用访问麦克风，以翻译你说的话。",
                                         "Allow desktop apps to access the microphone in Windows privacy settings to translate your speech.")
                           : UiText.pick("macOS 需要你授权后，Vokari 才能采集麦克风和会议里的声音。",
                                         "macOS needs your permission before Vokari can capture your microphone and meeting audio.")
        // With the Hi-Fi Cable chosen the meeting plays into it and no process is captured, as the
        // row below the microphone says.
        if (step === 2 && windows && meeting_bus_selected)
            return UiText.pick("内置 VB-CABLE 将译声送进会议麦克风；Vokari 经 Hi-Fi Cable 接收对方声音，无需手动填写设备 ID。",
                               "Bundled VB-CABLE sends translated speech to the meeting microphone; Vokari receives the call through Hi-Fi Cable. No manual device IDs.")
        if (step === 2)
            return windows ? UiText.pick("内置 VB-CABLE 将译声送进会议麦克风；内置进程采集接收对方声音，无需手动填写设备 ID。",
                                         "Bundled VB-CABLE sends translated speech to the meeting microphone; built-in process capture receives the call. No manual device IDs.")
                           : UiText.pick("会议软件通过它们和 Vokari 交换声音：一个当麦克风，把你的译声送进会议；一个当扬声器，把对方的声音交给 Vokari。",
                                         "Meeting apps exchange audio with Vokari through them: one acts as a microphone that sends your translated voice into the meeting, the other as a speaker that hands their audio to Vokari.")
        // Without the cable (set up later) the fixed sentence would name a device that is not there.
        if (windows && cable_missing && !cables_unchecked)
            return UiText.pick("CABLE Output 尚未安装：先在主界面的“虚拟声卡”一行点击“安装”，再在会议软件里把麦克风选为 CABLE Output，扬声器选为耳机。",
                               "CABLE Output is not installed yet: click \"Install\" in the main window's Virtual devices row, then use CABLE Output as the meeting microphone and your headphones as its speaker.")
        // The meeting's audio through the Hi-Fi Cable: the table below names it as the meeting's speaker.
        if (windows && meeting_bus_selected)
            return UiText.pick("会议软件的麦克风选择 CABLE Output，把你的译声发送给对方；扬声器选择 Hi-Fi Cable Input，把会议原声送进 Vokari，再由你选择的耳机播放译声。",
                               "In the meeting app, use CABLE Output as the microphone to send your translated voice. Use Hi-Fi Cable Input as its speaker to send the original meeting audio into Vokari; you hear the translation through your selected headphones.")
        return windows ? UiText.pick("会议麦克风选择 CABLE Output，扬声器选择耳机。在 Vokari 中选择会议应用，即可开始双向翻译。",
                                     "Use CABLE Output as the meeting microphone and your headphones as its speaker. Select the meeting app in Vokari to start two-way translation.")
                       : UiText.pick("打开 Zoom、腾讯会议或飞书的音频设置，把麦克风和扬声器换成 Vokari 的虚拟音频设备。",
                                     "Open audio settings in Zoom, Tencent Meeting or Feishu and switch the microphone and speaker to Vokari's virtual audio devices.")
    }
    readonly property string primary_label: step === 0 ? UiText.pick("开始设置", "Get started")
                                          : step === 3 ? UiText.pick("开始使用", "Start using Vokari")
                                          : UiText.pick("继续", "Continue")
    readonly property string back_label: UiText.pick("上一步", "Back")
    readonly property string later_label: windows ? UiText.pick("稍后配置", "Configure later") : UiText.pick("稍后再装", "Install later")
    readonly property real primary_label_width: primary_measure.implicitWidth
    readonly property real back_label_width: back_measure.implicitWidth
    readonly property real later_label_width: later_measure.implicitWidth

    // ---- the footer's primary button
    readonly property bool next_enabled: step !== 2 || (!cable_missing && !installing)
    readonly property real primary_width: primary_label_width + (step > 2 ? 34 : 60)
    readonly property real primary_x: right_width - 32 - primary_width
    readonly property bool later_shown: step === 2 && cable_missing
    readonly property real later_x: primary_x - 8 - (later_label_width + 34)

    // Advances, or finishes on the last step. A failed save of the finished state brings the
    // wizard back with the reason (at once when the handler saves inside the call, else when its
    // save ends), instead of letting it return at the next start without a word.
    function next() {
        if (w)
            w.wizard_controller.next()
    }

    // Back (−1) and Later (+1).
    function move_step(delta) {
        if (w)
            w.wizard_controller.move_step(delta)
    }

    objectName: "SetupWizard"
    stacking: 7
    // Its own background covers the window.
    scrim_shown: false
    holds_window_shortcuts: false
    // A dialog over it that closes gives the keyboard back to the control that had it.
    refocuses_last_control: true

    // Every step opens on its main control: the primary button, or the install while the cable
    // is missing and the primary button is disabled.
    readonly property Item main_control: primary_button.enabled ? primary_button
                                         : driver_install_slot.item ? (driver_install_slot.item as DriverInstallButton).main_control
                                                                    : null
    initial_focus: main_control

    // Not while a dialog above holds the keyboard: the step's control takes it as the step
    // settles (its page is loaded after the step changes, and an install makes Continue usable).
    function focus_main_control() {
        if (main_control && dialog_popup.opened && !covered && !covered_by_layer)
            main_control.forceActiveFocus(Qt.OtherFocusReason)
    }

    onStepChanged: {
        view.contentY = 0
        focus_main_control()
    }
    onMain_controlChanged: focus_main_control()

    // The window gives its keys back to its own key scope when the sign-in screen above goes
    // (the wizard leaves the window's shortcuts acting, so it is not the modal dialog the window
    // looks for): keys that land outside every popup while the wizard is up are the wizard's.
    function reclaim_keys() {
        const item = root.Window.activeFocusItem
        if (!item || !dialog_popup.opened || covered || covered_by_layer)
            return
        // The window's overlay, which holds every popup: the wizard's popup item stands in it.
        const popup_item = dialog_popup.contentItem ? dialog_popup.contentItem.parent : null
        const overlay = popup_item ? popup_item.parent : null
        for (let at = item; at; at = at.parent) {
            if (at === overlay)
                return
        }
        take_focus()
        const now = root.Window.activeFocusItem
        if (!now || now.objectName === "modal_frame")
            focus_main_control()
    }
    function reclaim_keys_later() {
        // Through a local: Qt 6.4's qmllint takes a direct Qt.callLater(...) for a property.
        const call_later = Qt.callLater
        call_later(root.reclaim_keys)
    }
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() { root.reclaim_keys_later() }
    }
    onOpened: root.reclaim_keys_later()

    WizardContext {
        id: context
        window: root.window
        block_width: root.block_width
        windows: root.windows
        on_linux: root.on_linux
        back_label: root.back_label
        back_label_width: root.back_label_width
        later_label: root.later_label
        later_label_width: root.later_label_width
        onMove_requested: (delta) => root.move_step(delta)
    }

    SetupWizardRules {
        id: rules
        page_index: root.step
        content_height: root.page_natural_height
        visible_height: root.page_height
    }

    Rectangle {
        objectName: "wizard_background"
        anchors.fill: parent
        color: Theme.window_background
    }

    // ---- sidebar
    Rectangle {
        objectName: "sidebar"
        width: 252
        height: root.height
        color: Theme.background_sunken

        Item {
            objectName: "brand_row"
            x: 10
            y: 46
            width: 232
            height: 44

            WizardLogo {
                objectName: "brand_logo"
                x: 10
                y: 4
                width: 24
                height: 24
            }
            ParagraphText {
                objectName: "brand_name"
                x: 44
                y: 4
                width: preferred_width
                height: 24
                text: "Vokari"
                font_size: 15
                font_weight: 600
                vertical_alignment: Text.AlignVCenter
            }
        }

        Column {
            objectName: "step_rail"
            y: 90
            width: 252

            Repeater {
                model: root.step_names
                StepRailItem {
                    setup: root.window.setup
                }
            }
        }
    }

    // ---- page area
    Item {
        id: page_area
        objectName: "page_area"
        x: 252
        width: root.right_width
        height: root.page_height

        Flickable {
            id: view
            objectName: "page_scroll_area"
            width: root.visible_width
            height: root.page_height
            contentWidth: root.content_width
            contentHeight: root.page_natural_height
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            // The page scrolls by wheel and bar only; dragging it does not pan.
            interactive: false
            clip: true

            Basic.ScrollBar.vertical: Basic.ScrollBar {
                objectName: "toolkit_scroll_bar"
                width: 14
                policy: root.windows ? Basic.ScrollBar.AlwaysOff : Basic.ScrollBar.AsNeeded
            }
            Basic.ScrollBar.horizontal: Basic.ScrollBar {
                policy: Basic.ScrollBar.AlwaysOff
            }

            Column {
                id: page_column
                objectName: "page_column"
                x: (root.content_width - root.column_width) / 2
                width: root.column_width
                topPadding: 88
                bottomPadding: 24

                Loader {
                    active: root.step === 0

                    visible: active
                    sourceComponent: WizardLogo {
                        x: 32
                    }
                }
                Loader {
                    active: root.step === 0
                    visible: active
                    sourceComponent: WizardPageSpacer { block_width: root.block_width; height: 30 }
                }
                ParagraphText {
                    objectName: "step_title"
                    x: 32
                    width: root.block_width
                    height: preferred_height
                    text: root.title_text
                    font_size: 32
                    font_weight: 600
                    line_height: 38.4
                    wrap: Text.WordWrap
                }
                Item {
                    objectName: "title_gap"
                    x: 32
                    width: root.block_width
                    height: 12
                }
                ParagraphText {
                    objectName: "step_description"
                    x: 32
                    width: root.block_width
                    height: preferred_height
                    text: root.description_text
                    font_size: 16
                    wrap: Text.WordWrap
                    color: Theme.text_muted
                }
                Item {
                    objectName: "description_gap"
                    x: 32
                    width: root.block_width
                    height: 28
                }
                // The settings of an earlier run were set aside: said before the user redoes them.
                Loader {
                    objectName: "settings_file_notice_slot"
                    active: root.step === 0 && root.settings_file_notice !== ""
                    visible: active
                    sourceComponent: Item {
                        objectName: "settings_file_notice"
                        width: root.column_width
                        height: settings_notice.height + 16
                        implicitHeight: height
                        NoticeCard {
                            id: settings_notice
                            objectName: "SettingsFileNotice"
                            x: 32
                            width: root.block_width
                            text: RuntimeTextBridge.translate(root.settings_file_notice, RuntimeTextBridge.revision)
                            text_color: Theme.danger
                        }
                    }
                }
                Loader {
                    active: root.step === 0
                    visible: active
                    sourceComponent: ManagedServiceNotice { block_width: root.block_width }
                }
                // The notice is a sentence of its own, not the card's caption: it stands clear of it.
                Loader {
                    active: root.step === 0
                    visible: active
                    sourceComponent: WizardPageSpacer { block_width: root.block_width; height: 16 }
                }
                Loader {
                    active: root.step === 0
                    visible: active
                    sourceComponent: SetupStepList { wizard: context }
                }
                Loader {
                    active: root.step === 1
                    visible: active
                    sourceComponent: MicPermissionStep { wizard: context }
                }
                Loader {
                    active: root.step === 1
                    visible: active
                    sourceComponent: WizardPageSpacer { block_width: root.block_width; height: 16 }
                }
                Loader {
                    active: root.step === 1
                    visible: active
                    sourceComponent: PermissionNote { block_width: root.block_width; on_linux: root.on_linux }
                }
                Loader {
                    active: root.step === 2
                    visible: active
                    sourceComponent: MeetingMicStep { wizard: context }
                }
                Loader {
                    id: driver_install_slot
                    active: root.step === 2 && root.cable_missing
                    visible: active
                    sourceComponent: DriverInstallButton { wizard: context }
                }
                // The offer's paragraph keeps the page's gap from the card above it.
                Loader {
                    active: root.step === 2 && root.windows
                    visible: active
                    sourceComponent: WizardPageSpacer { block_width: root.block_width; height: 16 }
                }
                Loader {
                    active: root.step === 2 && root.windows
                    visible: active
                    sourceComponent: HifiCableOffer { wizard: context }
                }
                Loader {
                    active: root.step === 2
                    visible: active
                    sourceComponent: WizardPageSpacer { block_width: root.block_width; height: 16 }
                }
                Loader {
                    active: root.step === 2
                    visible: active
                    sourceComponent: DriverInstallNote { wizard: context }
                }
                Loader {
                    active: root.step === 3
                    visible: active
                    sourceComponent: RouteHeading {
                        objectName: "SpeakRouteHeading"
                        block_width: root.block_width
                        text: UiText.pick("你说的话", "What you say")
                    }
                }
                Loader {
                    active: root.step === 3
                    visible: active
                    sourceComponent: WizardPageSpacer { block_width: root.block_width; height: 8 }
                }
                Loader {
                    active: root.step === 3
                    visible: active
                    sourceComponent: SpeakRouteCard { wizard: context }
                }
                Loader {
                    active: root.step === 3
                    visible: active
                    sourceComponent: WizardPageSpacer { block_width: root.block_width; height: 18 }
                }
                Loader {
                    active: root.step === 3
                    visible: active
                    sourceComponent: RouteHeading {
                        objectName: "ListenRouteHeading"
                        block_width: root.block_width
                        text: UiText.pick("对方的话", "What they say")
                    }
                }
                Loader {
                    active: root.step === 3
                    visible: active
                    sourceComponent: WizardPageSpacer { block_width: root.block_width; height: 8 }
                }
                Loader {
                    active: root.step === 3
                    visible: active
                    sourceComponent: ListenRouteCard { wizard: context }
                }
                Loader {
                    active: root.step === 3
                    visible: active
                    sourceComponent: WizardPageSpacer { block_width: root.block_width; height: 24 }
                }
                Loader {
                    active: root.step === 3
                    visible: active
                    sourceComponent: MeetingAppDeviceTable { wizard: context }
                }
            }
        }

        WheelStep {
            objectName: "page_wheel"
            view: view
        }

        // Where the shared policy hides the toolkit's bar, an overflowing page gets the program's own.
        Loader {
            objectName: "scroll_bar_slot"
            active: root.windows && root.page_overflows
            sourceComponent: ConsoleScrollBarHost {
                objectName: "SetupWizardScrollBar"
                view: root.page_scroll_area
                area_width: root.visible_width
                height: root.page_height
            }
        }
    }

    // ---- divider and footer
    Rectangle {
        objectName: "footer_divider"
        x: 252
        y: root.page_height
        width: root.right_width
        height: 1
        color: Theme.border
    }

    Item {
        id: footer
        objectName: "footer"
        x: 252
        y: root.page_height + 1
        width: root.right_width
        height: 71

        // The labels, measured at the buttons' font; never seen, but read out.
        Text {
            id: primary_measure
            objectName: "primary_label_text"
            opacity: 0
            width: 0
            text: root.primary_label
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: 500
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            id: back_measure
            objectName: "back_label_text"
            opacity: 0
            width: 0
            text: root.back_label
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: 500
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            id: later_measure
            objectName: "later_label_text"
            opacity: 0
            width: 0
            text: root.later_label
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: 500
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Loader {
            objectName: "back_slot"
            active: root.step > 0
            x: 32
            y: 16
            sourceComponent: WizardBackButton { wizard: context }
        }

        // Why the finished setup could not be stored: shown between the footer's buttons.
        Text {
            objectName: "onboarding_save_error_text"
            readonly property real start: root.step > 0 ? 32 + root.back_label_width + 34 + 8 : 32
            visible: root.save_error !== ""
            x: start
            width: Math.max(0, (root.later_shown ? root.later_x : root.primary_x) - 8 - start)
            height: 71
            text: RuntimeTextBridge.translate(root.save_error, RuntimeTextBridge.revision)
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.danger
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignRight
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }

        Loader {
            objectName: "later_slot"
            active: root.later_shown
            x: root.later_x
            y: 16
            sourceComponent: WizardLaterButton { wizard: context }
        }

        PrimaryActionButton {
            id: primary_button
            objectName: "PrimaryActionButton"
            x: root.primary_x
            y: 16
            width: root.primary_width
            label: root.primary_label
            trailing_arrow: root.step <= 2
            enabled: root.next_enabled
            onClicked: root.next()
        }
    }
}
