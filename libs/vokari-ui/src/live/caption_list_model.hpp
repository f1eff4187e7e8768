#pragma once
// The live caption list as a model that changes in place, so a reader scrolled up keeps their place
// and only the rows that changed are touched. Its rows are its feed's (the meeting's captions, or
// the venue's), taken one caption's changes at a time.
#include <QAbstractListModel>
#include <QString>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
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
    // The languages of its translation and of its original; empty: the session's pair says them.
    QString language;
    QString source_language;
    bool operator==(const LiveCaption&) const = default;
};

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
#ifdef VOKARI_TEST_SEAMS
    // The tests' way to bring rows from QML as captions do: each row (`row`, `original`,
    // `translation`, `mine`, `time`, `language`, `source_language`) changes the row it names, or
    // comes after the last one held. No rows and no count end the session; the rows after that start the next one.
    Q_INVOKABLE void show_for_test(const QVariantList& rows, int row_count);
#endif

signals:
    void applied(const vokari::ui::CaptionChanges& changes);

private:
    LiveRows rows_;
};

class CaptionListModel : public QAbstractListModel, private LiveRowsObserver {
    Q_OBJECT
    QML_ELEMENT
    // Whether the captions are on screen at all (the window's derived state says it): while they
    // are, the list holds its feed's rows; otherwise none.
    Q_PROPERTY(bool shown READ shown WRITE set_shown NOTIFY shown_changed)
    Q_PROPERTY(int count READ count NOTIFY count_changed)
    Q_PROPERTY(vokari::ui::CaptionFeed* feed READ feed WRITE set_feed NOTIFY feed_changed)

public:
    // A row's time comes with it, so that a new row does not send every row's time again.
    enum Role { OriginalRole = Qt::UserRole + 1, TranslationRole, MineRole, TimeRole, LanguageRole, SourceLanguageRole };

    explicit CaptionListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool shown() const { return shown_; }
    void set_shown(bool shown);
    int count() const { return static_cast<int>(rows_.rows.size()); }
    CaptionFeed* feed() const { return feed_; }
    void set_feed(CaptionFeed* feed);

    // How many times the model was rebuilt as a whole (its rows swapped for another feed's).
    Q_INVOKABLE int resets() const { return resets_; }

signals:
    void shown_changed();
    void count_changed();
    void feed_changed();
    // After each change of the rows: a caption's changes, or the rows taken or let go.
    void rows_changed();

private:
    void about_to_reset() override { beginResetModel(); }
    void reset_done() override { endResetModel(); }
    void about_to_insert(int first, int last) override { beginInsertRows({}, first, last); }
    void insert_done() override { endInsertRows(); }
    void about_to_remove(int first, int last) override { beginRemoveRows({}, first, last); }
    void remove_done() override { endRemoveRows(); }
    void row_changed(int row) override { emit dataChanged(index(row), index(row)); }

    bool feed_shown() const { return shown_ && feed_ && !feed_->empty(); }
    // Takes the feed's rows, or lets them go, when whether it is shown changed.
    void take_source();
    void on_feed(const CaptionChanges& changes);

    QPointer<CaptionFeed> feed_;
    // The feed's rows while they are shown, kept in step with it one change at a time.
    LiveRows rows_;
    bool mirroring_ = false;
    bool shown_ = false;
    int resets_ = 0;
};

}  // namespace vokari::ui
