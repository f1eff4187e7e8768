import QtQuick
import Vokari.Ui

// The product's mark: the same in both themes. One drawing, anti-aliased as a whole: rounded
// rectangles a few pixels wide keep their shape only so on a scene graph without vertex
// anti-aliasing, and it needs no multisampled layer, whose buffers and shader variants a software
// GL driver builds at the first frame.
ProductMarkDrawing {
    width: 36
    height: 36
    Accessible.role: Accessible.Graphic
    Accessible.name: ""
}
