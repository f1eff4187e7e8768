/*
 * Keeps the last captions of a session in step with numbered changes and gives them to QML as a
 * list. CaptionFeed applies a change to its own LiveRows, then signals it; CaptionListModel
 * applies the same change to its copy with itself as the observer, which turns each step into a
 * model signal. The copies agree because they start equal and take the same changes in the same
 * order. take_source makes or drops that copy when the feed, its emptiness or the visibility
 * changes. Changes name rows by session number; the list index is that number less base.
 */
#include "caption_list_model.hpp"

#include <QQmlEngine>
#include <QVariantMap>

#include <algorithm>

namespace vokari::ui {

bool LiveRows::apply(const CaptionChanges& changes, LiveRowsObserver& observer) {
    bool times_changed = false;
    // Worked out at each call, since base and rows both move while the changes are applied.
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
        // Session 0 ends the running one. With session 3 running, ended becomes 3, and a late
        // change still marked 3 is dropped below instead of bringing old captions back.
        ended = std::max(ended, session);
        if (!rows.empty()) start_over(0);
        return times_changed;
    }
    if (changes.session <= ended) return false;
    if (changes.session != session) {
        if (!rows.empty()) start_over(0);
        session = changes.session;
        // Needed even when no rows were held: start_over is skipped then, and base may still stand
        // at the earlier session's number.
        base = 0;
    }
    for (const CaptionChange& change : changes.rows) {
        LiveCaption caption{change.original, change.translation, change.mine, change.language, change.source_language};
        if (change.added) {
            // An added row has to continue the numbering without a gap. With base 0 and 5 rows,
            // row 5 is appended, while row 8 clears the list and becomes its first row, with base
            // 8.
            if (change.row != end()) start_over(change.row);
            // The oldest row goes before the new one comes: a list view told of a row added past
            // the limit and then of the first one gone makes the new row's item at the old count,
            // past the end, where it stays empty and the view stops following.
            if (rows.size() >= limit) {
                observer.about_to_remove(0, 0);
                rows.erase(rows.begin());
                times.removeFirst();
                // Moves with the erased row so that end() stays the same: base 0 with 200 rows
                // becomes base 1 with 199, and row 200 is still the next one, at index 199.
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
        // A repeat of what is already held sends no signal, so delegates are not refreshed for
        // nothing.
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
            // Set even when there are no rows to clear, so that the next added row, numbered
            // row_count, follows on without a reset.
            base = changes.row_count;
        } else {
            // With base 10, 5 rows and a row_count of 12, keep is 2 and indexes 2 to 4 are
            // removed.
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
// The feed's rows are not a model, so the base's empty bodies will do. The type is there because
// the base's protected destructor forbids a plain local of it.
struct NoObserver final : LiveRowsObserver {};
}  // namespace

CaptionFeed* CaptionFeed::of(QQmlEngine* engine) {
    return engine->singletonInstance<CaptionFeed*>(qmlTypeId("Vokari.Ui", 1, 0, "CaptionFeed"));
}

bool CaptionFeed::apply(const CaptionChanges& changes) {
    NoObserver none;
    const bool times_changed = rows_.apply(changes, none);
    // Sent after the feed's own rows have changed, because a list that is not yet mirroring reads
    // them whole in its handler.
    emit applied(changes);
    return times_changed;
}

#ifdef VOKARI_TEST_SEAMS
void CaptionFeed::show_for_test(const QVariantList& rows, int row_count) {
    if (rows.isEmpty() && row_count == 0) {
        (void)apply(CaptionChanges{{}, 0, 0});
        return;
    }
    // apply ignores sessions up to ended, so a finished one gives way to the next number: a new
    // feed has 0 and 0, and starts with session 1.
    const std::uint64_t session = rows_.session > rows_.ended ? rows_.session : rows_.ended + 1;
    CaptionChanges changes{{}, static_cast<std::size_t>(row_count), session};
    // Follows the end as rows are read, so that rows 0 and 1 given together to an empty feed both
    // count as added.
    std::size_t end = session == rows_.session ? rows_.base + rows_.rows.size() : 0;
    for (const QVariant& item : rows) {
        const QVariantMap row = item.toMap();
        const auto at = static_cast<std::size_t>(row.value(QStringLiteral("row")).toULongLong());
        changes.rows.push_back({at, row.value(QStringLiteral("original")).toString(),
                                row.value(QStringLiteral("translation")).toString(),
                                row.value(QStringLiteral("time")).toString(), row.value(QStringLiteral("mine")).toBool(),
                                at >= end, row.value(QStringLiteral("language")).toString(),
                                row.value(QStringLiteral("source_language")).toString()});
        end = std::max(end, at + 1);
    }
    (void)apply(changes);
}
#endif

void CaptionListModel::set_feed(CaptionFeed* feed) {
    if (feed_ == feed) return;
    if (feed_) disconnect(feed_, nullptr, this, nullptr);
    feed_ = feed;
    if (feed_) connect(feed_, &CaptionFeed::applied, this, &CaptionListModel::on_feed);
    take_source();
    emit feed_changed();
}

void CaptionListModel::set_shown(bool shown) {
    if (shown_ == shown) return;
    shown_ = shown;
    take_source();
    emit shown_changed();
}

void CaptionListModel::on_feed(const CaptionChanges& changes) {
    // There is no copy to change yet. The feed already holds this change, so its rows are taken
    // whole and the change is not applied a second time.
    if (!mirroring_) {
        take_source();
        return;
    }
    const int before = count();
    rows_.apply(changes, *this);
    if (!feed_shown()) {
        take_source();
        return;
    }
    emit rows_changed();
    if (count() != before) emit count_changed();
}

void CaptionListModel::take_source() {
    const bool mirror = feed_shown();
    // Two true values do not return here: the feed may have been swapped for another one while
    // shown.
    if (mirror == mirroring_ && !mirror) return;
    const int before = count();
    const auto take = [&] {
        mirroring_ = mirror;
        // The whole struct is copied, not just the rows: limit, base, session and ended decide how
        // the next changes are applied. It runs between the begin and end calls, as the model's
        // count changes here.
        rows_ = mirror ? feed_->rows() : LiveRows{};
    };
    const int after = static_cast<int>(mirror ? feed_->rows().rows.size() : 0);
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
        // Rows of two feeds have no relation to each other, so no insert or remove could describe
        // the swap.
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
    const LiveCaption& row = rows_.rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case OriginalRole: return row.original;
    case TranslationRole: return row.translation;
    case MineRole: return row.mine;
    case TimeRole: return rows_.times.value(index.row());
    case LanguageRole: return row.language;
    case SourceLanguageRole: return row.source_language;
    default: return {};
    }
}

QHash<int, QByteArray> CaptionListModel::roleNames() const {
    return {{OriginalRole, "original"}, {TranslationRole, "translation"}, {MineRole, "mine"}, {TimeRole, "time"}, {LanguageRole, "language"},
            {SourceLanguageRole, "source_language"}};
}

}  // namespace vokari::ui
