import QtQuick
import Vokari.Ui

// The product's mark: a dark rounded square with a light bubble behind a blue one carrying level bars.
Item {
    id: root
    Accessible.role: Accessible.Graphic
    Accessible.name: ""

    Rectangle {
        x: root.width * 0.1
        y: root.height * 0.1
        width: root.width * 0.8
        height: root.height * 0.8
        radius: root.width * 0.18
        gradient: Gradient {
            GradientStop { position: 0; color: "#262626" }
            GradientStop { position: 1; color: "#111111" }
        }
    }
    VectorPath {
        anchors.fill: parent
        view_size: Qt.size(1024, 1024)
        fill_color: "#FAFAFA"
        stroke_color: "transparent"
        path: "M250 250 L620 250 Q680 250 680 310 L680 500 Q680 560 620 560 L360 560 L270 640 L290 560 L250 560 Q190 560 190 500 L190 310 Q190 250 250 250 Z"
    }
    VectorPath {
        anchors.fill: parent
        view_size: Qt.size(1024, 1024)
        stroke_color: "#111111"
        stroke_width: 2
        path: "M260 350 L560 350 M260 440 L440 440"
    }
    VectorPath {
        anchors.fill: parent
        view_size: Qt.size(1024, 1024)
        fill_color: "#2F6FEB"
        stroke_color: "#111111"
        path: "M450 430 L770 430 Q830 430 830 490 L830 680 Q830 740 770 740 L740 740 L760 830 L660 740 L450 740 Q390 740 390 680 L390 490 Q390 430 450 430 Z"
    }
    VectorPath {
        anchors.fill: parent
        view_size: Qt.size(1024, 1024)
        stroke_color: "#FFFFFF"
        stroke_width: 2
        path: "M500 560 L500 610 M570 510 L570 660 M640 540 L640 630 M710 570 L710 600"
    }
}
