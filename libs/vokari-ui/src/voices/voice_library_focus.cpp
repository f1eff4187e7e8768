#include "vokari/ui/voice_library_focus.hpp"

#include <algorithm>

namespace vokari::ui {

namespace {

using Move = VoiceLibraryFocusMove;
using Kind = VoiceLibraryFocusMove::Kind;

Move close_button() { return {Kind::CloseButton, 0}; }
Move zone(int n) { return {Kind::Zone, n}; }
Move row(int i) { return {Kind::Row, i}; }

Move before_list(const VoiceLibraryTabState& s) {
    if (!s.doubao) return close_button();
    return zone(s.query_button_enabled ? 3 : 2);
}

Move after_list(const VoiceLibraryTabState& s) {
    return s.reference_enabled ? Move{Kind::ReferenceButton, 0} : close_button();
}

Move list_start(const VoiceLibraryTabState& s) { return s.rows > 0 ? row(0) : after_list(s); }

}  // namespace

VoiceLibraryFocusMove voice_library_tab(const VoiceLibraryTabState& s) {
    const int list_zone = s.doubao ? 4 : 3;
    const int n = std::max(0, s.rows);
    if (s.zone == 5) {
        if (s.shift) return n >= 1 ? row(n - 1) : before_list(s);
        return close_button();
    }
    if (s.confirmation_shown) {
        // Only the confirmation's buttons take Tab while it is shown; the confirm button only
        // while the voice could be used.
        if (s.zone == 99 && !s.query_busy && !s.session_active) return zone(100);
        return zone(99);
    }
    if (s.zone == list_zone) {
        if (s.shift) return s.selected_row <= 0 ? before_list(s) : row(s.selected_row - 1);
        if (s.selected_row + 1 < n) return row(s.selected_row + 1);
        return after_list(s);
    }
    if (s.shift) {
        if (s.zone == 0) {
            if (s.reference_enabled) return {Kind::ReferenceButton, 0};
            return n >= 1 ? row(n - 1) : before_list(s);
        }
        if (s.doubao) {
            if (s.zone == 3) return zone(2);
            if (s.zone == 2) return zone(1);
            return close_button();
        }
        if (s.zone == 2 && s.service_key_ready && !s.query_busy) return zone(1);
        return close_button();
    }
    if (!s.doubao) return list_start(s);
    if (s.zone == 0) return zone(1);
    if (s.zone == 1) return zone(2);
    if (s.zone == 2 && s.query_button_enabled) return zone(3);
    return list_start(s);
}

double voice_library_row_scroll(int row, double viewport_y, double visible_height) {
    const double top = 72.0 * row;
    const double bottom = 72.0 * (row + 1);
    if (-viewport_y > top) return static_cast<float>(-top);
    if (bottom > visible_height - viewport_y) return static_cast<float>(std::min(visible_height - bottom, 0.0));
    return viewport_y;
}

}  // namespace vokari::ui
