import QtQuick

// A device name in monospace. A line holding Chinese ("系统默认 · Headset A") is drawn whole in a
// monospaced face that writes Chinese too, where one is installed: the plain monospace face has no
// Han, which then came from the proportional interface face beside monospaced Latin.
Text {
    readonly property bool holds_han: /[\u3400-\u9fff\uf900-\ufaff]/.test(text)
    readonly property string han_family: {
        if (!holds_han)
            return ""
        const installed = Qt.fontFamilies()
        for (const family of ["Noto Sans Mono CJK SC", "Sarasa Mono SC", "WenQuanYi Zen Hei Mono"]) {
            if (installed.indexOf(family) >= 0)
                return family
        }
        return ""
    }

    textFormat: Text.PlainText
    font.family: han_family !== "" ? han_family : "monospace"
}
