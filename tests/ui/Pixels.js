.pragma library

// Colour checks on grabbed images, with a small tolerance for anti-aliasing and blending.

function channels(c) {
    return [Math.round(c.r * 255), Math.round(c.g * 255), Math.round(c.b * 255), Math.round(c.a * 255)]
}

// The pixel at (x, y) of `image` as [r, g, b, a].
function at(image, x, y) {
    return [image.red(x, y), image.green(x, y), image.blue(x, y), image.alpha(x, y)]
}

// A translucent colour laid over an opaque background, as the scene graph blends it.
function over(background, colour) {
    const b = channels(background), c = channels(colour)
    const a = c[3] / 255
    return [0, 1, 2].map(i => Math.round(c[i] * a + b[i] * (1 - a))).concat([255])
}

function near(actual, expected, tolerance) {
    const e = Array.isArray(expected) ? expected : channels(expected)
    const t = tolerance === undefined ? 3 : tolerance
    for (let i = 0; i < 4; ++i) {
        if (Math.abs(actual[i] - e[i]) > t)
            return false
    }
    return true
}

function describe(actual, expected) {
    const e = Array.isArray(expected) ? expected : channels(expected)
    return "got rgba(" + actual.join(", ") + "), want rgba(" + e.join(", ") + ")"
}
