import QtQuick

// The items that overlays open from, by name: an opener registers itself and registers again
// whenever it has moved; a reader takes the item's rectangle in the window when it asks, so a
// picker opens where its opener is now and no position is kept outside the window's items.
QtObject {
    id: root

    // One opener; its item turns null when the item is destroyed.
    component Entry: QtObject {
        property Item item: null
        // The size the opener counts as its own (its box without a ring), or -1 for the item's own.
        property real width: -1
        property real height: -1
    }

    property var entries: ({})
    // Changes on every registration and move: bindings that call rect() follow it.
    property int revision: 0

    readonly property Component entry_component: Component {
        Entry {}
    }

    function put(name: string, item: Item, height: real) {
        put_sized(name, item, -1, height)
    }
    function put_sized(name: string, item: Item, width: real, height: real) {
        const entry = entries[name]
        if (entry) {
            entry.item = item
            entry.width = width
            entry.height = height
        } else {
            const next = Object.assign({}, entries)
            next[name] = entry_component.createObject(root, { item: item, width: width, height: height })
            entries = next
        }
        revision += 1
    }
    function item(name: string): Item {
        const entry = entries[name]
        return entry ? entry.item : null
    }
    function has(name: string): bool {
        const entry = root.revision >= 0 ? entries[name] : null
        return !!entry && !!entry.item
    }
    // The named item's rectangle in the window; empty while no item is registered under it.
    function rect(name: string): rect {
        const entry = root.revision >= 0 ? entries[name] : null
        if (!entry || !entry.item)
            return Qt.rect(0, 0, 0, 0)
        const p = entry.item.mapToItem(null, 0, 0)
        return Qt.rect(p.x, p.y, entry.width >= 0 ? entry.width : entry.item.width,
                       entry.height >= 0 ? entry.height : entry.item.height)
    }
}
