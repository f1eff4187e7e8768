#pragma once
// The application's icon: the product's mark.
#include <QImage>

namespace vokari::ui {

// The icon in a square of `size` pixels (its design space is 1024 × 1024).
QImage window_icon(int size);

}  // namespace vokari::ui
