import QtQuick
import QtQuick.Shapes

// The product's mark, drawn from its shapes on a 1024-unit canvas: a dark tile, a light transcript
// bubble and a blue voice bubble in front with four sound bars. The same in both themes.
Item {
    id: root

    width: 36
    height: 36
    // The software renderer draws no multisampled layers; it antialiases shapes itself.
    layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
    layer.samples: 4
    Accessible.role: Accessible.Graphic
    Accessible.name: ""

    Item {
        width: 1024
        height: 1024
        scale: root.width / 1024
        transformOrigin: Item.TopLeft

        Rectangle {
            x: 100
            y: 100
            width: 824
            height: 824
            radius: 185
            gradient: Gradient {
                GradientStop { position: 0; color: "#262626" }
                GradientStop { position: 1; color: "#111111" }
            }
        }
        Shape {
            anchors.fill: parent
            ShapePath {
                fillColor: "#FAFAFA"
                strokeColor: "transparent"
                PathSvg { path: "M300 280H600A90 90 0 0 1 690 370V520A90 90 0 0 1 600 610H400L292 694L312 610H300A90 90 0 0 1 210 520V370A90 90 0 0 1 300 280Z" }
            }
        }
        Rectangle { x: 286; y: 366; width: 300; height: 42; radius: 21; color: "#111111" }
        Rectangle { x: 286; y: 444; width: 84; height: 42; radius: 21; color: "#111111" }
        // The outline is painted before the fill, so only its outer half shows.
        Shape {
            anchors.fill: parent
            ShapePath {
                fillColor: "transparent"
                strokeColor: "#1B1B1B"
                strokeWidth: 30
                joinStyle: ShapePath.RoundJoin
                PathSvg { path: "M490 470H724A90 90 0 0 1 814 560V670A90 90 0 0 1 724 760H712L738 846L626 760H490A90 90 0 0 1 400 670V560A90 90 0 0 1 490 470Z" }
            }
            ShapePath {
                fillColor: "#2F6FEB"
                strokeColor: "transparent"
                PathSvg { path: "M490 470H724A90 90 0 0 1 814 560V670A90 90 0 0 1 724 760H712L738 846L626 760H490A90 90 0 0 1 400 670V560A90 90 0 0 1 490 470Z" }
            }
        }
        Rectangle { x: 500; y: 580; width: 36; height: 70; radius: 18; color: "#FFFFFF" }
        Rectangle { x: 566; y: 540; width: 36; height: 150; radius: 18; color: "#FFFFFF" }
        Rectangle { x: 632; y: 560; width: 36; height: 110; radius: 18; color: "#FFFFFF" }
        Rectangle { x: 698; y: 585; width: 36; height: 60; radius: 18; color: "#FFFFFF" }
    }
}
