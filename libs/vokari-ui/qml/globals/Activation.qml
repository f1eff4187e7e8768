pragma Singleton
import QtQuick

// The keys that activate a focused control: Space and Return (Qt reports Return as "\r", and
// Enter on the keypad as its own key, so key codes are compared, never texts). Other keys are
// left for the enclosing scope.
QtObject {
    function is_activation_key(event): bool {
        return event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter
    }

    function handle(event, action) {
        event.accepted = is_activation_key(event)
        if (event.accepted)
            action()
    }
}
