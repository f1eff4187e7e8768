#include "vokari/ui/voice_training_focus.hpp"

namespace vokari::ui {

int voice_training_tab(const VoiceTrainingTabState& s) {
    const int n = s.slot;
    if (s.shift) {
        if (n == 0) return 10;
        if (n == 10 && !s.doubao) return s.can_submit ? 8 : 4;
        if (n == 9 && !s.can_submit) return 7;
        if (n == 8 && !s.doubao) return 4;
        return n - 1;
    }
    if (n == 4 && !s.doubao) return s.can_submit ? 8 : 10;
    if (n == 7 && !s.can_submit) return 9;
    if (n == 8 && !s.doubao) return 10;
    return n + 1;
}

}  // namespace vokari::ui
