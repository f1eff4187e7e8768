import QtQuick
import QtQuick.Layouts
import QtTest
import Vokari.Ui

// The two-button row's fixed cells and the device row's level meter placement.
Item {
    id: scene
    width: 600
    height: 200

    Component {
        id: row_component
        TwoButtonRow {
            first: Rectangle { color: "red" }
            second: Rectangle { color: "blue" }
        }
    }

    Component {
        id: meter_component
        DeviceRowLevelMeter {}
    }

    TestCase {
        name: "DerivedWidgets"
        when: windowShown

        function test_cells_stay_30_px_wide() {
            const row = createTemporaryObject(row_component, scene, { width: 100 })
            const a = findChild(row, "first_cell"), b = findChild(row, "second_cell")
            tryCompare(a, "width", 30)
            compare(b.width, 30)
            row.width = 400
            wait(0)
            compare(a.width, 30)
            compare(b.width, 30)
            compare(a.item.width, 30)
            compare(a.height, 30)
        }

        function test_meter_placement_data() {
            return [
                { tag: "short content", p: 10, y: 24 },       // band max(33, 38) = 38: (38 + 10) / 2
                { tag: "tall content", p: 40, y: 36.5 },      // (63 + 10) / 2
                { tag: "exactly 15", p: 15, y: 24 },
            ]
        }

        function test_meter_placement(data) {
            const m = createTemporaryObject(meter_component, scene, { row_width: 700, content_preferred_height: data.p })
            compare(m.x, 401)
            compare(m.y, data.y)
            compare(m.width, 23)
            compare(m.height, 14)
        }

        function test_meter_feeds_its_level() {
            const m = createTemporaryObject(meter_component, scene, { level_active: true, level: 0.5 })
            const meter = findChild(m, "meter")
            compare(meter.active, true)
            compare(meter.level, 0.5)
            m.level_active = false
            compare(meter.active, false)
        }
    }
}
