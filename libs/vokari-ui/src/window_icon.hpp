#pragma once
// The application's icon, drawn from its vector description.
#include <QImage>

namespace vokari::ui {

// The icon in a square of `size` pixels (its design space is 1024 × 1024).
QImage window_icon(int size);

}  // namespace vokari::ui
