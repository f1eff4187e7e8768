import QtQuick
import Vokari.Ui

// The card for linking a second sign-in method or signing in again; hosted by the landing screen.
Item {
    property var window: null
    width: 450
    height: 620
}
