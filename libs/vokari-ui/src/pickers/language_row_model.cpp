/*
 * Serves the language rows to QML by role and through name(), and takes new catalogues through
 * show_state(). A call that really changes the rows raises the revision, which tells bindings on
 * name() to read again, since a plain method call has no change signal of its own.
 */
#include "language_row_model.hpp"

#include <cstddef>

namespace vokari::ui {

QVariant LanguageRowModel::data(const QModelIndex& index, int role) const {
    // The list is flat, so an index with a parent is refused; past this check the row is in range
    // for rows_.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const LanguagePickerItem& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case CodeRole: return row.code;
    case NativeNameRole: return row.native_name;
    case ChineseNameRole: return row.chinese_name;
    case EnglishNameRole: return row.english_name;
    case SourceRowRole: return row.source_row;
    case TargetRowRole: return row.target_row;
    default: return {};
    }
}

QHash<int, QByteArray> LanguageRowModel::roleNames() const {
    return {{CodeRole, "code"},
            {NativeNameRole, "native_name"},
            {ChineseNameRole, "chinese_name"},
            {EnglishNameRole, "english_name"},
            {SourceRowRole, "source_row"},
            {TargetRowRole, "target_row"}};
}

QString LanguageRowModel::name(int row, bool english) const {
    if (row < 0 || row >= count()) return {};
    const LanguagePickerItem& item = rows_[static_cast<std::size_t>(row)];
    return english ? item.english_name : item.chinese_name;
}

void LanguageRowModel::show_state(const QVariant& rows) {
    // follow_state edits rows_ in place, so the old rows are copied first to tell afterwards
    // whether they changed.
    const std::vector<LanguagePickerItem> before = rows_;
    // Rows without codes (a bare pair) share one empty code, so they start the list over.
    follow_state(rows_, rows, [](const LanguagePickerItem& row) -> const QString& { return row.code; });
    if (rows_ == before) return;
    ++revision_;
    emit revision_changed();
}

}  // namespace vokari::ui
