import QtQuick

// Our own drawing of the two steps, in place of pictures of the vendor's programs: a browser on
// the vendor's download section (438 x 469), and the installer window with its Install button
// (906 x 554). Drawn at that natural size and scaled into the box, aspect kept.
Item {
    id: root

    property bool install_step: false
    property bool english_ui: false

    readonly property size natural: install_step ? Qt.size(906, 554) : Qt.size(438, 469)
    readonly property real fit: Math.min(width / natural.width, height / natural.height)

    Accessible.role: Accessible.Graphic

    Rectangle {
        id: sheet
        width: root.natural.width
        height: root.natural.height
        x: (root.width - width * root.fit) / 2
        y: (root.height - height * root.fit) / 2
        transformOrigin: Item.TopLeft
        scale: root.fit
        radius: 14
        color: "#F3F5F8"
        border.color: "#D5DAE1"
        border.width: 2

        // Title bar of the window in the picture.
        Rectangle {
            x: 2
            y: 2
            width: parent.width - 4
            height: 44
            radius: 12
            color: "#E2E6EC"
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
                color: "#4A5160"
            }
        }

        // Download step: the section of the page with the ZIP link.
        Column {
            visible: !root.install_step
            x: 32
            y: 80
            width: parent.width - 64
            spacing: 18
            Text { text: "Hi-Fi Cable & ASIO Bridge"; font.pixelSize: 24; font.weight: Font.DemiBold; color: "#1D2330" }
            Repeater {
                model: 3
                delegate: Rectangle { width: 374; height: 12; radius: 6; color: "#D5DAE1" }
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
                delegate: Rectangle { width: 300; height: 12; radius: 6; color: "#E2E6EC" }
            }
        }

        // Install step: the installer with its two buttons, Install highlighted.
        Item {
            visible: root.install_step
            x: 40
            y: 80
            width: parent.width - 80
            height: parent.height - 120
            Rectangle { x: 0; y: 0; width: 220; height: 220; radius: 110; color: "#DCE6FB" }
            Text {
                x: 0; y: 80; width: 220
                horizontalAlignment: Text.AlignHCenter
                text: "Hi-Fi"
                font.pixelSize: 48
                font.weight: Font.Bold
                color: "#2F6FEB"
            }
            Column {
                x: 270
                y: 10
                spacing: 18
                Text { text: "Hi-Fi Cable & ASIO Bridge"; font.pixelSize: 32; font.weight: Font.DemiBold; color: "#1D2330" }
                Repeater {
                    model: 4
                    delegate: Rectangle { width: 480; height: 14; radius: 7; color: "#D5DAE1" }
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
                    color: "#FFFFFF"
                    border.color: "#C4CAD3"
                    border.width: 2
                    Text { anchors.centerIn: parent; text: "Remove"; font.pixelSize: 26; color: "#4A5160" }
                }
            }
        }
    }
}
