import QtQuick
import QtTest
import Vokari.Ui

// The landing's feature line on the real window: its gap by the page width, its labels by the
// interface language, and a row exactly as wide as its two icon-and-label pairs.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        LandingWindow {}
    }

    TestCase {
        name: "FeatureHighlights"
        when: windowShown

        property var win: null

        function init() {
            win = createTemporaryObject(window_component, scene)
            win.show()
            win.requestActivate()
            tryVerify(() => win.active)
        }
        function cleanup() {
            UiText.english = false
        }

        function row() {
            return findChild(win.contentItem, "feature_row")
        }
        function label(feature) {
            return findChild(findChild(row(), feature + "_feature"), "label")
        }

        function test_gap_labels_and_width_data() {
            return [
                { tag: "1023 wide, Chinese", w: 1023, english: false, gap: 12, voice: "双向语音翻译", caption: "原文译文同步" },
                { tag: "1024 wide, Chinese", w: 1024, english: false, gap: 24, voice: "双向语音翻译", caption: "原文译文同步" },
                { tag: "1023 wide, English", w: 1023, english: true, gap: 12,
                  voice: "Two-way voice translation", caption: "Original + translation" },
                { tag: "1280 wide, English", w: 1280, english: true, gap: 24,
                  voice: "Two-way voice translation", caption: "Original + translation" },
            ]
        }
        function test_gap_labels_and_width(data) {
            win.width = data.w
            win.height = 1000
            wait(0)
            compare(win.width, data.w)
            win.write_for_test("english_ui", data.english)
            UiText.english = data.english
            tryVerify(() => row() !== null && label("voice") !== null && label("caption") !== null)
            const r = row()
            compare(r.spacing, data.gap)
            compare(label("voice").text, data.voice)
            compare(label("caption").text, data.caption)
            const voice = findChild(r, "voice_feature"), caption = findChild(r, "caption_feature")
            const near = (a, b) => Math.abs(a - b) < 0.5
            // Each feature at its own width from the row's left edge, the gap between them (laid out
            // on the next polish); each label starts 8 after its 16 px icon.
            tryVerify(() => near(voice.width, voice.implicitWidth) && near(caption.width, caption.implicitWidth))
            compare(voice.x, 0)
            tryVerify(() => near(caption.x, voice.width + data.gap), 5000, caption.x + " vs " + (voice.width + data.gap))
            compare(label("voice").x, 24)
            compare(label("caption").x, 24)
            compare(r.height, 22.4)
            compare(r.width, findChild(win.contentItem, "LandingPage").hero_width)
        }
    }
}
