#pragma once
// The live caption list as a model that changes in place: each new snapshot of the window's caption
// rows is matched against the rows already shown, so a reader scrolled up keeps their place and only
// the rows that changed are touched.
#include <QAbstractListModel>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vokari::ui {

struct LiveCaption {
    QString original;
    QString translation;
    bool mine = false;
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

class CaptionListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant rows READ rows WRITE set_rows NOTIFY rows_changed)
    Q_PROPERTY(int count READ count NOTIFY count_changed)

public:
    enum Role { OriginalRole = Qt::UserRole + 1, TranslationRole, MineRole };

    explicit CaptionListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariant rows() const { return source_; }
    void set_rows(const QVariant& rows);
    int count() const { return static_cast<int>(rows_.size()); }

    // How many times the model was rebuilt as a whole (a snapshot that did not continue it).
    Q_INVOKABLE int resets() const { return resets_; }

signals:
    void rows_changed();
    void count_changed();

private:
    std::vector<LiveCaption> rows_;
    QVariant source_;
    int resets_ = 0;
};

}  // namespace vokari::ui
