#pragma once
// The voice library's own Tab order. Its keyboard stops are numbered zones: 0 the close button,
// 1 to 3 the Doubao query panel (switch, text field, query button), the list (3 for Qwen, 4 for
// Doubao), 5 the reference-audio button, 99 and 100 the postpaid confirmation's two buttons.
// The page records the zone that took the focus; a Tab press asks the voices controller where
// the focus goes, by these rules.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui {

// What the page knows when Tab is pressed.
struct VoiceLibraryTabState {
    int zone = 0;
    bool shift = false;
    bool doubao = false;
    int rows = 0;
    int selected_row = 0;
    bool confirmation_shown = false;
    bool query_busy = false;
    bool session_active = false;
    bool service_key_ready = false;
    bool query_button_enabled = false;
    bool reference_enabled = false;
};

// Where the focus goes: the close button, the reference button, a zone of the query panel or
// the confirmation (by request), or a row of the list.
struct VoiceLibraryFocusMove {
    enum class Kind { CloseButton, ReferenceButton, Zone, Row };
    Kind kind = Kind::CloseButton;
    int value = 0;
    bool operator==(const VoiceLibraryFocusMove&) const = default;
};

VoiceLibraryFocusMove voice_library_tab(const VoiceLibraryTabState& s);
// The viewport y (0 at the top, negative below) that shows row `row` of 72 px rows.
double voice_library_row_scroll(int row, double viewport_y, double visible_height);

class VoiceLibraryFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit VoiceLibraryFocus(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE double row_scroll(int row, double viewport_y, double visible_height) const {
        return voice_library_row_scroll(row, viewport_y, visible_height);
    }
};

}  // namespace vokari::ui
