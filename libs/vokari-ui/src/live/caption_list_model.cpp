#include "caption_list_model.hpp"

#include <QJSValue>
#include <QQmlEngine>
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

bool LiveRows::apply(const CaptionChanges& changes, LiveRowsObserver& observer) {
    bool times_changed = false;
    auto end = [this] { return base + rows.size(); };
    auto start_over = [&](std::size_t from) {
        observer.about_to_reset();
        rows.clear();
        times.clear();
        base = from;
        observer.reset_done();
        times_changed = true;
    };
    if (changes.session == 0) {
        ended = std::max(ended, session);
        if (!rows.empty()) start_over(0);
        return times_changed;
    }
    if (changes.session <= ended) return false;
    if (changes.session != session) {
        if (!rows.empty()) start_over(0);
        session = changes.session;
        base = 0;
    }
    for (const CaptionChange& change : changes.rows) {
        LiveCaption caption{change.original, change.translation, change.mine, change.language};
        if (change.added) {
            if (change.row != end()) start_over(change.row);
            // The oldest row goes before the new one comes: a list view told of a row added past
            // the limit and then of the first one gone makes the new row's item at the old count,
            // past the end, where it stays empty and the view stops following.
            if (rows.size() >= limit) {
                observer.about_to_remove(0, 0);
                rows.erase(rows.begin());
                times.removeFirst();
                ++base;
                observer.remove_done();
            }
            const int at = static_cast<int>(rows.size());
            observer.about_to_insert(at, at);
            rows.push_back(std::move(caption));
            times.push_back(change.time);
            observer.insert_done();
            times_changed = true;
            continue;
        }
        if (change.row < base || change.row >= end()) continue;
        const std::size_t at = change.row - base;
        if (rows[at] == caption && times[static_cast<qsizetype>(at)] == change.time) continue;
        rows[at] = std::move(caption);
        if (times[static_cast<qsizetype>(at)] != change.time) {
            times[static_cast<qsizetype>(at)] = change.time;
            times_changed = true;
        }
        observer.row_changed(static_cast<int>(at));
    }
    if (changes.row_count < end()) {
        if (changes.row_count <= base) {
            if (!rows.empty()) start_over(changes.row_count);
            base = changes.row_count;
        } else {
            const std::size_t keep = changes.row_count - base;
            observer.about_to_remove(static_cast<int>(keep), static_cast<int>(rows.size()) - 1);
            rows.resize(keep);
            times.resize(static_cast<qsizetype>(keep));
            observer.remove_done();
            times_changed = true;
        }
    }
    return times_changed;
}

namespace {
struct NoObserver final : LiveRowsObserver {};
}  // namespace

CaptionFeed* CaptionFeed::of(QQmlEngine* engine) {
    return engine->singletonInstance<CaptionFeed*>(qmlTypeId("Vokari.Ui", 1, 0, "CaptionFeed"));
}

bool CaptionFeed::apply(const CaptionChanges& changes) {
    NoObserver none;
    const bool times_changed = rows_.apply(changes, none);
    emit applied(changes);
    return times_changed;
}

void CaptionListModel::set_feed(CaptionFeed* feed) {
    if (feed_ == feed) return;
    if (feed_) disconnect(feed_, nullptr, this, nullptr);
    feed_ = feed;
    if (feed_) connect(feed_, &CaptionFeed::applied, this, &CaptionListModel::on_feed);
    take_source();
    emit feed_changed();
}

void CaptionListModel::on_feed(const CaptionChanges& changes) {
    if (!mirroring_) {
        take_source();
        return;
    }
    const int before = count();
    mirror_.apply(changes, *this);
    if (!feed_shown()) {
        take_source();
        return;
    }
    emit rows_changed();
    if (count() != before) emit count_changed();
}

void CaptionListModel::take_source() {
    const bool mirror = feed_shown();
    if (mirror == mirroring_ && !mirror) return;
    const int before = count();
    const auto take = [&] {
        mirroring_ = mirror;
        if (mirror) {
            mirror_ = feed_->rows();
        } else {
            mirror_ = LiveRows{};
            rows_ = snapshot_;
        }
    };
    const int after = static_cast<int>(mirror ? feed_->rows().rows.size() : snapshot_.size());
    // Rows that come to an empty list, or all go, come and go as rows: the list's first caption
    // does not rebuild it.
    if (before == 0 && after > 0) {
        beginInsertRows({}, 0, after - 1);
        take();
        endInsertRows();
    } else if (after == 0 && before > 0) {
        beginRemoveRows({}, 0, before - 1);
        take();
        endRemoveRows();
    } else if (after == 0) {
        take();
    } else {
        beginResetModel();
        take();
        endResetModel();
        ++resets_;
    }
    emit rows_changed();
    if (count() != before) emit count_changed();
}

int CaptionListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant CaptionListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
    const LiveCaption& row = shown()[static_cast<std::size_t>(index.row())];
    switch (role) {
    case OriginalRole: return row.original;
    case TranslationRole: return row.translation;
    case MineRole: return row.mine;
    case TimeRole: return mirroring_ ? mirror_.times.value(index.row()) : QString();
    case TimedRole: return mirroring_;
    case LanguageRole: return row.language;
    default: return {};
    }
}

QHash<int, QByteArray> CaptionListModel::roleNames() const {
    return {{OriginalRole, "original"}, {TranslationRole, "translation"}, {MineRole, "mine"}, {TimeRole, "time"}, {TimedRole, "timed"}, {LanguageRole, "language"}};
}

void CaptionListModel::set_rows(const QVariant& rows) {
    source_ = rows;
    snapshot_ = to_captions(rows);
    if (feed_shown() || mirroring_) {
        if (mirroring_ && feed_shown()) {
            emit rows_changed();
        } else {
            take_source();
        }
        return;
    }
    show_snapshot();
}

void CaptionListModel::show_snapshot() {
    const std::vector<LiveCaption>& next = snapshot_;
    const int before = count();
    const CaptionSync sync = match_snapshot(rows_, next);
    if (sync.reset) {
        beginResetModel();
        rows_ = next;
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
