import QtQuick
import QtTest
import Vokari.Ui

// The landing page's frame on the real window: the thresholds, the worked values and what the
// window size switches.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        LandingWindow {}
    }

    TestCase {
        name: "LandingFrame"
        when: windowShown

        property var win: null

        function init() {
            win = createTemporaryObject(window_component, scene)
            win.show()
            win.requestActivate()
            tryVerify(() => win.active)
            // The landing takes the focus once the window has it.
            tryVerify(() => win.activeFocusItem !== null)
        }
        function cleanup() {
            Theme.dark_mode = false
            UiText.english = false
        }
        function page() {
            return findChild(win.contentItem, "LandingPage")
        }
        function resize(w, h) {
            win.width = w
            win.height = h
            wait(0)
            compare(win.width, w)
            compare(win.height, h)
        }

        // Each boundary belongs to the larger case.
        function test_thresholds_data() {
            return [
                { tag: "1023 wide", w: 1023, h: 1000, margin: 32, bar: 92, gap: 32, badge: false, headline: 32 },
                { tag: "1024 wide", w: 1024, h: 1000, margin: 48, bar: 108, gap: 64, badge: true, headline: 0.037 * 1024 },
                { tag: "1439 wide", w: 1439, h: 1000, margin: 48, bar: 108, gap: 64, badge: true, headline: 48 },
                { tag: "1440 wide", w: 1440, h: 1000, margin: 64, bar: 108, gap: 64, badge: true, headline: 48 },
                { tag: "899 high", w: 1280, h: 899, margin: 48, bar: 76, gap: 64, badge: true, headline: 38 },
                { tag: "900 high", w: 1280, h: 900, margin: 48, bar: 108, gap: 64, badge: true, headline: 47.36 },
                { tag: "900 high narrow", w: 1000, h: 900, margin: 32, bar: 92, gap: 32, badge: false, headline: 32 },
                { tag: "899 high narrow", w: 1000, h: 899, margin: 32, bar: 76, gap: 32, badge: false, headline: 32 },
            ]
        }
        function test_thresholds(data) {
            resize(data.w, data.h)
            const p = page()
            compare(p.hero_base_x, data.margin)
            compare(p.top_bar_height, data.bar)
            compare(p.column_gap, data.gap)
            fuzzyCompare(p.headline_size, data.headline, 1e-9)
            compare(findChild(p, "DemoBadge") !== null, data.badge)
            const hero_width = p.hero_base_width - (data.w >= 1440 ? 32 : 0)
            fuzzyCompare(p.hero_width, hero_width, 1e-9)
            fuzzyCompare(findChild(p, "tagline").font_size, data.h < 900 ? 14 : 16, 0)
        }

        // The table of worked frame values, row by row.
        function test_worked_values_data() {
            return [
                { tag: "900x700", w: 900, h: 700, margin: 32, bar: 76, avail: 592, content: 804, c: 402, r: 402,
                  hw: 402, hx: 32, sx: 466, card: 369, switch_x: 765 },
                { tag: "1280x800", w: 1280, h: 800, margin: 48, bar: 76, avail: 692, content: 1120, c: 643.40, r: 476.60,
                  hw: 643.40, hx: 48, sx: 755.40, card: 400, switch_x: 1129 },
                { tag: "1600x1000", w: 1600, h: 1000, margin: 64, bar: 108, avail: 860, content: 1248, c: 716.94, r: 531.06,
                  hw: 684.94, hx: 144, sx: 924.94, card: 400, switch_x: 1449 },
            ]
        }
        function test_worked_values(data) {
            resize(data.w, data.h)
            const p = page()
            compare(p.hero_base_x, data.margin)
            compare(p.top_bar_height, data.bar)
            compare(p.hero_available_height, data.avail)
            compare(p.content_width, data.content)
            fuzzyCompare(p.hero_base_width, data.c, 0.005)
            fuzzyCompare(p.sign_in_column_width, data.r, 0.005)
            fuzzyCompare(p.hero_width, data.hw, 0.005)
            compare(p.hero_x, data.hx)
            fuzzyCompare(p.sign_in_column_x, data.sx, 0.005)
            compare(findChild(p, "LandingSignInCard").card_width, data.card)
            const bar = findChild(p, "top_bar")
            compare(bar.x, 0)
            compare(bar.width, data.w)
            compare(findChild(p, "language_switch").x, data.switch_x)
        }

        function test_wide_windows_centre_the_band_and_the_bar() {
            resize(1920, 1080)
            const p = page()
            compare(p.top_bar_x, 160)
            compare(findChild(p, "top_bar").width, 1600)
            compare(p.hero_x, 64 + 240)
            compare(p.sign_in_column_x, 240 + 64 + p.hero_base_width + 64)
            // The brand keeps its offsets inside the centred bar.
            compare(findChild(p, "app_icon").x, 48)
        }

        function test_narrow_worked_value() {
            resize(1000, 900)
            const p = page()
            compare(p.content_width, 904)
            compare(p.hero_base_width, 452)
            compare(p.sign_in_column_x, 516)
        }

        function test_resizing_re_places_without_rebuilding() {
            const p = page()
            resize(1023, 899)
            resize(1600, 1000)
            resize(1441, 900)
            compare(page(), p)
            compare(p.hero_x, 64 + 0.5)
        }

        // The hero column shrinks about its top-left corner to fit and never grows.
        function test_hero_scale_fits_a_short_window_and_never_enlarges() {
            resize(1280, 760)
            const p = page()
            verify(p.hero_scale < 1)
            fuzzyCompare(p.hero_y, p.top_bar_height + 8, 1e-6)
            fuzzyCompare(p.hero_scale * p.hero_content_height, p.hero_available_height, 1e-6)
            resize(1280, 2000)
            compare(p.hero_scale, 1)
            verify(p.hero_y > p.top_bar_height + 8)
            const card = findChild(p, "LandingSignInCard")
            compare(card.card_scale, 1)
            verify(!findChild(card, "card_view").interactive)
            resize(1280, 560)
            // The card is not shrunk with the hero: it keeps its type sizes and scrolls.
            compare(card.card_scale, 1)
            verify(findChild(card, "card_view").interactive)
            fuzzyCompare(card.card_y, 0, 1e-6)
            // The card keeps the x of its unscaled width.
            fuzzyCompare(card.card_x, (card.width - p.hero_base_x - 1 - card.card_width) * 0.5 + p.hero_base_x + 1, 1e-9)
        }

        // The headline at 1920 × 1080: two 62.4 px lines, the tagline under them.
        function test_headline_lines_keep_their_fixed_height() {
            resize(1920, 1080)
            const p = page()
            compare(p.headline_size, 48)
            fuzzyCompare(findChild(p, "headline_second").y, 106.4, 1e-6)
            fuzzyCompare(findChild(p, "tagline").y, 180.8, 1e-6)
        }

        function test_texts_keep_their_exact_characters() {
            win.write_for_test("english_ui", false)
            const p = page()
            compare(findChild(p, "headline_first").text, "语言不同，")
            compare(findChild(p, "tagline").text.split("\n").length, 2)
            win.write_for_test("english_ui", true)
            compare(findChild(p, "tagline").text,
                    "Make every word understood.\nTwo-way translation, from meetings to in-person conversations.")
            compare(findChild(p, "self_speaker").reversed, false)
            compare(findChild(findChild(p, "self_speaker"), "direction_caption").text, "ZH → EN")
            compare(findChild(findChild(p, "partner_speaker"), "direction_caption").text, "EN → ZH")
            compare(findChild(p, "first_message").speaker_label, "You · 中文")
        }

        // The switch names the other language; its right edge stays put.
        function test_language_switch_flips_the_window_and_tells_the_application() {
            const spy = createTemporaryObject(spy_component, scene, { target: win.account_controller, signalName: "ui_language_requested" })
            win.write_for_test("english_ui", true)
            const p = page()
            const sw = findChild(p, "language_switch")
            compare(sw.label, "简体中文")
            compare(sw.width, 108)
            const right = sw.x + sw.width
            mouseClick(sw)
            compare(win.shell.english_ui, false)
            compare(sw.label, "English")
            compare(sw.width, 103)
            compare(sw.x + sw.width, right)
            compare(findChild(p, "card_heading").text, "欢迎使用 Vokari")
            mouseClick(sw)
            compare(win.shell.english_ui, true)
            compare(spy.count, 2)
            compare(spy.signalArguments[0][0], false)
            compare(spy.signalArguments[1][0], true)
        }
    }

    Component {
        id: spy_component
        SignalSpy {}
    }
}
