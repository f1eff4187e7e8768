#pragma once
// The family the window writes its texts in, Latin and Chinese alike.
#include <QString>
#include <QStringList>

namespace vokari::ui {

// `system_family` where it writes both Latin and Chinese; otherwise the proportional family
// installed for Chinese that also writes Latin with the most weights, so that both scripts of a
// label come from one face at one weight (a Latin-only face leaves the Han characters to a
// fallback whose medium weight draws heavier than the Latin beside it). `system_family` when no
// family writes both. Needs the application's font database (a QGuiApplication).
QString interface_font_family(const QString& system_family);

// The Latin face the window sets ahead of `interface_family` when that family is a Chinese one: a
// Chinese face draws the punctuation both scripts share (’ ‘ “ ”) full-width, a gap inside an
// English word. Latin letters and that punctuation then come from the Latin face and Han from the
// Chinese one. Off Windows the first of the system's own Latin face and the common interface faces
// that has a medium cut (so that a label at weight 500 is not lighter than its Han), else the first
// of them; empty when `interface_family` writes no Chinese or no such face is installed.
QString latin_lead_family(const QString& interface_family);

// The window's family list for `interface_family`: the Latin lead (if any) ahead of it.
QStringList interface_families(const QString& interface_family);

// Makes `interface_family` the application's font behind its Latin lead; a text that names the
// lead alone (as the window's default family) still writes Chinese in `interface_family`.
void apply_interface_font(const QString& interface_family);

}  // namespace vokari::ui
