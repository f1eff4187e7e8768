.pragma library

// Positioners, layouts and lists place their children when the next frame is prepared, so an item
// read or clicked before then can sit at its old place, or under one about to move away. Whether
// such a frame came during an earlier wait depends on the machine's speed.

// Waits until neither `item` nor any item it lies in has a layout pending, and gives it back.
function laid_out(test, item) {
    test.tryVerify(() => {
        for (let p = item; p; p = p.parent) {
            if (test.isPolishScheduled(p))
                return false
        }
        return true
    }, 5000, "laid out: " + item)
    return item
}
