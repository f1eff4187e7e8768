pragma Singleton
import QtQuick

// The face of device names and the other lines drawn in monospace. A line holding Chinese
// ("系统默认 · Headset A", "你的耳机 · 在 Vokari 中采集会议应用") takes a monospaced face that writes
// Chinese as well as Latin, where one is installed: the plain monospace face has no Han, which then
// came from the proportional interface face, two faces in one line.
QtObject {
    // Looked up once: the installed fonts do not change while the window runs.
    readonly property string han_monospace: {
        const installed = Qt.fontFamilies()
        for (const family of ["Noto Sans Mono CJK SC", "Sarasa Mono SC", "WenQuanYi Zen Hei Mono"]) {
            if (installed.indexOf(family) >= 0)
                return family
        }
        return ""
    }

    function holds_han(text: string): bool {
        return /[\u3400-\u9fff\uf900-\ufaff]/.test(text)
    }
    function family(text: string): string {
        return holds_han(text) && han_monospace !== "" ? han_monospace : "monospace"
    }
}
