import QtQuick
import Vokari.Ui

// Puts the connection-lost notice at the head of the caption list and wires it to the stream.
ConnectionLostNotice {
    objectName: "ConnectionLostNoticeHost"
    property var stream: null
    property real entry_width: 0
    width: Math.max(Math.min(entry_width, 760) - 64, 0)
    message: stream ? stream.failure_message : ""
    service_name: stream ? stream.service_name : ""
    kind: stream ? stream.failure_kind : WindowEnums.CauseUnknown
    detail_shown_elsewhere: stream ? stream.failure_said_by_dialog : false
    onRetry: if (stream) stream.retry()
    onCheck_service_and_key: if (stream) stream.check_service_and_key(settings_page)
}
