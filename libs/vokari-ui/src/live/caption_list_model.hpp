#pragma once
// The live caption list as a model that changes in place, so a reader scrolled up keeps their place
// and only the rows that changed are touched. A running meeting's captions come from the window's
// caption feed, one change at a time; snapshots of rows (the venue's, or the window's caption rows
// written as a whole) are matched against the rows already shown.
#include <QAbstractListModel>
#include <QString>
#include <QVariantList>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vokari/ui/caption_changes.hpp"

class QQmlEngine;

namespace vokari::ui {

struct LiveCaption {
    QString original;
    QString translation;
    bool mine = false;
    QString language;  // empty: the session's pair says it
    bool operator==(const LiveCaption&) const = default;
};

// How a new snapshot follows from the rows shown: drop `dropped` rows from the front, then the
// first `kept` rows of the snapshot line up with the rows left (some may have changed text), and
// the rest of the snapshot is appended. `reset` when the snapshot does not continue the old rows.
struct CaptionSync {
    bool reset = false;
    int dropped = 0;
    int kept = 0;
};

// Only the newest row of the overlap may differ in text (a caption grows and gets its translation
// while it is recognised); every older row must be the same and every row must keep its speaker.
CaptionSync match_snapshot(const std::vector<LiveCaption>& shown, const std::vector<LiveCaption>& next);

// Told of each step while changes are applied to a list of live rows, before and after it.
class LiveRowsObserver {
public:
    virtual void about_to_reset() {}
    virtual void reset_done() {}
    virtual void about_to_insert(int first, int last) { (void)first, (void)last; }
    virtual void insert_done() {}
    virtual void about_to_remove(int first, int last) { (void)first, (void)last; }
    virtual void remove_done() {}
    virtual void row_changed(int row) { (void)row; }

protected:
    ~LiveRowsObserver() = default;
};

// The last rows of a session, at most `limit`: `base` is the session's number of the first.
struct LiveRows {
    static constexpr std::size_t kLimit = 200;
    std::size_t limit = kLimit;
    std::size_t base = 0;
    std::vector<LiveCaption> rows;
    QStringList times;
    std::uint64_t session = 0;
    std::uint64_t ended = 0;  // sessions up to this one are over

    // Applies the changes in order; a change to a row gone from the front is dropped, a row past
    // the end or before it starts the rows again, and so does a later session. Gives whether the
    // times changed.
    bool apply(const CaptionChanges& changes, LiveRowsObserver& observer);
};

// The running meeting's captions, one per QML engine: the program applies each caption's changes
// here and every caption list bound to it follows. The venue holds a feed of its own, which keeps
// every row of its run.
class CaptionFeed : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit CaptionFeed(QObject* parent = nullptr, std::size_t limit = LiveRows::kLimit) : QObject(parent) {
        rows_.limit = limit;
    }
    // The engine's feed (made on first use).
    static CaptionFeed* of(QQmlEngine* engine);

    // Gives whether the rows' times changed.
    bool apply(const CaptionChanges& changes);
    const LiveRows& rows() const { return rows_; }
    bool empty() const { return rows_.rows.empty(); }

signals:
    void applied(const vokari::ui::CaptionChanges& changes);

private:
    LiveRows rows_;
};

class CaptionListModel : public QAbstractListModel, private LiveRowsObserver {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant rows READ rows WRITE set_rows NOTIFY rows_changed)
    Q_PROPERTY(int count READ count NOTIFY count_changed)
    // While it holds rows and the snapshot is not empty, the list shows the feed's rows; the
    // snapshot then only says whether the captions are shown at all.
    Q_PROPERTY(vokari::ui::CaptionFeed* feed READ feed WRITE set_feed NOTIFY feed_changed)

public:
    // A row's time comes with it while the list shows the feed (`timed`), so that a new row does
    // not send every row shown back to the whole list of times; a snapshot's rows have none.
    enum Role { OriginalRole = Qt::UserRole + 1, TranslationRole, MineRole, TimeRole, TimedRole, LanguageRole };

    explicit CaptionListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariant rows() const { return source_; }
    void set_rows(const QVariant& rows);
    int count() const { return static_cast<int>(shown().size()); }
    CaptionFeed* feed() const { return feed_; }
    void set_feed(CaptionFeed* feed);

    // How many times the model was rebuilt as a whole (a snapshot that did not continue it).
    Q_INVOKABLE int resets() const { return resets_; }

signals:
    void rows_changed();
    void count_changed();
    void feed_changed();

private:
    void about_to_reset() override { beginResetModel(); }
    void reset_done() override { endResetModel(); }
    void about_to_insert(int first, int last) override { beginInsertRows({}, first, last); }
    void insert_done() override { endInsertRows(); }
    void about_to_remove(int first, int last) override { beginRemoveRows({}, first, last); }
    void remove_done() override { endRemoveRows(); }
    void row_changed(int row) override { emit dataChanged(index(row), index(row)); }

    const std::vector<LiveCaption>& shown() const { return mirroring_ ? mirror_.rows : rows_; }
    bool feed_shown() const { return feed_ && !feed_->empty() && !snapshot_.empty(); }
    // Shows what the feed and the snapshot say now, starting over when that changed source.
    void take_source();
    void show_snapshot();
    void on_feed(const CaptionChanges& changes);

    std::vector<LiveCaption> rows_;
    QVariant source_;
    std::vector<LiveCaption> snapshot_;
    QPointer<CaptionFeed> feed_;
    LiveRows mirror_;
    bool mirroring_ = false;
    int resets_ = 0;
};

}  // namespace vokari::ui
