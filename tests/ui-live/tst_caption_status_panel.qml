import QtQuick
import QtTest
import Vokari.Ui

// The panel a busy session shows before its first caption: what it waits for, in which words,
// with which mark, and where its column sits in the session body.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        LiveWindow {}
    }

    TestCase {
        name: "CaptionStatusPanel"
        when: windowShown

        property var win: null

        function init() {
            win = createTemporaryObject(window_component, scene)
            win.write_for_test("access_mode", WindowEnums.Managed)
            win.write_for_test("service_provider", 0)
        }
        function cleanup() {
            UiText.english = false
            Theme.dark_mode = false
        }

        function panel() {
            return findChild(win.contentItem, "CaptionStatusPanel")
        }

        function test_texts_and_mark_by_state_data() {
            return [
                { tag: "preparing audio", preparing: true, phase: WindowEnums.Connecting, mode: 0, english: false,
                  line: "正在准备音频…", hint: "通常一两秒就好，连上后就开始聆听。", spinner: true },
                { tag: "connecting to doubao", preparing: false, phase: WindowEnums.Connecting, mode: 0, english: false,
                  line: "正在连接 豆包同声传译", hint: "通常一两秒就好，连上后就开始聆听。", spinner: true },
                { tag: "connecting in english", preparing: false, phase: WindowEnums.Connecting, mode: 0, english: true,
                  line: "Connecting to Doubao Interpreter",
                  hint: "Usually takes a second or two; listening starts once connected.", spinner: true },
                { tag: "listening", preparing: false, phase: WindowEnums.Live, mode: 0, english: false,
                  line: "正在聆听", hint: "有人开口后，字幕会按发言顺序出现在这里。", spinner: false },
                { tag: "listening in english", preparing: false, phase: WindowEnums.Live, mode: 0, english: true,
                  line: "Listening", hint: "Captions appear here in speaking order once someone talks.", spinner: false },
            ]
        }

        function test_texts_and_mark_by_state(data) {
            UiText.english = data.english
            win.write_for_test("english_ui", data.english)
            win.write_for_test("session_mode", data.mode)
            win.write_for_test("session_active", true)
            win.write_for_test("audio_preparing", data.preparing)
            win.write_for_test("session_phase", data.phase)
            tryVerify(() => panel() !== null)
            const p = panel()
            compare(findChild(p, "status_line").text, data.line)
            compare(findChild(p, "hint").text, data.hint)
            tryVerify(() => (findChild(p, "ConnectingSpinner") !== null) === data.spinner)
            tryVerify(() => (findChild(p, "ListeningWaveIcon") !== null) === !data.spinner)
            compare(findChild(p, "status_row").height, data.spinner ? 18 : 32)
            // The status line sits below the row: 116 + row + 8.
            tryCompare(findChild(p, "status_line"), "y", (data.spinner ? 18 : 32) + 8)
            compare(findChild(p, "status_column").y, 116)
        }

        // A service outside the four gives an empty name: the prefix keeps its trailing space.
        function test_an_unknown_service_leaves_the_prefix_alone() {
            win.write_for_test("session_active", true)
            win.write_for_test("session_phase", WindowEnums.Connecting)
            win.write_for_test("service_provider", 7)
            tryVerify(() => panel() !== null)
            compare(findChild(panel(), "status_line").text, "正在连接 ")
        }

        // The column is min(W - 64, 696) wide and centred; the hint at most 360 wide, centred in it.
        function test_column_and_hint_geometry() {
            win.write_for_test("session_active", true)
            win.write_for_test("session_phase", WindowEnums.Connecting)
            tryVerify(() => panel() !== null)
            const p = panel()
            const body_width = p.width
            const column = Math.min(body_width - 64, 696)
            compare(p.column_width, column)
            // The column's own padding of 32 is inside it: its content starts 32 in.
            compare(findChild(p, "status_column").x, (body_width - column) / 2 + 32)
            const inner = column - 64
            compare(findChild(p, "status_column").width, inner)
            const hint = findChild(p, "hint")
            compare(hint.width, Math.min(inner, 360))
            compare(hint.x, (inner - hint.width) / 2)
        }

        // The first caption row takes the panel away.
        function test_the_first_caption_removes_the_panel() {
            win.write_for_test("session_active", true)
            win.write_for_test("session_phase", WindowEnums.Live)
            tryVerify(() => panel() !== null)
            win.write_for_test("caption_rows", [{ original: "hello", translation: "你好", mine: true }])
            tryVerify(() => panel() === null)
        }
    }
}
