import QtQuick
import QtTest
import Vokari.Ui

// The workspace page on the real window: the sidebar, the content switching and the history view.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        MainWindow { width: 1280; height: 880 }
    }

    TestCase {
        id: test
        name: "Workspace"
        when: windowShown

        property var win: null

        function init() {
            win = createTemporaryObject(window_component, scene)
            win.startup_state_loaded = true
            win.signed_in = true
            win.show()
            verify(waitForRendering(win.contentItem))
        }
        function cleanup() {
            Theme.dark_mode = false
            UiText.english = false
        }

        function page() {
            return findChild(win.contentItem, "WorkspacePage")
        }

        function test_page_fills_the_window_with_a_252_px_sidebar() {
            const p = page()
            verify(p)
            compare(p.width, win.width)
            const side = findChild(p, "sidebar")
            compare(side.width, 252)
            compare(findChild(p, "content_area").x, 252)
        }
    }
}
