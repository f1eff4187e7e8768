#include "voice_library_model.hpp"

#include <cstddef>

namespace vokari::ui {

QVariant VoiceLibraryModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const VoiceLibraryRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case IdRole: return row.id;
    case NameRole: return row.name;
    case DetailRole: return row.detail;
    case StateFlagRole: return row.state_flag;
    case CompatibleRole: return row.compatible;
    case InUseRole: return row.in_use;
    default: return {};
    }
}

QHash<int, QByteArray> VoiceLibraryModel::roleNames() const {
    return {{IdRole, "row_id"},         {NameRole, "name"},      {DetailRole, "detail"},
            {StateFlagRole, "state_flag"}, {CompatibleRole, "compatible"}, {InUseRole, "in_use"}};
}

bool VoiceLibraryModel::show(std::vector<VoiceLibraryRow> rows) {
    if (rows == rows_) return false;
    const int before = count();
    // Voices without ids share one empty id, so they start the list over.
    follow(rows_, std::move(rows), [](const VoiceLibraryRow& row) -> const QString& { return row.id; });
    if (count() != before) emit count_changed();
    return true;
}

}  // namespace vokari::ui
