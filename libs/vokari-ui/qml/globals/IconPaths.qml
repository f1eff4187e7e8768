pragma Singleton
import QtQuick

// Path data of every line drawing, in a 24 × 24 view box unless noted. Shared by the icon sets
// so that a drawing used in two sets is written once.
QtObject {
    // Line icons of IconView
    readonly property string search: "M11 4 A7 7 0 1 1 11 18 A7 7 0 1 1 11 4 M20 20 L16.5 16.5"
    readonly property string download: "M12 4 L12 15 M7 10 L12 15 L17 10 M5 20 L19 20"
    readonly property string wave: "M4 10 L4 14 M8 7 L8 17 M12 4 L12 20 M16 8 L16 16 M20 10 L20 14"
    readonly property string trash: "M4 7 L20 7 M10 11 L10 17 M14 11 L14 17 M6 7 L7 20 L17 20 L18 7 M9 7 L9 4 L15 4 L15 7"
    readonly property string close: "M6 6 L18 18 M18 6 L6 18"
    readonly property string copy: "M11 9 L18 9 A2 2 0 0 1 20 11 L20 18 A2 2 0 0 1 18 20 L11 20 A2 2 0 0 1 9 18 L9 11 A2 2 0 0 1 11 9 Z"
        + " M5 15 L5 5 A2 2 0 0 1 7 3 L17 3"
    readonly property string refresh: "M20 11 A8 8 0 0 0 5.1 8 M4 5 L4 9 L8 9 M4 13 A8 8 0 0 0 18.9 16 M20 19 L20 15 L16 15"
    readonly property string play: "M8 5 L8 19 L19 12 Z"
    readonly property string stop: "M9 7 L15 7 A2 2 0 0 1 17 9 L17 15 A2 2 0 0 1 15 17 L9 17 A2 2 0 0 1 7 15 L7 9 A2 2 0 0 1 9 7 Z"

    // Card icons
    readonly property string wallet: "M5 4 L19 4 L19 7 M4 7 L20 7 L20 20 L4 20 Z M20 11 L15 11 L15 16 L20 16 M16.5 13.5 L16.51 13.5"
    readonly property string return_key: "M20 4 L20 11 A3 3 0 0 1 17 14 L4 14 M9 9 L4 14 L9 19"
    readonly property string mic: "M12 3 C10.34 3 9 4.34 9 6 L9 12 C9 13.66 10.34 15 12 15 C13.66 15 15 13.66 15 12 L15 6"
        + " C15 4.34 13.66 3 12 3 Z M5 11 A7 7 0 0 0 19 11 M12 18 L12 21"
    readonly property string speaker: "M11 5 L6 9 L3 9 L3 15 L6 15 L11 19 Z M15.5 8.5 A5 5 0 0 1 15.5 15.5 M18.5 5.5 A9 9 0 0 1 18.5 18.5"
    readonly property string key: "M8 11 A4 4 0 1 1 8 19 A4 4 0 1 1 8 11 M10.8 12.2 L19 4 M16 7 L19 10 M14 9 L16 11"
    readonly property string card: "M6 6 L18 6 A2 2 0 0 1 20 8 L20 16 A2 2 0 0 1 18 18 L6 18 A2 2 0 0 1 4 16 L4 8 A2 2 0 0 1 6 6 Z"
        + " M8 10 L8 14 M12 10 L12 14 M16 10 L16 14"
    readonly property string monitor_square: "M3 4 L21 4 L21 16 L3 16 Z M8 20 L16 20 M12 16 L12 20"
    readonly property string user: "M12 3 A4 4 0 1 1 12 11 A4 4 0 1 1 12 3 M4 21 L4 19 A8 8 0 0 1 20 19 L20 21"
    readonly property string shield: "M12 3 L5 6 L5 12 C5 16.5 8 19.5 12 21 C16 19.5 19 16.5 19 12 L19 6 Z"
    readonly property string alert: "M12 3 A9 9 0 1 1 12 21 A9 9 0 1 1 12 3 M12 8 L12 13 M12 16.5 L12 16.51"

    // Navigation icons
    readonly property string contact: "M5 4 L19 4 A2 2 0 0 1 21 6 L21 15 A2 2 0 0 1 19 17 L10 17 L4 21 L4 17 A2 2 0 0 1 3 15"
        + " L3 6 A2 2 0 0 1 5 4 Z M7 9 L17 9 M7 13 L14 13"
    readonly property string clock: "M12 3 A9 9 0 1 1 12 21 A9 9 0 1 1 12 3 M12 7 L12 12 L15 14"
    readonly property string settings: "M4 6 L14 6 M18 6 L20 6 M4 12 L8 12 M12 12 L20 12 M4 18 L16 18"
        + " M16 4 A2 2 0 1 1 16 8 A2 2 0 1 1 16 4 M10 10 A2 2 0 1 1 10 14 A2 2 0 1 1 10 10"
        + " M18 16 A2 2 0 1 1 18 20 A2 2 0 1 1 18 16"
    readonly property string globe: "M12 3 A9 9 0 1 1 12 21 A9 9 0 1 1 12 3 M3 12 L21 12 M12 3 A14 14 0 0 1 12 21"
        + " M12 3 A14 14 0 0 0 12 21"
    readonly property string headphones: "M3 18 L3 12 A9 9 0 0 1 21 12 L21 18 M21 19 A2 2 0 0 1 19 21 L18 21 L18 15 L21 15 Z"
        + " M3 19 A2 2 0 0 0 5 21 L6 21 L6 15 L3 15 Z"
    readonly property string monitor_rounded: "M5 4 L19 4 A2 2 0 0 1 21 6 L21 14 A2 2 0 0 1 19 16 L5 16 A2 2 0 0 1 3 14"
        + " L3 6 A2 2 0 0 1 5 4 Z M8 20 L16 20 M12 16 L12 20"
    readonly property string receipt: "M5 3 L19 3 L19 21 L16 19 L13 21 L10 19 L7 21 L5 19 Z M8 8 L16 8 M8 12 L16 12 M8 16 L13 16"

    // Marks of the button and the option row
    readonly property string check: "M5 12 L10 17 L19 7"
    readonly property string swap: "M4 8 L19 8 M15 4 L19 8 L15 12 M20 16 L5 16 M9 12 L5 16 L9 20"
    readonly property string sun: "M12 8 A4 4 0 1 1 12 16 A4 4 0 1 1 12 8 M12 2 L12 4 M12 20 L12 22 M4.9 4.9 L6.3 6.3"
        + " M17.7 17.7 L19.1 19.1 M2 12 L4 12 M20 12 L22 12 M4.9 19.1 L6.3 17.7 M17.7 6.3 L19.1 4.9"
    readonly property string moon: "M20 14.5 A8 8 0 0 1 9.5 4 A8 8 0 1 0 20 14.5 Z"

    // 10 × 6: the down chevron
    readonly property string chevron_down: "M1 1 L5 5 L9 1"
    // 8 × 6: the arrows of the page scroll bar
    readonly property string arrow_up: "M0 6 L4 0 L8 6 Z"
    readonly property string arrow_down: "M0 0 L4 6 L8 0 Z"
    // 18 × 18: the turning arc of the busy indicator, a quarter circle over the top
    readonly property string busy_arc: "M3 3 Q4.5378017 1.2568454 6.768901 0.60891247 Q9 -0.03902054 11.231098 0.60891247"
        + " Q13.462197 1.2568452 14.999174 2.9990635"
}
