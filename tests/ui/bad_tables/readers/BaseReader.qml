// A screen that shows the base table's one state, so that only the entry under test goes unread.
import QtQuick

Text {
    property var window
    text: window.session.session_active ? "on" : "off"
}
