#pragma once
// Reads SVG path data ("M 1 1 L 5 5 A 2 2 0 0 1 7 3 Z") into a QPainterPath. The icons are
// written in it, in the coordinates of their view box.
#include <QPainterPath>
#include <QStringView>

#include <optional>

namespace vokari::ui {

// Commands M L H V C S Q T A Z in both cases. Arcs become cubic segments of at most 90 degrees.
// Malformed data gives nothing.
std::optional<QPainterPath> parse_svg_path(QStringView data);

}  // namespace vokari::ui
