import QtQuick
import QtTest
import Vokari.Ui
import "Pixels.js" as Px

Item {
    id: scene
    width: 400
    height: 200

    Rectangle {
        id: stage
        anchors.fill: parent
        color: "#FFFFFF"
    }

    Component { id: icon_view; IconView { x: 10; y: 10 } }
    Component { id: card_icon; CardIcon { x: 10; y: 10 } }
    Component { id: chevron; ChevronDownIcon { x: 10; y: 10 } }
    Component { id: icon_label; IconLabel { x: 10; y: 10; width: 120; height: 30 } }
    Component { id: busy; BusyIndicator { x: 10; y: 10 } }
    Component { id: meter; LevelMeter { x: 10; y: 10 } }
    Component { id: mono; CaptionMonoLine { x: 10; y: 10; text: "12:04:31" } }
    Component { id: vector; VectorPath { x: 10; y: 10; width: 24; height: 24; stroke_color: "black" } }
    Component { id: product_mark; ProductMark { x: 10; y: 10; width: 128; height: 128 } }

    TestCase {
        name: "Icons"
        when: windowShown

        function make(component, props) {
            const item = createTemporaryObject(component, stage, props || {})
            verify(item)
            return item
        }

        function cleanup() {
            Theme.dark_mode = false
        }

        // Pixels of the box at (x, y, w, h) on the stage that are not the white background.
        function ink(image, x, y, w, h) {
            let n = 0
            for (let j = y; j < y + h; ++j)
                for (let i = x; i < x + w; ++i)
                    if (image.red(i, j) < 200 || image.green(i, j) < 200 || image.blue(i, j) < 200)
                        ++n
            return n
        }

        function test_icon_names_data() {
            return [
                { tag: "IconView", component: icon_view,
                  names: ["search", "download", "wave", "trash", "close", "copy", "refresh", "play", "stop"] },
                { tag: "CardIcon", component: card_icon,
                  names: ["wallet", "return", "mic", "speaker", "key", "card", "monitor", "user", "shield", "alert"] },
            ]
        }

        function test_icon_names(row) {
            const icon = make(row.component, {})
            for (const name of row.names) {
                icon.icon = name
                verify(icon.known && icon.valid && icon.path !== "", name)
                verify(ink(grabImage(stage), 10, 10, 18, 18) > 10, name + " draws")
            }
            // Exact names only: nothing for a capital, a leading space, an empty or a foreign name.
            for (const name of ["", "Search", " close", "Wallet", "globe", "toString", "constructor"]) {
                icon.icon = name
                compare(icon.path, "", "'" + name + "'")
                compare(ink(grabImage(stage), 10, 10, 18, 18), 0, "'" + name + "' draws nothing")
                compare([icon.width, icon.height], [18, 18])
            }
        }

        function test_filled_and_stroked_data() {
            return [
                // Centre of the triangle and of the square: filled.
                { tag: "play", name: "play", at: [11.5, 12], inside: true },
                { tag: "stop", name: "stop", at: [12, 12], inside: true },
                // Centre of the magnifier's ring and of the front sheet: outline only.
                { tag: "search", name: "search", at: [11, 11], inside: false },
                { tag: "copy", name: "copy", at: [14.5, 14.5], inside: false },
            ]
        }

        function test_filled_and_stroked(row) {
            const icon = make(icon_view, { icon: row.name, width: 48, height: 48 })
            const image = grabImage(stage)
            const p = [10 + row.at[0] * 2, 10 + row.at[1] * 2]
            const c = Px.at(image, p[0], p[1])
            if (row.inside)
                verify(Px.near(c, [17, 17, 17, 255], 2), Px.describe(c, [17, 17, 17, 255]))
            else
                verify(Px.near(c, [255, 255, 255, 255], 2), Px.describe(c, [255, 255, 255, 255]))
            compare(icon.filled, row.inside)
        }

        function test_stroke_keeps_its_width() {
            // The base line of "download" lies at y 20 of 24; measure its thickness at two scales.
            function thickness(box) {
                const icon = make(icon_view, { icon: "download", width: box, height: box })
                const image = grabImage(stage)
                const x = 10 + Math.round(box * 7 / 24)
                const y = 10 + Math.round(box * 20 / 24)
                let n = 0
                for (let j = y - 6; j <= y + 6; ++j)
                    if (image.red(x, j) < 128)
                        ++n
                icon.destroy()
                return n
            }
            const small = thickness(24)
            const large = thickness(96)
            verify(small >= 1 && small <= 3, "24 px: " + small)
            verify(large >= 1 && large <= 3, "96 px: " + large)
        }

        function test_drawing_is_fitted_and_centred() {
            // An 18 × 51 box shows the drawing as in 18 × 18, centred: nothing in the bands above and below.
            make(card_icon, { icon: "alert", width: 18, height: 51, color: "black" })
            const image = grabImage(stage)
            compare(ink(image, 10, 10, 18, 16), 0)
            compare(ink(image, 10, 10 + 35, 18, 16), 0)
            verify(ink(image, 10, 10 + 16, 18, 19) > 20)
        }

        function test_colours_data() {
            return [
                { tag: "IconView light", component: icon_view, dark: false, colour: "#111111" },
                { tag: "IconView dark", component: icon_view, dark: true, colour: "#ECECEC" },
                { tag: "CardIcon light", component: card_icon, dark: false, colour: "#6B6B6B" },
                { tag: "CardIcon dark", component: card_icon, dark: true, colour: "#A1A1A1" },
            ]
        }

        function test_colours(row) {
            const icon = make(row.component, { icon: row.component === icon_view ? "close" : "card" })
            Theme.dark_mode = row.dark
            compare(icon.color, Qt.color(row.colour))
            compare(icon.stroke_color, Qt.color(row.colour))
            // A host's colour wins over the theme.
            icon.color = "#5A8CF0"
            Theme.dark_mode = !row.dark
            compare(icon.stroke_color, Qt.color("#5A8CF0"))
        }

        function test_play_switches_to_stop() {
            const icon = make(icon_view, { icon: "play", color: "#DC2626" })
            compare(icon.fill_color, Qt.color("#DC2626"))
            icon.icon = "stop"
            compare(icon.path, IconPaths.stop)
            compare(icon.fill_color, Qt.color("#DC2626"))
            compare(icon.stroke_color, Qt.rgba(0, 0, 0, 0))
        }

        function test_chevron() {
            const c = make(chevron)
            compare([c.width, c.height, c.stroke_width], [10, 6, 1.5])
            compare(c.stroke_color, Qt.color("#111111"))
            Theme.dark_mode = true
            compare(c.stroke_color, Qt.color("#ECECEC"))
            Theme.dark_mode = false
            const image = grabImage(stage)
            // The point at the bottom, the open space between the arms at the top.
            verify(image.red(10 + 5, 10 + 4) < 160)
            compare(ink(image, 10 + 4, 10, 3, 2), 0)
        }

        function test_invalid_path_draws_nothing() {
            ignoreWarning(new RegExp("unreadable path data"))
            const v = make(vector, { path: "M 1 1 L" })
            compare(v.valid, false)
            compare(ink(grabImage(stage), 10, 10, 24, 24), 0)
            v.path = "M4 4 L20 20"
            compare(v.valid, true)
            verify(ink(grabImage(stage), 10, 10, 24, 24) > 10)
        }

        function test_icon_label_layout_data() {
            return [
                { tag: "icon only", text: "", height: 30, caption: false },
                { tag: "icon and text", text: "Copy", height: 30, caption: true },
                { tag: "36 px", text: "复制", height: 36, caption: true },
            ]
        }

        function test_icon_label_layout(row) {
            const l = make(icon_label, { icon: "copy", text: row.text, height: row.height })
            const cell = findChild(l, "icon_cell"), icon = findChild(l, "icon"), caption = findChild(l, "caption")
            compare(caption.visible, row.caption)
            compare([cell.width, cell.height], [18, row.height])
            compare([icon.x, icon.y], [0, (row.height - 18) / 2])
            const content = 18 + (row.caption ? 8 + caption.implicitWidth : 0)
            fuzzyCompare(cell.x, (120 - content) / 2, 0.01)
            fuzzyCompare(l.implicitWidth, content + (row.caption ? 24 : 0), 0.01)
            if (row.caption) {
                fuzzyCompare(caption.x, cell.x + 26, 0.01)
                compare([caption.height, caption.font.pixelSize, caption.font.weight], [row.height, 13, 500])
                compare(caption.Accessible.role, Accessible.StaticText)
            }
        }

        function test_icon_label_colour_and_unknown_icon() {
            const l = make(icon_label, { icon: "nothing", text: "Copy" })
            const caption = findChild(l, "caption")
            const before = caption.x
            compare(findChild(l, "icon").path, "")
            compare(findChild(l, "icon_cell").width, 18)
            l.icon = "copy"
            compare(caption.x, before)
            compare(caption.color, Qt.color("#111111"))
            compare(findChild(l, "icon").color, Qt.color("#111111"))
            Theme.dark_mode = true
            compare(caption.color, Qt.color("#ECECEC"))
            compare(findChild(l, "icon").color, Qt.color("#ECECEC"))
        }

        function test_busy_indicator_data() {
            return [
                { tag: "regular light", compact: false, dark: false, side: 18, stroke: 2, ring: "#E5E5E5", arc: "#111111" },
                { tag: "regular dark", compact: false, dark: true, side: 18, stroke: 2, ring: "#363636", arc: "#ECECEC" },
                { tag: "compact light", compact: true, dark: false, side: 12, stroke: 1.5, ring: "#E5E5E5", arc: "#111111" },
            ]
        }

        function test_busy_indicator(row) {
            Theme.dark_mode = row.dark
            const b = make(busy, { compact: row.compact })
            const ring = findChild(b, "ring"), arc = findChild(b, "arc")
            compare([b.width, b.height, ring.radius, ring.border.width], [row.side, row.side, row.side / 2, row.stroke])
            compare(ring.border.color, Qt.color(row.ring))
            compare(arc.stroke_color, Qt.color(row.arc))
            compare([arc.width, arc.stroke_width], [row.side, row.stroke])
            compare(arc.view_size, Qt.size(18, 18))
            compare(arc.transformOrigin, Item.Center)
            compare(b.Accessible.ignored, true)
        }

        function test_busy_indicator_turns() {
            const b = make(busy)
            const arc = findChild(b, "arc")
            const spin = findChild(b, "spin")
            // Animation.Infinite is -1.
            compare([spin.from, spin.to, spin.duration, spin.loops], [0, 360, 800, -1])
            compare(spin.easing.type, Easing.Linear)
            verify(spin.running)
            const first = arc.rotation
            tryVerify(() => Math.abs(arc.rotation - first) > 30, 1000)
        }

        // Hidden, directly or through a parent, it stops; shown again, it turns again.
        function test_busy_indicator_rests_while_hidden() {
            const holder = createTemporaryQmlObject("import QtQuick; Item {}", stage)
            const b = createTemporaryObject(busy, holder)
            const spin = findChild(b, "spin"), arc = findChild(b, "arc")
            b.visible = false
            verify(!spin.running)
            b.visible = true
            verify(spin.running)
            holder.visible = false
            verify(!spin.running)
            const still = arc.rotation
            holder.visible = true
            verify(spin.running)
            tryVerify(() => Math.abs(arc.rotation - still) > 30, 1000)
        }

        function test_level_meter_data() {
            return [
                { tag: "inactive", active: false, level: 0.8, heights: [4, 4, 4, 4, 4] },
                { tag: "silent", active: true, level: 0, heights: [4, 4, 4, 4, 4] },
                { tag: "half", active: true, level: 0.5, heights: [7, 9, 8, 9, 7] },
                { tag: "full", active: true, level: 1, heights: [10, 14, 12, 14, 10] },
                { tag: "over full", active: true, level: 1.7, heights: [10, 14, 12, 14, 10] },
                { tag: "negative", active: true, level: -0.3, heights: [4, 4, 4, 4, 4] },
            ]
        }

        function test_level_meter(row) {
            const m = make(meter, { active: row.active, level: row.level })
            compare([m.width, m.height], [23, 14])
            const bars = []
            for (let i = 0; i < m.children.length; ++i)
                if (m.children[i].extra !== undefined)
                    bars.push(m.children[i])
            compare(bars.length, 5)
            for (let i = 0; i < 5; ++i) {
                tryCompare(bars[i], "height", row.heights[i], 1000)
                compare([bars[i].x, bars[i].width, bars[i].y, bars[i].radius], [5 * i, 3, 14 - row.heights[i], 2])
                compare(bars[i].bar_height, row.heights[i])
            }
            const colour = row.active ? "#17A34A" : "#38111111"
            tryCompare(bars[0], "color", Qt.color(colour), 1000)
            Theme.dark_mode = true
            tryCompare(bars[0], "color", Qt.color(row.active ? "#3EC46D" : "#38ECECEC"), 1000)
        }

        function test_level_meter_animates() {
            const m = make(meter, { active: true, level: 0 })
            let bar = null
            for (let i = 0; i < m.children.length; ++i)
                if (m.children[i].index === 1)
                    bar = m.children[i]
            tryCompare(bar, "height", 4, 1000)
            m.level = 1
            // Grows over 90 ms from 4 to 14, standing on the bottom edge.
            verify(bar.height < 14)
            tryCompare(bar, "height", 14, 1000)
            compare(bar.y, 0)
        }

        // Each tick of a move is a frame the window draws: a move from a settled level gets there
        // in two, through the halfway height, and the clock then stops.
        function test_level_meter_move_frames_data() {
            return [
                { tag: "growing to full", from: 0, to: 1, heights: [9, 14] },
                { tag: "falling silent", from: 1, to: 0, heights: [9, 4] },
                { tag: "half to full", from: 0.5, to: 1, heights: [11.5, 14] },
            ]
        }

        function test_level_meter_move_frames(row) {
            const m = make(meter, { active: true, level: row.from })
            let bar = null
            for (let i = 0; i < m.children.length; ++i)
                if (m.children[i].index === 1)
                    bar = m.children[i]
            const clock = findChild(m, "move_clock")
            tryCompare(clock, "running", false, 1000)
            const seen = []
            const note = () => seen.push(bar.height)
            bar.heightChanged.connect(note)
            const before = m.move_tick
            m.level = row.to
            tryCompare(clock, "running", false, 1000)
            bar.heightChanged.disconnect(note)
            compare(m.move_tick - before, 2)
            compare(seen, row.heights)
        }

        // A host that draws at a steady beat (the control bar's queue lines) hands in a pace: while
        // it changes, each change is one step of the move, drawn in the beat's own frame; when the
        // beats stop, the meter's clock finishes a move by itself.
        function test_level_meter_steps_on_its_pace() {
            const m = make(meter, { active: true, level: 0 })
            let bar = null
            for (let i = 0; i < m.children.length; ++i)
                if (m.children[i].index === 1)
                    bar = m.children[i]
            const clock = findChild(m, "move_clock")
            tryCompare(clock, "running", false, 1000)
            m.pace = "Speak queued: 0.12 s"
            m.level = 1
            m.pace = "Speak queued: 0.11 s"
            wait(0)
            m.pace = "Speak queued: 0.10 s"
            compare(bar.height, 14, "two beats take the move there")
            verify(!clock.running)
            m.level = 0
            tryCompare(bar, "height", 4, 1000)
            tryCompare(clock, "running", false, 1000)
        }

        // The second bar (10 px at full level) from one settled level through the next ones: where
        // it settles, and whether the last change set the meter's clock going (each tick a frame).
        function test_level_meter_moves_data() {
            return [
                { tag: "a wobble in the fourth digit", active: true, levels: [0.7457, 0.7454], height: 11.457, ticks: false },
                { tag: "a change of a pixel", active: true, levels: [0.5, 0.6], height: 10, ticks: true },
                { tag: "small steps that add up", active: true, levels: [0.5, 0.54, 0.58], height: 9.8, ticks: true },
                { tag: "small steps that do not", active: true, levels: [0.5, 0.52, 0.54], height: 9, ticks: false },
                { tag: "a faint level falling silent", active: true, levels: [0.02, 0], height: 4, ticks: true },
                { tag: "a faint level switched off", active: false, levels: [0.02, 0.02], height: 4, ticks: false },
            ]
        }

        function test_level_meter_moves(row) {
            const m = make(meter, { active: true, level: row.levels[0] })
            let bar = null
            for (let i = 0; i < m.children.length; ++i)
                if (m.children[i].index === 1)
                    bar = m.children[i]
            const clock = findChild(m, "move_clock")
            verify(clock !== null)
            tryCompare(clock, "running", false, 1000)
            m.active = row.active
            tryCompare(clock, "running", false, 1000)
            for (let i = 1; i < row.levels.length; ++i) {
                const before = m.move_tick
                m.level = row.levels[i]
                const moved = clock.running
                tryCompare(clock, "running", false, 1000)
                if (i + 1 === row.levels.length) {
                    compare(moved, row.ticks)
                    compare(m.move_tick > before, row.ticks)
                }
            }
            fuzzyCompare(bar.height, row.height, 1e-4)
            compare(bar.y, 14 - bar.height)
        }

        // Points of the mark's 1024-unit canvas and the colour each shows at 128 px: the page outside
        // the tile's rounded corner, the tile, the transcript bubble and a text bar on it, the
        // voice bubble's outline over the transcript (drawn after it, under the voice's fill), the
        // voice bubble and a sound bar on it.
        function test_product_mark_data() {
            return [
                { tag: "beside the tile", at: [120, 120], colour: "#FFFFFF" },
                { tag: "tile", at: [160, 860], colour: "#131313", tolerance: 12 },
                { tag: "transcript bubble", at: [640, 300], colour: "#FAFAFA" },
                { tag: "transcript bar", at: [440, 388], colour: "#111111" },
                { tag: "voice outline", at: [600, 458], colour: "#1B1B1B" },
                { tag: "voice fill over the outline's inner half", at: [600, 478], colour: "#2F6FEB" },
                { tag: "voice bubble", at: [770, 720], colour: "#2F6FEB" },
                { tag: "sound bar", at: [588, 616], colour: "#FFFFFF" },
            ]
        }

        function test_product_mark(row) {
            const mark = make(product_mark)
            waitForRendering(mark)
            const image = grabImage(stage)
            const px = Px.at(image, 10 + Math.floor(row.at[0] / 8), 10 + Math.floor(row.at[1] / 8))
            verify(Px.near(px, Qt.color(row.colour), row.tolerance || 4), row.tag + ": " + px)
            compare(mark.Accessible.role, Accessible.Graphic)
        }

        function test_caption_mono_line() {
            const line = make(mono)
            compare([line.height, line.font.pixelSize, line.font.family], [18, 12, "monospace"])
            compare(line.verticalAlignment, Text.AlignVCenter)
            compare(line.color, Qt.color("#6B6B6B"))
            Theme.dark_mode = true
            compare(line.color, Qt.color("#A1A1A1"))
            compare(line.Accessible.role, Accessible.StaticText)
            compare(line.Accessible.name, "12:04:31")
            compare(line.textFormat, Text.PlainText)
        }
    }
}
