pragma Singleton
import QtQuick

// The interface language of the fixed texts: every text written into the UI is a (Chinese,
// English) pair, and pick() chooses by `english`. Bindings that call pick() follow a switch.
QtObject {
    property bool english: false

    function pick(zh: string, en: string): string {
        return english ? en : zh
    }
}
