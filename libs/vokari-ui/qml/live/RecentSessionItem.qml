import QtQuick
import Vokari.Ui

// One recent session: a click opens it in the history view. Highlighted while the history view
// shows exactly this session.
NavIcon {
    id: root
    objectName: "RecentSessionItem"

    property var window: null
    property var row: ({})
    property int row_index: 0

    readonly property string session_id: row && row.id !== undefined ? String(row.id) : ""

    width: 232
    height: 34
    icon: ""
    label: row && row.title !== undefined ? String(row.title) : ""
    active: window !== null && window.session.session_mode === 1 && window.history.archive_session_id === session_id
    onClicked: {
        if (!window)
            return
        window.session.session_mode = 1
        window.open_archive_session(session_id)
    }
}
