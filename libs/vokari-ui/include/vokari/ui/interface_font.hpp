#pragma once
// The family the window writes its texts in, Latin and Chinese alike.
#include <QString>

namespace vokari::ui {

// `system_family` where it writes both Latin and Chinese; otherwise the proportional family
// installed for Chinese that also writes Latin with the most weights, so that both scripts of a
// label come from one face at one weight (a Latin-only face leaves the Han characters to a
// fallback whose medium weight draws heavier than the Latin beside it). `system_family` when no
// family writes both. Needs the application's font database (a QGuiApplication).
QString interface_font_family(const QString& system_family);

}  // namespace vokari::ui
