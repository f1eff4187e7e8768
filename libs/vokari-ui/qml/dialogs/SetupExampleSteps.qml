import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The setup example's scrolled content: the picture of the meeting app's audio menu on the left,
// the three numbered steps, the devices to keep in this program and a closing note on the right.
Item {
    id: root
    objectName: "SetupExampleSteps"

    // Linux keeps the Windows steps; the picture and the texts that name the platform say Linux.
    property bool linux_platform: false
    property url example_image
    // The scroll view's visible width, less the own scroll bar while it is shown.
    property real visible_width: 0

    readonly property real picture_width: Math.max(Math.min((visible_width - 40) * 0.5, 360), 0)
    readonly property real minimum_width: picture_width + 24 + 16
    implicitHeight: Math.max(picture.height, column.implicitHeight)

    // For the texts that name the platform itself.
    function platform_variant(windows_zh, windows_en, linux_zh, linux_en) {
        return linux_platform ? UiText.pick(linux_zh, linux_en) : UiText.pick(windows_zh, windows_en)
    }

    Image {
        id: picture
        objectName: "picture"
        x: 0
        y: 0
        width: root.picture_width
        height: sourceSize.height * width / Math.max(sourceSize.width, 1)
        fillMode: Image.PreserveAspectFit
        source: root.example_image
        Accessible.role: Accessible.Graphic
        Accessible.name: root.platform_variant("Windows 会议软件音频菜单：麦克风已选 CABLE Output，扬声器已选 Hi-Fi Cable Input",
                                      "Windows meeting audio menu: CABLE Output selected as microphone and Hi-Fi Cable Input as speaker",
                                      "Linux 会议软件音频菜单：麦克风已选 CABLE Output，扬声器已选 Hi-Fi Cable Input",
                                      "Linux meeting audio menu: CABLE Output selected as microphone and Hi-Fi Cable Input as speaker")
    }
    // The picture shows the meeting app's light menu; in the dark theme it is dimmed, so that it
    // does not glare on the dark card, and stays readable (dark text on a light grey).
    Rectangle {
        objectName: "picture_dim"
        x: picture.x
        y: picture.y
        width: picture.width
        height: picture.height
        visible: Theme.dark_mode
        color: "#000000"
        opacity: 0.22
    }

    ColumnLayout {
        id: column
        objectName: "steps_column"
        x: root.picture_width + 24
        y: 0
        width: Math.max(root.width - x - 16, 0)
        spacing: 12

        SetupExampleHeading {
            objectName: "step_1_title"
            text: UiText.pick("1. 打开会议软件的音频设置", "1. Open your meeting app’s audio settings")
        }
        SetupExampleParagraph {
            text: UiText.pick("在 Zoom、腾讯会议等软件中，找到麦克风和扬声器选择菜单。",
                              "In Zoom, Tencent Meeting, or another meeting app, find the microphone and speaker selection menus.")
        }
        SetupExampleHeading {
            objectName: "step_2_title"
            text: UiText.pick("2. 麦克风选择 CABLE Output", "2. Select CABLE Output as microphone")
        }
        SetupExampleParagraph {
            text: UiText.pick("让会议里的其他人听到 Vokari 翻译后的声音。",
                              "Let other meeting participants hear the speech translated by Vokari.")
        }
        SetupExampleHeading {
            objectName: "step_3_title"
            text: UiText.pick("3. 扬声器选择 Hi-Fi Cable Input", "3. Select Hi-Fi Cable Input as speaker")
        }
        SetupExampleParagraph {
            text: UiText.pick("把会议里对方的声音交给 Vokari 翻译。",
                              "Send the other participants’ meeting audio to Vokari for translation.")
        }
        Rectangle {
            objectName: "divider"
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            Layout.maximumHeight: 1
            color: Theme.border
        }
        SetupExampleHeading {
            text: UiText.pick("Vokari 里仍选择真实设备", "Keep physical devices selected in Vokari")
        }
        SetupExampleParagraph {
            text: UiText.pick("“我的麦克风”选择实际麦克风，“我的扬声器”选择耳机。不要在这两项里选择虚拟声卡，建议使用耳机避免回声。",
                              "For “My microphone”, select your physical microphone; for “My speaker”, select your headphones. Do not select virtual audio devices for these two fields. Headphones help prevent echo.")
        }
        SetupExampleParagraph {
            objectName: "note"
            font_size: 12
            text: root.platform_variant("图中为已安装 Hi-Fi Cable 的 Windows 示例。若使用系统或应用音频捕获，会议软件的扬声器应选择实际耳机。不同软件的菜单布局可能不同。",
                               "This Windows example uses Hi-Fi Cable. For system or app audio capture, select your headphones as the meeting speaker instead. Menu layouts may vary.",
                               "图中为已安装 Hi-Fi Cable 的 Linux 示例。若使用系统或应用音频捕获，会议软件的扬声器应选择实际耳机。不同软件的菜单布局可能不同。",
                               "This Linux example uses Hi-Fi Cable. For system or app audio capture, select your headphones as the meeting speaker instead. Menu layouts may vary.")
        }
    }
}
