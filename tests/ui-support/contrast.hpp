// Contrast of what a screen draws, measured as WCAG ratios from the item tree: a text's colour
// against the rectangles painted under it, and a control's state and focus marks against theirs.
#pragma once

#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

#include "gallery.hpp"

class QQuickWindow;

namespace vokari::ui::gallery {

// The WCAG contrast ratio of two opaque colours, from 1 to 21.
double contrast_ratio(const QColor& a, const QColor& b);

// Every text under 4.5:1 (3:1 for large text), focus ring, field edge, chosen segment or slider
// mark under 3:1 on the window as it stands. Tabs through the window's focus chain to see every focus ring.
QStringList contrast_failures(QQuickWindow* window);

// Runs every scene in both themes and both interface languages at the window's smallest size
// (`smallest`, or the scene's own where that is smaller) and prints each failure. Returns the
// program's exit code.
int check_contrast(const MainWindow& w, const QString& prefix, const std::vector<Scene>& scenes, int settle_ms,
                   QSize smallest);

// One look of `scene` as check_contrast checks it, on the window as it stands; prints each failure
// and returns how many. `settled`: the screen has just settled at this look, so it settles again
// only if the window must shrink, and the focus goes back where it was after the Tab chain.
int contrast_look(const MainWindow& w, const QString& prefix, const Scene& scene, const QString& look, int settle_ms,
                  QSize smallest, bool settled);
void print_contrast_total(int failures, std::size_t scenes);

}  // namespace vokari::ui::gallery
