/*
 * Serves one record's captions to QML as a flat list and tells the views what changed. The rows
 * are replaced in two ways: show compares old and new by place and tells only the differences,
 * while start_over resets the whole list. Both emit count_changed last, and only if the number of
 * rows differs.
 */
#include "archive_caption_model.hpp"

#include <cstddef>

namespace vokari::ui {

int ArchiveCaptionModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant ArchiveCaptionModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const ArchiveCaptionRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case OriginalRole: return row.original;
    case SourceLanguageRole: return row.source_language;
    case TargetLanguageRole: return row.target_language;
    case TimeRole: return row.time;
    case TranslationRole: return row.translation;
    case MineRole: return row.mine;
    case VenueRole: return row.venue;
    default: return {};
    }
}

QHash<int, QByteArray> ArchiveCaptionModel::roleNames() const {
    return {{OriginalRole, "original"},
            {SourceLanguageRole, "source_language"},
            {TargetLanguageRole, "target_language"},
            {TimeRole, "time"},
            {TranslationRole, "translation"},
            {MineRole, "mine"},
            {VenueRole, "venue"}};
}

void ArchiveCaptionModel::show(std::vector<ArchiveCaptionRow> rows) {
    // Read before follow_places edits rows_. Going from three captions to five tells changes among
    // rows 0 to 2, then inserts rows 3 to 4.
    const int before = count();
    follow_places(rows_, std::move(rows));
    if (count() != before) emit count_changed();
}

void ArchiveCaptionModel::start_over(std::vector<ArchiveCaptionRow> rows) {
    const std::size_t before = rows_.size();
    if (before == 0 && rows.empty()) return;
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    if (rows_.size() != before) emit count_changed();
}

}  // namespace vokari::ui
