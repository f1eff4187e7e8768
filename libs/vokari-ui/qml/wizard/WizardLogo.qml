import QtQuick
import QtQuick.Shapes
import Vokari.Ui

// The product mark: a dark rounded square carrying a white speech bubble with two bars, and a blue
// bubble with four level bars overlapping it at the lower right. Drawn in a 1024 px square scaled
// to the item's width; the same in both themes.
Item {
    id: root

    objectName: "WizardLogo"
    implicitWidth: 72
    implicitHeight: 72
    width: 72
    height: 72
    Accessible.role: Accessible.Graphic
    Accessible.name: ""

    // A rounded rectangle as path data, with an optional tail cut into its bottom edge.
    function rounded(x, y, w, h, r, tail) {
        let d = "M " + (x + r) + " " + y + " H " + (x + w - r) + " A " + r + " " + r + " 0 0 1 " + (x + w) + " " + (y + r)
            + " V " + (y + h - r) + " A " + r + " " + r + " 0 0 1 " + (x + w - r) + " " + (y + h)
        if (tail)
            d += " H " + tail[0] + " L " + tail[1] + " " + tail[2] + " L " + tail[3] + " " + (y + h)
        return d + " H " + (x + r) + " A " + r + " " + r + " 0 0 1 " + x + " " + (y + h - r)
            + " V " + (y + r) + " A " + r + " " + r + " 0 0 1 " + (x + r) + " " + y + " Z"
    }

    Shape {
        width: 1024
        height: 1024
        scale: root.width / 1024
        transformOrigin: Item.TopLeft
        layer.enabled: true
        layer.samples: 4
        layer.smooth: true

        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0; x2: 0; y2: 1024
                GradientStop { position: 0; color: "#262626" }
                GradientStop { position: 1; color: "#111111" }
            }
            PathSvg { path: root.rounded(0, 0, 1024, 1024, 228, null) }
        }
        // The white bubble, its tail at the lower left.
        ShapePath {
            strokeWidth: -1
            fillColor: "#FAFAFA"
            PathSvg { path: root.rounded(150, 196, 560, 400, 112, [360, 240, 700, 272]) }
        }
        ShapePath {
            strokeWidth: -1
            fillColor: "#1B1B1B"
            PathSvg { path: root.rounded(262, 320, 300, 52, 26, null) + " " + root.rounded(262, 416, 200, 52, 26, null) }
        }
        // The blue bubble, outlined so it stands off the white one, its tail at the lower right.
        ShapePath {
            strokeWidth: 26
            strokeColor: "#1B1B1B"
            fillColor: "#2F6FEB"
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: root.rounded(420, 470, 460, 350, 104, [770, 860, 910, 680]) }
        }
        ShapePath {
            strokeWidth: -1
            fillColor: "#FFFFFF"
            PathSvg {
                path: root.rounded(524, 605, 40, 80, 20, null) + " " + root.rounded(600, 565, 40, 160, 20, null) + " "
                    + root.rounded(676, 585, 40, 120, 20, null) + " " + root.rounded(752, 615, 40, 60, 20, null)
            }
        }
    }
}
