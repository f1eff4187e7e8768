import QtQuick
import Vokari.Ui

// The failed session reported at the top of the console: the shared connection-lost notice, with
// retry doing what the start/stop control does and the other action opening the service settings.
Item {
    id: root

    required property MainWindowInterface window

    implicitHeight: notice.item ? Math.max((notice.item as Item).implicitHeight, (notice.item as Item).height) : 0
    height: implicitHeight

    function retry() {
        if (window)
            window.session_controller.reconnect()
    }
    function check_service(page) {
        if (window)
            window.navigation.open_settings(page === undefined ? WindowEnums.ServicePage : page)
    }

    Loader {
        id: notice
        width: root.width
        sourceComponent: ConnectionLostNotice {}
    }
    Binding {
        target: notice.item
        when: notice.item !== null
        property: "message"
        value: root.window ? root.window.session.live_error_text : ""
    }
    Binding {
        target: notice.item
        when: notice.item !== null
        property: "detail_shown_elsewhere"
        value: root.window ? root.window.session.session_stopped_visible : false
    }
    Binding {
        target: notice.item
        when: notice.item !== null
        property: "kind"
        value: root.window ? root.window.session.session_stopped_advice : WindowEnums.CauseUnknown
    }
    Binding {
        target: notice.item
        when: notice.item !== null
        property: "service_name"
        value: root.window ? root.window.history.active_service_name : ""
    }
    Connections {
        target: notice.item
        ignoreUnknownSignals: true
        function onRetry() { root.retry() }
        function onCheck_service_and_key() { root.check_service((notice.item as ConnectionLostNotice).settings_page) }
    }
}
