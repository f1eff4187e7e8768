#pragma once
// The refill of the language picker's models on the main window. The application hands over a
// service's language list with the speech catalogue's names, the current direction and the
// service's pair rule; the window's pickers then show exactly that.
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/window_types.hpp"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

namespace vokari::ui::languages {

// One language of a service's list, with its names from the speech-language catalogue.
struct SpeechLanguage {
    QString code;
    QString chinese_name;
    QString english_name;
    QString native_name;
};

// True when the service translates a into b and b into a.
using BothDirections = std::function<bool(const QString& a, const QString& b)>;

// The four route languages: speak input, speak output, listen input, listen output.
using RouteCodes = std::array<QString, 4>;

// One row per language of `list`, in list order; a row may be the source when it is the current
// target itself (choosing it swaps the sides) or pairs with the target both ways, and likewise
// for the target.
std::vector<LanguagePickerItem> language_picker_rows(const std::vector<SpeechLanguage>& list, const QString& source,
                                                     const QString& target, const BothDirections& both_directions);
// Ascending rows that may be chosen as the source / as the target.
QList<double> source_candidates(const std::vector<LanguagePickerItem>& rows);
QList<double> target_candidates(const std::vector<LanguagePickerItem>& rows);
// The row of `code` in `list`, -1 when absent.
int index_of(const std::vector<SpeechLanguage>& list, const QString& code);

// Catalogue mode: writes the rows and the current rows, sets language_catalogue_mode and clears slot_languages_active.
void apply_language_pickers(const MainWindow& window, const std::vector<SpeechLanguage>& list,
                            const QString& source, const QString& target, const BothDirections& both_directions);

// Slot mode: `inputs` is the input-language list; its first `output_count` entries are the
// output-language list. Writes the slot lists, the four indexes (-1 for a code not in its list),
// labels and the two summaries; closes an open picker; sets slot_languages_active last.
void apply_qwen_language_pickers(const MainWindow& window, const std::vector<SpeechLanguage>& inputs,
                                 int output_count, const RouteCodes& routes);

}  // namespace vokari::ui::languages
