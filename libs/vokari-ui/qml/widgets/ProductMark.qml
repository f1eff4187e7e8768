import QtQuick
import Vokari.Ui

// The product's mark, drawn from its shapes on a 1024-unit canvas: a dark tile, a light transcript
// bubble and a blue voice bubble in front with four sound bars. The same in both themes.
// The bubbles are painted with anti-aliasing and the rounded rectangles smooth their own edges:
// no multisampled layer, whose buffers and shader variants a software GL driver builds at the
// first frame.
Item {
    id: root

    // Item pixels per canvas unit.
    readonly property real unit: width / 1024
    readonly property string voice_bubble: "M490 470H724A90 90 0 0 1 814 560V670A90 90 0 0 1 724 760H712L738 846L626 760H490A90 90 0 0 1 400 670V560A90 90 0 0 1 490 470Z"

    width: 36
    height: 36
    Accessible.role: Accessible.Graphic
    Accessible.name: ""

    Rectangle {
        x: 100 * root.unit
        y: 100 * root.unit
        width: 824 * root.unit
        height: 824 * root.unit
        radius: 185 * root.unit
        gradient: Gradient {
            GradientStop { position: 0; color: "#262626" }
            GradientStop { position: 1; color: "#111111" }
        }
    }
    VectorPath {
        width: root.width
        height: root.height
        view_size: Qt.size(1024, 1024)
        fill_color: "#FAFAFA"
        stroke_color: "transparent"
        path: "M300 280H600A90 90 0 0 1 690 370V520A90 90 0 0 1 600 610H400L292 694L312 610H300A90 90 0 0 1 210 520V370A90 90 0 0 1 300 280Z"
    }
    Rectangle {
        x: 286 * root.unit
        y: 366 * root.unit
        width: 300 * root.unit
        height: 42 * root.unit
        radius: Math.min(width, height) / 2
        color: "#111111"
    }
    Rectangle {
        x: 286 * root.unit
        y: 444 * root.unit
        width: 84 * root.unit
        height: 42 * root.unit
        radius: Math.min(width, height) / 2
        color: "#111111"
    }
    // The outline goes under the fill, so only its outer half shows.
    VectorPath {
        width: root.width
        height: root.height
        view_size: Qt.size(1024, 1024)
        stroke_color: "#1B1B1B"
        fill_color: "transparent"
        stroke_width: 30 * root.unit
        path: root.voice_bubble
    }
    VectorPath {
        width: root.width
        height: root.height
        view_size: Qt.size(1024, 1024)
        fill_color: "#2F6FEB"
        stroke_color: "transparent"
        path: root.voice_bubble
    }
    Rectangle {
        x: 500 * root.unit
        y: 580 * root.unit
        width: 36 * root.unit
        height: 70 * root.unit
        radius: Math.min(width, height) / 2
        color: "#FFFFFF"
    }
    Rectangle {
        x: 566 * root.unit
        y: 540 * root.unit
        width: 36 * root.unit
        height: 150 * root.unit
        radius: Math.min(width, height) / 2
        color: "#FFFFFF"
    }
    Rectangle {
        x: 632 * root.unit
        y: 560 * root.unit
        width: 36 * root.unit
        height: 110 * root.unit
        radius: Math.min(width, height) / 2
        color: "#FFFFFF"
    }
    Rectangle {
        x: 698 * root.unit
        y: 585 * root.unit
        width: 36 * root.unit
        height: 60 * root.unit
        radius: Math.min(width, height) / 2
        color: "#FFFFFF"
    }
}
