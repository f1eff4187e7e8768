/*
 * Computes where the tour's card and its arrow go, clamping each so that it keeps its margins.
 */
#include "vokari/ui/tour_placement.hpp"

#include <algorithm>

namespace vokari::ui::tour_placement {

double card_x(double target_x, double window_width, double card_width) {
    return std::max(24.0, std::min(target_x, window_width - card_width - 24.0));
}

// Step 0 goes below its target, other steps above. A target at 100 of height 40 gives 152. The
// minimum of 60 wins over the bottom margin.
double card_y(int step, double target_y, double target_height, double window_height, double card_height) {
    const double candidate = step == 0 ? target_y + target_height + 12.0 : target_y - card_height - 12.0;
    return std::max(60.0, std::min(candidate, window_height - card_height - 20.0));
}

double arrow_y(int step, double card_height) { return step == 0 ? -7.0 : card_height - 1.0; }

double arrow_x(double target_x, double card_x, double card_width) {
    return std::max(16.0, std::min(24.0 + target_x - card_x, card_width - 32.0));
}

}  // namespace vokari::ui::tour_placement
