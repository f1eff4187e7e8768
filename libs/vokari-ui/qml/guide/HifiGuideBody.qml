import QtQuick
import QtQuick.Controls.Basic
import Vokari.Ui

// The guide's scrolled body: the step's illustration and caption on the left; its heading,
// instructions, the Hi-Fi route note (install step), the step's action and the Windows sound
// settings on the right; the donationware notice below. It never scrolls sideways.
Item {
    id: root
    objectName: "HifiGuideBody"

    required property MainWindowInterface window
    property int step: 0
    property bool english_ui: false
    property bool busy: false
    property bool detecting: false
    property string audio_status_text: ""
    property bool windows_scroll_bar: false
    readonly property Flickable body_view: view

    // The install step's detection; the window starts it.
    signal start_detection()
    readonly property Item action_button: step_action_button
    readonly property Item sound_button: sound_settings_button

    readonly property bool overflows: view.contentHeight > view.height
    readonly property real content_width: Math.max(width - (windows_scroll_bar && overflows ? 15 : 0), 50)
    // The sound server's steps have no picture: the step takes the whole width.
    readonly property real left_column_width: sound_server ? 0 : Math.min(0.44 * content_width, 340)

    function pick(zh, en) { return root.english_ui ? en : zh }

    // Where the cables are devices of the sound server, the Hi-Fi Cable is added with pactl, not
    // with VB-Audio's Windows installer.
    readonly property bool sound_server: PlatformInfo.cable_installer === PlatformInfo.SoundServerModules
    // Typed into a shell as shown: the quoted property list reaches the module as one argument.
    readonly property string server_commands:
        "pactl load-module module-null-sink sink_name=hifi_cable_input rate=48000 channels=2 "
        + "\"sink_properties=\\\"device.description='Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)' "
        + "device.form_factor=speaker vokari.hardware_id=VBAudioHFVAIO\\\"\"\n"
        + "pactl load-module module-remap-source source_name=hifi_cable_output master=hifi_cable_input.monitor "
        + "\"source_properties=\\\"device.description='Hi-Fi Cable Output (VB-Audio Hi-Fi Cable)' "
        + "device.form_factor=microphone vokari.hardware_id=VBAudioHFVAIO\\\"\""

    Flickable {
        id: view
        objectName: "body_view"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: root.content_width
        contentHeight: Math.max(height, content.height)
        WheelStep { view: view }
        ScrollBar.vertical: ScrollBar {
            policy: !root.windows_scroll_bar && view.contentHeight > view.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        // Plain columns and a row: the paragraphs' heights follow the widths they are given, which
        // a layout would feed back into its own widths (a polish loop).
        Column {
            id: content
            width: root.content_width
            spacing: 16

            Row {
                width: content.width
                spacing: root.sound_server ? 0 : 24
                Column {
                    visible: !root.sound_server
                    width: root.left_column_width
                    spacing: 8
                    // VB-Audio's Windows pages and installer: nothing of them applies to the sound server.
                    HifiGuideIllustration {
                        objectName: "illustration"
                        visible: !root.sound_server
                        width: root.left_column_width
                        height: !visible ? 0 : root.step === 0 ? 330 : 230
                        install_step: root.step !== 0
                        english_ui: root.english_ui
                        Accessible.name: root.pick("Hi-Fi Cable 官方安装示意图", "Official Hi-Fi Cable installation illustration")
                    }
                    ParagraphText {
                        objectName: "illustration_caption"
                        width: root.left_column_width
                        height: preferred_height
                        text: root.step === 0 ? root.pick("VB-Audio 官方下载页面", "VB-Audio official download page")
                              : root.pick("Remove 表示已经安装，请关闭安装程序，直接复用已有驱动。",
                                          "Remove means the driver is already installed. Close the installer and reuse it.")
                        font_size: 12
                        wrap: Text.WordWrap
                        color: Theme.text_muted
                    }
                }
                Column {
                    id: step_column
                    width: Math.max(content.width - root.left_column_width - (root.sound_server ? 0 : 24), 0)
                    spacing: 12
                    Text {
                        objectName: "step_heading"
                        width: step_column.width
                        text: root.sound_server
                              ? (root.step === 0 ? root.pick("在声音服务中添加 Hi-Fi Cable", "Add Hi-Fi Cable to the sound server")
                                                 : root.pick("添加后重新检测", "Add the devices, then detect them"))
                              : root.step === 0 ? root.pick("从 VB-Audio 官网下载", "Download from VB-Audio")
                              : root.pick("安装完成后重启 Windows", "Install, then restart Windows")
                        textFormat: Text.PlainText
                        font.pixelSize: 20
                        font.weight: Font.DemiBold
                        color: Theme.text
                        wrapMode: Text.WordWrap
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    ParagraphText {
                        objectName: "step_body"
                        width: step_column.width
                        height: preferred_height
                        text: root.sound_server
                              ? (root.step === 0
                                 ? root.pick("这里的 Hi-Fi Cable 是声音服务中的一对虚拟设备：播放端 Hi-Fi Cable Input 当扬声器，录音端 Hi-Fi Cable Output 当麦克风。在终端运行以下两条命令即可添加（PulseAudio 或 PipeWire 的 pulse 服务均可）：",
                                             "Here Hi-Fi Cable is a pair of virtual devices on the sound server: the playback side Hi-Fi Cable Input acts as a speaker, the recording side Hi-Fi Cable Output as a microphone. Add them by running these two commands in a terminal (PulseAudio, or PipeWire's pulse server):")
                                 : root.pick("1. 复制上一步的两条命令。\n2. 在终端中运行。\n3. 回到 Vokari，点击“重新检测已安装设备”。\n这两台设备会保留到声音服务重启为止；无需重启电脑。",
                                             "1. Copy the two commands of the previous step.\n2. Run them in a terminal.\n3. Back in Vokari, click Detect installed devices.\nThe devices last until the sound server restarts; no computer restart is needed."))
                              : root.step === 0
                              ? root.pick("从官网 Hi-Fi Cable & ASIO Bridge 区域下载 Windows ZIP 并解压。Vokari 不会捆绑或自动安装这个可选驱动。",
                                          "Download and extract the Windows ZIP from the Hi-Fi Cable & ASIO Bridge section. Vokari does not bundle or install this optional driver.")
                              : root.pick("1. 打开解压后的文件夹。\n2. 以管理员身份运行 HiFiCableAsioBridgeSetup.exe。\n3. 首次安装选择 Install；如果显示 Remove，请关闭并复用已有驱动。\n4. 保存工作并重启 Windows，然后重新打开 Vokari。",
                                          "1. Open the extracted folder.\n2. Run HiFiCableAsioBridgeSetup.exe as administrator.\n3. Choose Install. If you see Remove, close it and reuse the installed driver.\n4. Save your work, restart Windows, then reopen Vokari.")
                        font_size: 14
                        wrap: Text.WordWrap
                        color: Theme.text_muted
                    }
                    // The commands in a monospaced block, each whole: typed as shown, or copied
                    // with the button below; a line too long for the block breaks between arguments.
                    Rectangle {
                        objectName: "commands_block"
                        visible: root.sound_server && root.step === 0
                        width: step_column.width
                        height: commands_text.implicitHeight + 24
                        radius: 8
                        color: Theme.background_sunken
                        border.width: 1
                        border.color: Theme.border
                        TextEdit {
                            id: commands_text
                            objectName: "commands_text"
                            x: 12
                            y: 12
                            width: parent.width - 24
                            text: root.server_commands.replace("\n", "\n\n")
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            font.family: "monospace"
                            font.pixelSize: 12
                            color: Theme.text
                            selectionColor: Theme.accent
                            selectedTextColor: Theme.on_accent
                            wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                    ParagraphText {
                        objectName: "route_note"
                        visible: root.step === 1
                        width: step_column.width
                        height: preferred_height
                        text: root.sound_server
                              ? root.pick("使用 Hi-Fi 线路时，Vokari 会在每次开始翻译前检查并准备音频格式；点击“重新检测已安装设备”后无需其他设置。你的设备选择和系统默认设备会保持不变。",
                                          "When you use the Hi-Fi route, Vokari checks and prepares its audio format before translation starts. After Detect installed devices, nothing else needs setting up. Your selected devices and the system's default devices are preserved.")
                              : root.pick("使用 Hi-Fi 线路时，Vokari 会在每次开始翻译前检查并准备音频格式，无需单独点击“自动配置”。你的设备选择和 Windows 默认设备会保持不变。",
                                          "When you use the Hi-Fi route, Vokari checks and prepares its audio format before translation starts. No separate Auto configure step is needed. Your selected devices and Windows defaults are preserved.")
                        font_size: 14
                        wrap: Text.WordWrap
                        color: Theme.text
                    }
                    Button {
                        id: step_action_button
                        objectName: "step_action_button"
                        width: Math.max(step_column.width, 80)
                        height: 36
                        kind: "secondary"
                        font_size: 14
                        enabled: root.step === 0 || !root.busy
                        text: root.step === 0 ? (root.sound_server ? root.pick("复制命令", "Copy commands")
                                                                   : root.pick("打开官方下载页面", "Open official download page"))
                              : root.detecting ? root.pick("检测中…", "Detecting…")
                              : root.pick("重新检测已安装设备", "Detect installed devices")
                        onClicked: {
                            if (root.step === 0 && root.sound_server)
                                root.window.settings_controller.copy_text(root.server_commands)
                            else if (root.step === 0)
                                root.window.wizard_controller.open_asio_bridge_download()
                            else
                                root.start_detection()
                        }
                    }
                    Button {
                        id: sound_settings_button
                        objectName: "sound_settings_button"
                        visible: root.step === 1 && root.audio_status_text !== ""
                        width: Math.max(step_column.width, 80)
                        height: 36
                        kind: "secondary"
                        font_size: 14
                        enabled: !root.busy
                        text: PlatformInfo.sound_settings === PlatformInfo.Pavucontrol
                              ? root.pick("打开声音设置（pavucontrol）", "Sound settings (pavucontrol)")
                              : root.pick("打开 Windows 声音设置", "Windows Sound settings")
                        onClicked: root.window.wizard_controller.open_sound_control_panel()
                    }
                }
            }
            ParagraphText {
                objectName: "donationware_notice"
                width: content.width
                height: preferred_height
                text: root.sound_server
                      ? root.pick("这里的 Hi-Fi Cable 是声音服务自带的模块，不需要 VB-Audio 的驱动或许可。",
                                  "The Hi-Fi Cable here is made of the sound server's own modules; no VB-Audio driver or licence is needed.")
                      : root.pick("Hi-Fi Cable 为 VB-Audio Donationware；专业及企业使用请遵守官方许可要求。",
                                  "Hi-Fi Cable is VB-Audio donationware. Follow the official licensing terms for professional and enterprise use.")
                font_size: 12
                wrap: Text.WordWrap
                color: Theme.text_muted
            }
        }
    }

    // Shown while the content is taller than the view; it follows the view's offset.
    PageScrollBar {
        objectName: "page_scroll_bar"
        visible: root.windows_scroll_bar && root.overflows
        x: root.width - 15
        width: 15
        height: root.body_view.height
        page_height: root.body_view.height
        scroll_range: Math.max(root.body_view.contentHeight - root.body_view.height, 0)
        viewport_y: -root.body_view.contentY
        onScrolled: root.body_view.contentY = -viewport_y
    }
}
