import QtQuick
import QtTest
import Vokari.Ui
import "../ui-support/Layout.js" as Layout

// The themed drop-down's list: every row, the current one included, is drawn in the theme's text
// colour on a background it can be read on, in both themes.
Item {
    id: scene
    width: 400
    height: 400

    Component {
        id: combo_component
        ThemedComboBox {
            x: 20
            y: 20
            width: 240
            model: ["Headset A", "Headset B", "CABLE Input (VB-Audio Virtual Cable)"]
            currentIndex: 1
        }
    }

    Component {
        id: changing_component
        ThemedComboBox {
            x: 20
            y: 20
            width: 240
            textRole: "label"
            currentIndex: 0
            model: ListModel {
                ListElement { label: "English" }
                ListElement { label: "日本語" }
            }
        }
    }

    TestCase {
        name: "ThemedComboBox"
        when: windowShown

        function rows_of(item) {
            const out = []
            if (item.objectName === "combo_entry")
                out.push(item)
            for (let i = 0; i < item.children.length; ++i)
                out.push(...rows_of(item.children[i]))
            return out
        }
        function child(item, name) {
            for (let i = 0; i < item.children.length; ++i) {
                const c = item.children[i]
                if (c.objectName === name)
                    return c
                const found = child(c, name)
                if (found)
                    return found
            }
            return null
        }
        function contrast(a, b) { return Layout.contrast(a, b) }

        function test_every_row_can_be_read() {
            for (const dark of [false, true]) {
                Theme.dark_mode = dark
                const combo = createTemporaryObject(combo_component, scene)
                verify(combo)
                combo.popup.open()
                tryVerify(() => combo.popup.opened)
                const list = combo.popup.contentItem
                tryVerify(() => rows_of(list).length === 3)
                const rows = rows_of(list)
                let current = null
                for (const row of rows) {
                    const text = child(row, "combo_entry_text")
                    const back = child(row, "combo_entry_background")
                    verify(text && back)
                    // A transparent row shows the list's own background.
                    const under = back.color.a === 0 ? Theme.input_background : back.color
                    const where = row.text + (dark ? " dark" : " light")
                    verify(contrast(text.color, under) >= 4.5, where + ": " + text.color + " on " + under)
                    compare(text.textFormat, Text.PlainText, where)
                    if (row.index === combo.currentIndex)
                        current = row
                }
                verify(current)
                verify(current.highlighted, "the current entry is the one marked when the list opens")
                compare(current.font.weight, Font.DemiBold)
                combo.popup.close()
            }
            Theme.dark_mode = false
        }

        // A list longer than the window below its field opens beside the field, within the window,
        // and a wheel notch moves it one 48 px step.
        // Right-to-left names start at the left edge of their rows and of the field like every
        // other name.
        function test_right_to_left_names_start_left() {
            const combo = createTemporaryObject(combo_component, scene, { model: ["English", "العربية", "اردو", "עברית"] })
            verify(combo)
            combo.popup.open()
            tryVerify(() => combo.popup.opened)
            tryVerify(() => rows_of(combo.popup.contentItem).length === 4)
            for (const row of rows_of(combo.popup.contentItem)) {
                const t = child(row, "combo_entry_text") || row.contentItem
                compare(t.effectiveHorizontalAlignment, Text.AlignLeft, row.text)
            }
            combo.popup.close()
            // The closed field shows a chosen right-to-left name from its left edge too.
            for (const index of [0, 1, 3]) {
                combo.currentIndex = index
                compare(combo.contentItem.effectiveHorizontalAlignment, Qt.AlignLeft, combo.displayText)
            }
        }

        function test_a_long_list_opens_at_its_field_and_takes_the_wheel() {
            const rows = []
            for (let i = 0; i < 60; ++i)
                rows.push("Language " + i)
            for (const field_y of [20, 330]) {
                const combo = createTemporaryObject(combo_component, scene, { model: rows, currentIndex: 0, y: field_y })
                combo.popup.open()
                tryVerify(() => combo.popup.opened)
                const list = combo.popup.contentItem
                tryVerify(() => list.itemAtIndex(0) !== null && !isPolishScheduled(list))
                const top = list.mapToItem(scene, 0, 0).y
                const bottom = top + list.height
                const below = top >= field_y + combo.height && top <= field_y + combo.height + 8
                const above = bottom <= field_y && bottom >= field_y - 8
                verify(below || above, "field at " + field_y + ", list " + top + "–" + bottom)
                verify(top >= 0 && bottom <= scene.height, top + "–" + bottom)
                verify(list.contentHeight > list.height + 96)
                const start = list.contentY
                mouseWheel(list, list.width / 2, list.height / 2, 0, -120)
                fuzzyCompare(list.contentY, start + 48, 0.5)
                combo.popup.close()
            }
        }

        // The field shows it opens a list below: a down chevron at its right end, in a colour that
        // stands out from the field, and the value's text clear of it.
        function test_the_field_marks_a_list_below() {
            for (const dark of [false, true]) {
                Theme.dark_mode = dark
                const combo = createTemporaryObject(combo_component, scene)
                const mark = combo.indicator
                compare(mark.objectName, "combo_chevron")
                compare(mark.path, IconPaths.chevron_down)
                compare(mark.x + mark.width, combo.width - 12)
                compare(mark.y + mark.height / 2, combo.height / 2)
                verify(contrast(mark.stroke_color, combo.background.color) >= 3, mark.stroke_color + " on " + combo.background.color)
                verify(combo.contentItem.x + combo.contentItem.width <= mark.x)
            }
            Theme.dark_mode = false
        }

        // A model that changes its rows in place (as the window's lists do): the open list and the
        // field show the rows' new texts, and the row picked is the one whose text was shown.
        function test_rows_changed_in_place_show_their_new_text() {
            const combo = createTemporaryObject(changing_component, scene)
            verify(combo)
            combo.popup.open()
            tryVerify(() => combo.popup.opened)
            const list = combo.popup.contentItem
            tryVerify(() => rows_of(list).length === 2)
            combo.model.setProperty(0, "label", "中文")
            combo.model.append({ label: "Français" })
            tryVerify(() => rows_of(list).length === 3)
            const texts = rows_of(list).sort((a, b) => a.index - b.index).map(row => child(row, "combo_entry_text").text)
            compare(texts, ["中文", "日本語", "Français"])
            compare(combo.displayText, "中文")
            combo.model.setProperty(0, "label", "Deutsch")
            compare(rows_of(list).filter(row => row.index === 0)[0].text, "Deutsch")
            combo.popup.close()
        }
    }
}
