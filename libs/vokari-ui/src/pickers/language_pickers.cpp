/*
 * Works out which languages each picker may offer and which rows are chosen, then hands the result
 * to the window's devices controller. Both apply functions fill a plain struct from the language
 * list and pass it over in one call. Positions in the given list serve as row numbers, with -1 for
 * a language that is absent or may not be chosen.
 */
#include "vokari/ui/language_pickers.hpp"

#include "vokari/ui/window_states.hpp"
#include "vokari/ui/devices_controller.hpp"

#include <QQuickWindow>
#include <QVariant>
#include <algorithm>

namespace vokari::ui::languages {

// A row can be a source when it is the current target or pairs with it, and a target by the same
// test against the current source. With the list en, zh, ja, source en, target zh and only en and
// zh pairing, en gets 0 and 0, zh gets 1 and 1, ja gets -1 and -1.
std::vector<LanguagePickerItem> language_picker_rows(const std::vector<SpeechLanguage>& list, const QString& source,
                                                     const QString& target, const BothDirections& both_directions) {
    std::vector<LanguagePickerItem> rows;
    rows.reserve(list.size());
    // An empty both_directions pairs nothing, which leaves each side only the other side's current
    // language.
    const auto pairs = [&](const QString& a, const QString& b) { return both_directions && both_directions(a, b); };
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const SpeechLanguage& l = list[static_cast<size_t>(i)];
        LanguagePickerItem row;
        row.chinese_name = l.chinese_name;
        row.code = l.code;
        row.english_name = l.english_name;
        row.native_name = l.native_name;
        row.source_row = l.code == target || pairs(l.code, target) ? i : -1;
        row.target_row = l.code == source || pairs(l.code, source) ? i : -1;
        rows.push_back(std::move(row));
    }
    return rows;
}

QList<double> source_candidates(const std::vector<LanguagePickerItem>& rows) {
    QList<double> out;
    for (const auto& r : rows)
        if (r.source_row >= 0) out.push_back(r.source_row);
    return out;
}

QList<double> target_candidates(const std::vector<LanguagePickerItem>& rows) {
    QList<double> out;
    for (const auto& r : rows)
        if (r.target_row >= 0) out.push_back(r.target_row);
    return out;
}

int index_of(const std::vector<SpeechLanguage>& list, const QString& code) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const SpeechLanguage& l) { return l.code == code; });
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void apply_language_pickers(const MainWindow& window, const std::vector<SpeechLanguage>& list,
                            const QString& source, const QString& target, const BothDirections& both_directions) {
    LanguageCatalogueShown shown;
    shown.rows = language_picker_rows(list, source, target, both_directions);
    shown.source_row = index_of(list, source);
    shown.target_row = index_of(list, target);
    window.devices_controller().show_language_catalogue(shown);
}

void apply_qwen_language_pickers(const MainWindow& window, const std::vector<SpeechLanguage>& inputs,
                                 int output_count, const RouteCodes& routes) {
    // Outputs are the leading inputs, so the count must stay within the list for the iterators
    // below: with 5 inputs, -3 becomes 0 and 9 becomes 5.
    const int outputs = std::clamp(output_count, 0, static_cast<int>(inputs.size()));
    const std::vector<SpeechLanguage> output_list(inputs.begin(), inputs.begin() + outputs);
    LanguageSlotsShown shown;
    for (const auto& l : inputs) {
        shown.input_names.push_back(l.native_name);
        shown.input_chinese_names.push_back(l.chinese_name);
        shown.input_english_names.push_back(l.english_name);
    }
    for (const auto& l : output_list) {
        shown.output_names.push_back(l.native_name);
        shown.output_chinese_names.push_back(l.chinese_name);
        shown.output_english_names.push_back(l.english_name);
    }
    // Slots 0 and 2 take inputs, 1 and 3 outputs; a code outside its list has no row.
    for (size_t slot = 0; slot < routes.size(); ++slot) {
        const auto& list = slot % 2 == 0 ? inputs : output_list;
        // With 2 outputs, a code at input position 3 gives 3 in slot 0 but -1 in slot 1.
        shown.indexes.push_back(index_of(list, routes[slot]));
    }
    window.devices_controller().show_language_slots(shown);
}

}  // namespace vokari::ui::languages
