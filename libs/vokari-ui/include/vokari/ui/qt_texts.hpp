#pragma once
// Qt's own words (its dialogs' buttons and labels) in the interface language.
#include <QString>

class QQmlEngine;
class QQuickWindow;

namespace vokari::ui {

// Loads Qt's translations for Chinese, or drops them for English, and has `window` (of `engine`)
// write Qt's words again. Where the system has no translations of Qt, Qt's words stay English.
void follow_qt_language(QQuickWindow& window, QQmlEngine& engine, bool english);

#ifdef VOKARI_TEST_SEAMS
// The folder Qt's translations are read from, instead of Qt's own; empty restores Qt's.
void set_qt_translations_folder_for_test(const QString& folder);
#endif

}  // namespace vokari::ui
