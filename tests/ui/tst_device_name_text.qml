import QtQuick
import QtTest
import Vokari.Ui

// A device line is drawn in one monospaced face: a line holding Chinese takes a monospaced face
// that writes Chinese as well as Latin, so its Han and its Latin no longer come from two families.
Item {
    id: scene
    width: 400
    height: 100

    Component {
        id: line_component
        DeviceNameText { width: 300; height: 52 }
    }

    TestCase {
        name: "DeviceNameText"
        when: windowShown

        function test_one_face_per_line_data() {
            return [
                { tag: "latin", text: "Headset A", han: false },
                { tag: "default with device", text: "系统默认 · Headset A", han: true },
                { tag: "default", text: "系统默认", han: true },
                { tag: "empty", text: "", han: false },
            ]
        }
        function test_one_face_per_line(data) {
            const line = createTemporaryObject(line_component, scene, { text: data.text })
            compare(DeviceFont.holds_han(line.text), data.han)
            if (!data.han) {
                compare(line.font.family, "monospace")
                return
            }
            const installed = Qt.fontFamilies()
            if (installed.indexOf("Noto Sans Mono CJK SC") < 0)
                skip("no monospaced Chinese face installed")
            compare(line.font.family, "Noto Sans Mono CJK SC")
            compare(line.textFormat, Text.PlainText)
        }
    }
}
