import QtQuick
import Vokari.Ui

// Our own drawing of the two steps, in place of pictures of the vendor's programs: a browser on
// the vendor's download section (438 x 469), and the installer window with its Install button
// (906 x 554). Drawn at that natural size and scaled into the box, aspect kept. In the dark theme
// the page and window are drawn dark too, as the vendor's programs look in a dark system: a light
// sheet would glare on the dark guide.
Item {
    id: root

    property bool install_step: false
    property bool english_ui: false
    property bool dark: Theme.dark_mode

    // The picture's own colours, [light, dark]; the blue buttons stay in both.
    readonly property color sheet_colour: dark ? "#2B2F36" : "#F3F5F8"
    readonly property color sheet_border: dark ? "#454B55" : "#D5DAE1"
    readonly property color bar_colour: dark ? "#363B44" : "#E2E6EC"
    readonly property color caption_colour: dark ? "#B8BFCA" : "#4A5160"
    readonly property color heading_colour: dark ? "#E6E9EE" : "#1D2330"
    readonly property color line_colour: dark ? "#4A505A" : "#D5DAE1"
    readonly property color faint_line_colour: dark ? "#3D424B" : "#E2E6EC"
    readonly property color badge_colour: dark ? "#2A3A5C" : "#DCE6FB"
    readonly property color badge_text: dark ? "#8AB0F8" : "#2F6FEB"
    readonly property color plain_button: dark ? "#2B2F36" : "#FFFFFF"
    readonly property color plain_button_border: dark ? "#5A616C" : "#C4CAD3"

    readonly property size natural: install_step ? Qt.size(906, 554) : Qt.size(438, 469)
    readonly property real fit: Math.min(width / natural.width, height / natural.height)

    Accessible.role: Accessible.Graphic

    Rectangle {
        id: sheet
        objectName: "illustration_sheet"
        width: root.natural.width
        height: root.natural.height
        x: (root.width - width * root.fit) / 2
        y: (root.height - height * root.fit) / 2
        transformOrigin: Item.TopLeft
        scale: root.fit
        radius: 14
        color: root.sheet_colour
        border.color: root.sheet_border
        border.width: 2

        // Title bar of the window in the picture.
        Rectangle {
            x: 2
            y: 2
            width: parent.width - 4
            height: 44
            radius: 12
            color: root.bar_colour
            Row {
                x: 18
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Repeater {
                    model: ["#F26D5B", "#F4BF4F", "#59C153"]
                    delegate: Rectangle {
                        required property string modelData
                        width: 14
                        height: 14
                        radius: 7
                        color: modelData
                    }
                }
            }
            Text {
                anchors.centerIn: parent
                text: root.install_step ? "HiFiCableAsioBridgeSetup" : "vb-audio.com"
                font.pixelSize: 18
                color: root.caption_colour
            }
        }

        // Download step: the section of the page with the ZIP link.
        Column {
            visible: !root.install_step
            x: 32
            y: 80
            width: parent.width - 64
            spacing: 18
            Text { text: "Hi-Fi Cable & ASIO Bridge"; font.pixelSize: 24; font.weight: Font.DemiBold; color: root.heading_colour }
            Repeater {
                model: 3
                delegate: Rectangle { width: 374; height: 12; radius: 6; color: root.line_colour }
            }
            Rectangle {
                width: 340
                height: 64
                radius: 10
                color: "#2F6FEB"
                Text {
                    anchors.centerIn: parent
                    text: root.english_ui ? "Download ZIP (Windows)" : "下载 ZIP（Windows）"
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                    color: "#FFFFFF"
                }
            }
            Repeater {
                model: 4
                delegate: Rectangle { width: 300; height: 12; radius: 6; color: root.faint_line_colour }
            }
        }

        // Install step: the installer with its two buttons, Install highlighted.
        Item {
            visible: root.install_step
            x: 40
            y: 80
            width: parent.width - 80
            height: parent.height - 120
            Rectangle { x: 0; y: 0; width: 220; height: 220; radius: 110; color: root.badge_colour }
            Text {
                x: 0; y: 80; width: 220
                horizontalAlignment: Text.AlignHCenter
                text: "Hi-Fi"
                font.pixelSize: 48
                font.weight: Font.Bold
                color: root.badge_text
            }
            Column {
                x: 270
                y: 10
                spacing: 18
                Text { text: "Hi-Fi Cable & ASIO Bridge"; font.pixelSize: 32; font.weight: Font.DemiBold; color: root.heading_colour }
                Repeater {
                    model: 4
                    delegate: Rectangle { width: 480; height: 14; radius: 7; color: root.line_colour }
                }
            }
            Row {
                x: 270
                y: parent.height - 90
                spacing: 24
                Rectangle {
                    width: 220; height: 70; radius: 10
                    color: "#2F6FEB"
                    border.color: "#17A34A"
                    border.width: 4
                    Text { anchors.centerIn: parent; text: "Install"; font.pixelSize: 26; font.weight: Font.DemiBold; color: "#FFFFFF" }
                }
                Rectangle {
                    width: 220; height: 70; radius: 10
                    color: root.plain_button
                    border.color: root.plain_button_border
                    border.width: 2
                    Text { anchors.centerIn: parent; text: "Remove"; font.pixelSize: 26; color: root.caption_colour }
                }
            }
        }
    }
}
