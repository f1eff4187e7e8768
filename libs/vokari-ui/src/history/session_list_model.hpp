#pragma once
// The history's session list as a model that changes in place: a search, a delete or a new session
// touches only the rows that come, go or change, so the list keeps its place and its items.
#include "../in_place_rows.hpp"

#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vokari::ui {

struct ListedSession {
    QString day_label;
    QString id;
    QString detail;
    QString title;
    bool first_of_day = false;
    bool operator==(const ListedSession&) const = default;
};

class SessionListModel : public vokari::ui::InPlaceListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY count_changed)

public:
    // The session's id is `session_id`: `id` is a word of QML's own.
    enum Role { DayLabelRole = Qt::UserRole + 1, SessionIdRole, DetailRole, TitleRole, FirstOfDayRole };

    explicit SessionListModel(QObject* parent = nullptr) : InPlaceListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(rows_.size()); }

    // Makes the shown rows `next`. Both lists are cut from one history in its order, so the
    // sessions they share keep their order and only removals, insertions and changed rows are
    // told; rows that do not follow that (a session twice, a new order) start the list over.
    void show(std::vector<ListedSession> next);
    const std::vector<ListedSession>& shown() const { return rows_; }
    // Gives the row of session `id` its new detail text, told as a change of that row alone.
    // False when the row shows another day label: its day has turned and so has the list's.
    bool show_detail(const QString& id, const QString& day_label, const QString& detail);

signals:
    void count_changed();

private:
    std::vector<ListedSession> rows_;
};

}  // namespace vokari::ui
