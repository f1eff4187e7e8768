import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The console's suggestion to install the optional Hi-Fi Cable: opens the cable guide at entry 3.
// Never dimmed.
Button {
    id: root

    // The window whose states the row shows and whose actions it runs; a hosting panel hands it
    // in once the row exists, so it is null until then.
    property MainWindowInterface window: null
    // Width of the console page.
    property real page_width: 0

    objectName: "HifiCableSuggestion"
    kind: "link"
    width: SetupFunctions.column_width(page_width, 80)
    height: 36
    implicitWidth: 80
    Layout.minimumHeight: 36
    Layout.maximumHeight: 36
    label_alignment: Text.AlignLeft
    font_size: 14
    text: UiText.english ? "For a better experience, install Hi-Fi Cable (optional)"
                            : "为了更好的体验，建议安装 Hi-Fi Cable（可跳过）"
    onClicked: if (window) window.wizard_controller.open_hifi_guide(WindowEnums.SuggestionEntry)

    HighlightTargetPublisher {
        item: root
        window: root.window
        entry: WindowEnums.SuggestionEntry
    }
}
