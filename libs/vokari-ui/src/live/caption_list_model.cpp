#include "caption_list_model.hpp"

#include <QJSValue>
#include <QVariantMap>

namespace vokari::ui {

namespace {

std::vector<LiveCaption> to_captions(const QVariant& value) {
    QVariant plain = value;
    if (plain.canConvert<QJSValue>()) plain = plain.value<QJSValue>().toVariant();
    std::vector<LiveCaption> out;
    const QVariantList list = plain.toList();
    out.reserve(static_cast<std::size_t>(list.size()));
    for (const QVariant& item : list) {
        const QVariantMap row = item.toMap();
        out.push_back({row.value(QStringLiteral("original")).toString(),
                       row.value(QStringLiteral("translation")).toString(),
                       row.value(QStringLiteral("mine")).toBool()});
    }
    return out;
}

bool continues(const std::vector<LiveCaption>& shown, std::size_t from, const std::vector<LiveCaption>& next) {
    const std::size_t overlap = std::min(shown.size() - from, next.size());
    for (std::size_t i = 0; i < overlap; ++i) {
        const LiveCaption& a = shown[from + i];
        const LiveCaption& b = next[i];
        if (a.mine != b.mine) return false;
        if (i + 1 < overlap && !(a == b)) return false;
    }
    return true;
}

}  // namespace

CaptionSync match_snapshot(const std::vector<LiveCaption>& shown, const std::vector<LiveCaption>& next) {
    if (shown.empty()) return {false, 0, 0};
    if (next.empty()) return {true, 0, 0};
    for (std::size_t from = 0; from < shown.size(); ++from) {
        // A snapshot that shares no row with the old one is a new session, not a continuation.
        if (continues(shown, from, next) && shown[from].mine == next[0].mine &&
            (shown.size() - from > 1 || shown[from].original.isEmpty() || next[0].original.startsWith(shown[from].original) ||
             shown[from] == next[0])) {
            const int kept = static_cast<int>(std::min(shown.size() - from, next.size()));
            return {false, static_cast<int>(from), kept};
        }
    }
    return {true, 0, 0};
}

int CaptionListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant CaptionListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
    const LiveCaption& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case OriginalRole: return row.original;
    case TranslationRole: return row.translation;
    case MineRole: return row.mine;
    default: return {};
    }
}

QHash<int, QByteArray> CaptionListModel::roleNames() const {
    return {{OriginalRole, "original"}, {TranslationRole, "translation"}, {MineRole, "mine"}};
}

void CaptionListModel::set_rows(const QVariant& rows) {
    source_ = rows;
    std::vector<LiveCaption> next = to_captions(rows);
    const int before = count();
    const CaptionSync sync = match_snapshot(rows_, next);
    if (sync.reset) {
        beginResetModel();
        rows_ = std::move(next);
        endResetModel();
        ++resets_;
    } else {
        if (sync.dropped > 0) {
            beginRemoveRows({}, 0, sync.dropped - 1);
            rows_.erase(rows_.begin(), rows_.begin() + sync.dropped);
            endRemoveRows();
        }
        if (count() > sync.kept) {
            beginRemoveRows({}, sync.kept, count() - 1);
            rows_.resize(static_cast<std::size_t>(sync.kept));
            endRemoveRows();
        }
        for (int i = 0; i < sync.kept; ++i) {
            auto& slot = rows_[static_cast<std::size_t>(i)];
            if (!(slot == next[static_cast<std::size_t>(i)])) {
                slot = next[static_cast<std::size_t>(i)];
                emit dataChanged(index(i), index(i));
            }
        }
        if (next.size() > rows_.size()) {
            beginInsertRows({}, count(), static_cast<int>(next.size()) - 1);
            rows_.insert(rows_.end(), next.begin() + count(), next.end());
            endInsertRows();
        }
    }
    emit rows_changed();
    if (count() != before) emit count_changed();
}

}  // namespace vokari::ui
