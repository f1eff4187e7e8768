import QtQuick
import Vokari.Ui

// One recent session: a click opens it in the history view. Highlighted while the history view
// shows exactly this session.
NavIcon {
    id: root
    objectName: "RecentSessionItem"

    // The session mode (the history view when it shows this session), and the session that view
    // shows; null before a host hands them in.
    required property SessionState session
    required property HistoryController history
    // The session's row of the list (the model's roles).
    required property string session_id
    required property string title

    width: 232
    height: 34
    icon: ""
    label: title
    active: session !== null && history !== null && session.session_mode === WindowEnums.Archive && history.open_session_id === session_id

    // The host switches to the history view and has the application open the session.
    signal open_requested(string session_id)

    onClicked: {
        if (session)
            open_requested(session_id)
    }
}
