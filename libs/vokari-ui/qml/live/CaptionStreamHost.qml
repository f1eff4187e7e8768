import QtQuick
import Vokari.Ui

// Holds the caption stream. The stream is built anew when the session fails or the mode changes
// (it then starts at the top, headed by the notice), but not for new captions: those change its
// list in place, so a reader scrolled up keeps their place.
Item {
    id: root
    objectName: "CaptionStreamHost"

    required property MainWindowInterface window

    Repeater {
        model: root.window ? [{ failed: root.window.session.current_connection_failed, mode: root.window.session.session_mode }] : []
        delegate: CaptionStream {
            required property var modelData
            window: root.window
            connection_lost: modelData.failed
            width: root.width
            height: root.height
        }
    }
}
