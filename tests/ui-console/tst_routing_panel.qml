import QtQuick
import QtTest
import Vokari.Ui

// The venue routing panel on the real window component: its height and rows by the outputs, the
// card titles, what each control sends, and the lock while the venue runs.
Item {
    id: scene
    width: 1000
    height: 900

    Component {
        id: window_component
        MainWindow {}
    }
    Component {
        id: panel_component
        MultiOutputRoutingPanel { width: 696 }
    }

    TestCase {
        name: "RoutingPanel"
        when: windowShown

        property var win
        property var panel
        property var sent: []

        function init() {
            win = createTemporaryObject(window_component, scene)
            panel = createTemporaryObject(panel_component, scene, { window: win })
            sent = []
            const edits = win.venue_controller
            edits.venue_multi_output_requested.connect((on) => sent.push("multi " + on))
            edits.venue_output_add_requested.connect(() => sent.push("add"))
            edits.venue_output_remove_requested.connect((i) => sent.push("remove " + i))
            edits.venue_output_choice_requested.connect((o, f, c) => sent.push("choice " + o + " " + f + " " + c))
        }
        function cleanup() {
            UiText.english = false
        }
        function rows(n) {
            const out = []
            for (let i = 0; i < n; ++i)
                out.push({ device_options: ["A", "B"], device_index: i % 2, language_index: -1 })
            return out
        }
        function press(item) {
            verify(item)
            item.activate()
        }

        function test_height_by_outputs_data() {
            return [{ tag: "one output", several: false, n: 0, cards: 0 },
                    { tag: "no additional row", several: true, n: 0, cards: 0 },
                    { tag: "one row", several: true, n: 1, cards: 1 },
                    { tag: "three rows", several: true, n: 3, cards: 3 }]
        }
        function test_height_by_outputs(data) {
            win.write_for_test("venue_several_outputs", data.several)
            win.write_for_test("venue_voice_rows", rows(data.n))
            const list = findChild(panel, "MultiOutputRouting")
            compare(list.active, data.several)
            // The mode buttons stand 16 px under the card above the panel.
            compare(findChild(panel, "mode_row").y, 16)
            if (!data.several) {
                compare(panel.height, 48)
                return
            }
            const note = findChild(panel, "MultiOutputNote")
            compare(note.y, 58)
            compare(list.height, 120 * data.n + 36)
            compare(panel.height, 58 + note.height + 10 + list.height)
            const add = findChild(panel, "add_output_button")
            compare(add.y, 120 * data.n)
            compare(add.height, 36)
        }

        function test_cards_number_from_two_and_send_their_index() {
            win.write_for_test("venue_several_outputs", true)
            win.write_for_test("venue_voice_rows", rows(3))
            win.write_for_test("venue_target_language_options", ["English", "日本語"])
            const list = findChild(panel, "MultiOutputRoutingList")
            const cards = []
            for (let i = 0; i < list.children.length; ++i) {
                if (list.children[i].objectName === "OutputRouteRow")
                    cards.push(list.children[i])
            }
            const card = (i) => cards[i]
            compare(findChild(card(0), "output_title").text, "输出 2")
            compare(findChild(card(2), "output_title").text, "输出 4")
            UiText.english = true
            compare(findChild(card(2), "output_title").text, "Output 4")
            compare(findChild(card(1), "language_selector").Accessible.name, "Output 3 · Target language")
            compare(findChild(card(1), "language_selector").displayText, "", "no language stored: no selection shown")
            compare(findChild(card(0), "speaker_selector").displayText, "A")
            compare(findChild(card(1), "speaker_selector").currentIndex, 1)
            press(findChild(card(1), "remove_output_button"))
            findChild(card(2), "language_selector").activated(1)
            findChild(card(0), "speaker_selector").activated(0)
            press(findChild(panel, "add_output_button"))
            press(findChild(panel, "single_output_button"))
            press(findChild(panel, "multi_output_button"))
            compare(sent, ["remove 1", "choice 2 4 1", "choice 0 1 0", "add", "multi false", "multi true"])
        }

        // A card's speakers change in its own list: a speaker more keeps the card, its field and
        // the list it shows, and the stored speaker stays shown.
        function test_a_cards_speakers_change_in_place() {
            win.write_for_test("venue_several_outputs", true)
            win.write_for_test("venue_voice_rows", [{ device_options: ["A", "B"], device_index: 1, language_index: 0 }])
            const speaker = findChild(panel, "speaker_selector")
            const speakers = speaker.model
            verify(speakers)
            compare(speaker.count, 2)
            win.write_for_test("venue_voice_rows", [{ device_options: ["A", "B", "C"], device_index: 1, language_index: 0 }])
            compare(findChild(panel, "speaker_selector"), speaker)
            compare(speaker.model, speakers)
            compare(speaker.count, 3)
            compare(speaker.textAt(2), "C")
            compare(speaker.displayText, "B")
        }

        // An output without a speaker of its own (none stored, one no longer offered, or no
        // speaker at all) asks for one in the interface's language; a stored one shows its name.
        function test_a_speaker_field_without_a_speaker_asks_for_one_data() {
            return [{ tag: "stored", options: ["A", "B"], index: 1, zh: "B", en: "B" },
                    { tag: "none stored", options: ["A", "B"], index: -1,
                      zh: "请选择可用的播报扬声器", en: "Choose an available announcement speaker" },
                    { tag: "no longer offered", options: ["A"], index: 3,
                      zh: "请选择可用的播报扬声器", en: "Choose an available announcement speaker" },
                    { tag: "no speakers", options: [], index: -1,
                      zh: "请选择可用的播报扬声器", en: "Choose an available announcement speaker" }]
        }
        function test_a_speaker_field_without_a_speaker_asks_for_one(data) {
            win.write_for_test("venue_several_outputs", true)
            win.write_for_test("venue_voice_rows", [{ device_options: data.options, device_index: data.index, language_index: 0 }])
            const speaker = findChild(panel, "speaker_selector")
            verify(speaker)
            compare(speaker.displayText, data.zh)
            UiText.english = true
            compare(speaker.displayText, data.en)
        }

        // The request for a speaker is read whole however narrow the field, in both languages;
        // a speaker's name keeps to one line.
        function test_a_speaker_request_is_read_whole_data() {
            // The panel of the smallest window the program allows, and of a wide one.
            return [{ tag: "narrowest window", width: 648 }, { tag: "wide window", width: 900 }]
        }
        function test_a_speaker_request_is_read_whole(data) {
            panel.width = data.width
            win.write_for_test("venue_several_outputs", true)
            win.write_for_test("venue_voice_rows", [{ device_options: ["A"], device_index: -1, language_index: 0 }])
            const value = findChild(panel, "speaker_value")
            verify(value)
            for (const english of [false, true]) {
                UiText.english = english
                compare(value.text, english ? "Choose an available announcement speaker" : "请选择可用的播报扬声器")
                tryVerify(() => !value.truncated, 1000, "cut at " + data.width + (english ? " in English" : ""))
                verify(value.lineCount <= 2)
                verify(value.contentHeight <= value.height - value.topPadding - value.bottomPadding + 1,
                       value.contentHeight + " > " + value.height)
                verify(value.contentWidth <= value.width - value.leftPadding - value.rightPadding + 1,
                       value.contentWidth + " > " + value.width)
            }
            win.write_for_test("venue_voice_rows", [{ device_options: ["Hi-Fi Cable Input (VB-Audio Hi-Fi Cable) with a long name"],
                                                      device_index: 0, language_index: 0 }])
            tryVerify(() => findChild(panel, "speaker_value") && findChild(panel, "speaker_value").lineCount === 1)
        }

        // A pick the program refuses, whether it sends the rows back unchanged, with other speakers
        // or nothing at all, leaves the field on the stored choice, the list's current entry
        // included; a pick it takes moves both.
        function test_a_refused_pick_shows_the_stored_choice_again_data() {
            const cases = []
            for (const field of ["language_selector", "speaker_selector"]) {
                for (const answer of ["nothing", "same rows", "new speakers", "taken"])
                    cases.push({ tag: field + ", " + answer, field: field, answer: answer })
            }
            return cases
        }
        function test_a_refused_pick_shows_the_stored_choice_again(data) {
            const row = (device, language) => [{ device_options: ["A", "B"], device_index: device, language_index: language }]
            win.write_for_test("venue_several_outputs", true)
            win.write_for_test("venue_target_language_options", ["English", "日本語"])
            win.write_for_test("venue_voice_rows", row(0, 0))
            win.venue_controller.venue_output_choice_requested.connect((o, f, c) => {
                if (data.answer === "same rows")
                    win.write_for_test("venue_voice_rows", row(0, 0))
                else if (data.answer === "new speakers")
                    win.write_for_test("venue_voice_rows", [{ device_options: ["A", "B", "C"], device_index: 0, language_index: 0 }])
                else if (data.answer === "taken")
                    win.write_for_test("venue_voice_rows", f === WindowEnums.VenueOutputField ? row(c, 0) : row(0, c))
            })
            const selector = findChild(panel, data.field)
            verify(selector)
            selector.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Down)
            compare(sent.length, 1, "the pick was sent")
            const shown = data.answer === "taken" ? 1 : 0
            const texts = data.field === "speaker_selector" ? ["A", "B"] : ["English", "日本語"]
            compare(selector.currentIndex, shown)
            compare(selector.displayText, texts[shown])
            // The next step down starts from what is shown.
            sent = []
            keyClick(Qt.Key_Down)
            compare(sent.length, shown === 0 ? 1 : 0, "a step from the stored entry")
        }

        function test_mode_buttons_follow_the_window() {
            const single = findChild(panel, "single_output_button")
            const multi = findChild(panel, "multi_output_button")
            compare(single.kind, "primary")
            compare(multi.kind, "ghost")
            compare(single.width, (696 - 8) / 2)
            compare(multi.x, (696 - 8) / 2 + 8)
            win.write_for_test("venue_several_outputs", true)
            compare(single.kind, "ghost")
            compare(multi.kind, "primary")
        }

        // A new output takes the keyboard onto its language when the add came from the keys; a
        // click leaves the focus where it was, and no ring appears in the new card.
        function test_the_keyboard_goes_to_a_new_output_only_after_a_key_data() {
            return [{ tag: "click", by_key: false }, { tag: "Space", by_key: true }, { tag: "Return", by_key: true, key: Qt.Key_Return }]
        }
        function test_the_keyboard_goes_to_a_new_output_only_after_a_key(data) {
            win.write_for_test("venue_several_outputs", true)
            win.write_for_test("venue_voice_rows", rows(1))
            win.write_for_test("venue_target_language_options", ["English", "日本語"])
            win.venue_controller.venue_output_add_requested.connect(() => win.write_for_test("venue_voice_rows", rows(win.venue.venue_voice_rows.length + 1)))
            const add = findChild(panel, "add_output_button")
            const list = findChild(panel, "MultiOutputRoutingList")
            // The keys were used last and the add button holds them, as after a walk with Tab.
            add.forceActiveFocus(Qt.TabFocusReason)
            verify(FocusRings.keyboard)
            if (data.by_key)
                keyClick(data.key !== undefined ? data.key : Qt.Key_Space)
            else
                mouseClick(add)
            compare(sent, ["add"])
            tryCompare(list, "row_count", 2)
            // The move, if any, happens once the new card is there.
            tryVerify(() => list.focus_after < 0)
            const cards = () => {
                const out = []
                for (let i = 0; i < list.children.length; ++i) {
                    if (list.children[i].objectName === "OutputRouteRow")
                        out.push(list.children[i])
                }
                return out
            }
            tryVerify(() => cards().length === 2)
            const selector = findChild(cards()[1], "language_selector")
            compare(selector.activeFocus, data.by_key)
            compare(selector.visualFocus, data.by_key)
            const ring = findChild(add, "focus_ring")
            compare(ring.visible, false, "the add button shows no ring")
        }

        function test_a_running_venue_locks_every_control() {
            win.write_for_test("venue_several_outputs", true)
            win.write_for_test("venue_voice_rows", rows(1))
            win.write_for_test("venue_live", true)
            const names = ["single_output_button", "multi_output_button", "add_output_button", "remove_output_button"]
            for (const name of names) {
                const button = findChild(panel, name)
                compare(button.enabled, false, name)
                compare(button.opacity, 0.45, name)
                press(button)
            }
            compare(findChild(panel, "language_selector").enabled, false)
            compare(findChild(panel, "speaker_selector").enabled, false)
            compare(sent, [])
        }
    }
}
