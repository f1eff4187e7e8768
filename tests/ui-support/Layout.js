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

// Relative luminance contrast of two colours, as the accessibility guidelines measure it.
function contrast(a, b) {
    const lum = c => {
        const ch = v => v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
        return 0.2126 * ch(c.r) + 0.7152 * ch(c.g) + 0.0722 * ch(c.b)
    }
    const la = lum(a), lb = lum(b)
    return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
}
