import QtQuick
import QtTest
import Vokari.Ui
import "Pixels.js" as Px

Item {
    id: scene
    width: 500
    height: 400

    Rectangle {
        id: stage
        anchors.fill: parent
        color: Theme.window_background
    }

    Component {
        id: paragraph
        ParagraphText {
            x: 10
            y: 10
            width: 200
            font_size: 12
        }
    }

    // "Mg" as a plain Text draws it in the paragraph's font at its natural spacing.
    Component {
        id: plain_mg
        Text {
            property int size: 12
            text: "Mg"
            textFormat: Text.PlainText
            font.family: Qt.application.font.family
            font.pixelSize: size
        }
    }

    Component {
        id: section
        SettingsSection {
            x: 10
            y: 10
            width: 300
        }
    }

    TestCase {
        name: "Paragraph"
        when: windowShown

        function make(component, props) {
            const item = createTemporaryObject(component, stage, props || {})
            verify(item)
            return item
        }

        function cleanup() {
            Theme.dark_mode = false
        }

        function test_empty_text_reports_one_natural_line() {
            const p = make(paragraph, { text: "" })
            verify(p.natural_line_height > 0)
            // One line of "Mg" in the paragraph's font, at every size the window uses.
            for (const size of [10, 12, 14, 16]) {
                const sized = make(paragraph, { text: "", font_size: size })
                fuzzyCompare(sized.natural_line_height, make(plain_mg, { size: size }).implicitHeight, 0.01, "size " + size)
            }
            compare(p.preferred_height, p.natural_line_height)
            const mg = make(paragraph, { text: "Mg" })
            fuzzyCompare(p.preferred_width, findChild(mg, "paragraph").implicitWidth, 0.01)
        }

        function test_short_text_reports_the_width_of_mg() {
            const p = make(paragraph, { text: "i" })
            const mg = make(paragraph, { text: "Mg" })
            fuzzyCompare(p.preferred_width, findChild(mg, "paragraph").implicitWidth, 0.01)
        }

        function test_line_height_data() {
            return [
                { tag: "12 px", size: 12, line: 18 },
                { tag: "13 px", size: 13, line: 19.5 },
                { tag: "14 px", size: 14, line: 21 },
            ]
        }

        function test_line_height(row) {
            const p = make(paragraph, { font_size: row.size, wrap: Text.WordWrap, text: "one\ntwo\nthree" })
            compare(p.line_height, row.line)
            const text = findChild(p, "paragraph")
            compare(text.lineCount, 3)
            fuzzyCompare(p.preferred_height, 3 * row.line, 0.01)
            fuzzyCompare(text.contentHeight, 3 * row.line, 0.01)
        }

        function test_wrapped_height_follows_width() {
            const p = make(paragraph, { wrap: Text.WordWrap, text: "a few words that will wrap onto several lines of text" })
            const wide = p.preferred_height
            p.width = 80
            const lines = findChild(p, "paragraph").lineCount
            verify(lines > 1)
            fuzzyCompare(p.preferred_height, lines * 18, 0.01)
            verify(p.preferred_height > wide)
        }

        function test_caret_geometry() {
            const p = make(paragraph, { text: "正在翻译", height: 30 })
            verify(!findChild(p, "caret").item)
            p.show_caret = true
            const caret = findChild(p, "caret")
            verify(caret.item)
            fuzzyCompare(caret.x, p.preferred_width + 3, 0.01)
            compare([caret.y, caret.width, caret.height], [(30 - 12) / 2 + 2, 2, 12])
            p.font_size = 16
            compare([caret.y, caret.height], [(30 - 16) / 2 + 2, 16])
            compare(p.line_height, 24)
            p.show_caret = false
            verify(!caret.item)
        }

        function test_caret_follows_one_line_width_when_wrapping() {
            const p = make(paragraph, { width: 60, wrap: Text.WordWrap, show_caret: true,
                                        text: "a long text that wraps within sixty pixels" })
            const caret = findChild(p, "caret")
            verify(caret.x > p.width)
        }

        function test_caret_on_empty_text_stands_after_mg() {
            const p = make(paragraph, { text: "", show_caret: true })
            fuzzyCompare(findChild(p, "caret").x, p.preferred_width + 3, 0.01)
            verify(p.preferred_width > 0)
        }

        function test_caret_blinks_and_recolours() {
            const p = make(paragraph, { text: "x", show_caret: true })
            const caret = findChild(p, "caret").item
            compare(caret.color, Qt.color("#6B6B6B"))
            Theme.dark_mode = true
            compare(caret.color, Qt.color("#A1A1A1"))
            tryVerify(() => caret.opacity === 1, 1500)
            tryVerify(() => caret.opacity === 0, 1500)
            tryVerify(() => caret.opacity === 1, 1500)
        }

        // A caret made later blinks with the one already there.
        function test_carets_blink_in_step() {
            const first = findChild(make(paragraph, { text: "x", show_caret: true }), "caret").item
            const second = findChild(make(paragraph, { text: "y", show_caret: true }), "caret").item
            compare(second.opacity, first.opacity)
            const lit = first.opacity
            tryVerify(() => first.opacity !== lit, 1500)
            compare(second.opacity, first.opacity)
        }

        function test_accessibility() {
            const p = make(paragraph, { text: "正在连接" })
            const text = findChild(p, "paragraph")
            compare(text.Accessible.role, Accessible.StaticText)
            compare(text.Accessible.name, "正在连接")
        }

        function test_plain_text_only() {
            const p = make(paragraph, { text: "<b>bold</b>" })
            compare(findChild(p, "paragraph").textFormat, Text.PlainText)
        }

        function test_section_data() {
            return [
                { tag: "normal", compact: false, height: 47.5, title_y: 20 },
                { tag: "compact", compact: true, height: 31.5, title_y: 4 },
            ]
        }

        function test_section(row) {
            for (const title of ["登录方式", ""]) {
                const s = make(section, { compact: row.compact, title: title })
                compare(s.height, row.height)
                const t = findChild(s, "title")
                compare([t.x, t.y, t.width, t.height], [0, row.title_y, 300, 19.5])
                compare([t.font_size, t.font_weight, t.line_height, t.wrap], [13, 600, 19.5, Text.NoWrap])
            }
        }

        // What overflows the box is cut, and only then: a text that fits is drawn whole either way.
        function test_only_an_overflowing_text_is_cut_data() {
            return [
                { tag: "fits on one line", props: { text: "short" }, cut: false },
                { tag: "wraps within its width", props: { wrap: Text.WordWrap, text: "a few words that will wrap onto several lines of text" }, cut: false },
                { tag: "a word longer than the width", props: { wrap: Text.WordWrap, text: "W".repeat(60) }, cut: true },
                { tag: "one line wider than the box", props: { text: "a line much wider than the two hundred pixels of its box" }, cut: true },
                { tag: "lines below a fixed height", props: { wrap: Text.WordWrap, height: 18, text: "a few words that will wrap onto several lines of text" }, cut: true },
                { tag: "elided instead", props: { overflow: Text.ElideRight, text: "a line much wider than the two hundred pixels of its box" }, cut: false },
            ]
        }
        function test_only_an_overflowing_text_is_cut(row) {
            const p = make(paragraph, row.props)
            compare(findChild(p, "paragraph").clip, row.cut)
        }

        function test_section_title_is_cut_not_wrapped() {
            const s = make(section, { width: 60, title: "A heading much wider than its section" })
            const text = findChild(findChild(s, "title"), "paragraph")
            compare(text.lineCount, 1)
            verify(text.clip)
            compare(text.color, Qt.color("#111111"))
            Theme.dark_mode = true
            compare(text.color, Qt.color("#ECECEC"))
        }
    }
}
