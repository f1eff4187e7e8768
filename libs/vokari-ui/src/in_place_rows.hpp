#pragma once
// A list model's rows made equal to the next rows in place: only the rows that go, come or change
// are told, so a view keeps its place and its items. Both lists are cut from one source in its
// order, so the rows they share keep their order; rows that do not follow that (an id twice, a new
// order) start the list over.
#include <QAbstractListModel>
#include <QHash>
#include <QJSValue>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace vokari::ui {

// What the model tells its views; each begin is followed by the change and its end.
struct RowEdits {
    std::function<void(int first, int last)> begin_remove;
    std::function<void()> end_remove;
    std::function<void(int first, int last)> begin_insert;
    std::function<void()> end_insert;
    std::function<void(int row)> changed;
    std::function<void()> begin_reset;
    std::function<void()> end_reset;
};

namespace detail {

// Each id's place in `rows`, or nothing when an id comes twice.
template <class Row, class IdOf>
std::optional<QHash<QString, int>> row_places(const std::vector<Row>& rows, const IdOf& id_of) {
    QHash<QString, int> out;
    out.reserve(static_cast<qsizetype>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QString id = id_of(rows[i]);
        if (out.contains(id)) return std::nullopt;
        out.insert(id, static_cast<int>(i));
    }
    return out;
}

}  // namespace detail

// The typed rows of a list of row maps as a state group holds it (a screen's test writes it from
// script); each row is read by the row type's from_variant.
template <class Row>
std::vector<Row> rows_from_state(const QVariant& rows) {
    const QVariant plain = rows.canConvert<QJSValue>() ? rows.value<QJSValue>().toVariant() : rows;
    std::vector<Row> out;
    for (const QVariant& item : plain.toList()) {
        Row row;
        from_variant(item, row);
        out.push_back(std::move(row));
    }
    return out;
}

// Makes `rows` equal to `next`; false when it started over.
template <class Row, class IdOf>
bool follow_in_place(std::vector<Row>& rows, std::vector<Row> next, const IdOf& id_of, const RowEdits& edits) {
    const auto old_places = detail::row_places(rows, id_of);
    const auto next_places = detail::row_places(next, id_of);
    bool in_order = old_places && next_places;
    if (in_order) {
        int last = -1;
        for (const Row& row : rows) {
            const auto it = next_places->constFind(id_of(row));
            if (it == next_places->cend()) continue;
            if (*it < last) {
                in_order = false;
                break;
            }
            last = *it;
        }
    }
    if (!in_order) {
        edits.begin_reset();
        rows = std::move(next);
        edits.end_reset();
        return false;
    }

    std::size_t i = 0;  // place in the rows shown, as they are edited
    std::size_t j = 0;  // place in the next rows
    while (i < rows.size() || j < next.size()) {
        if (i < rows.size() && !next_places->contains(id_of(rows[i]))) {
            std::size_t end = i + 1;
            while (end < rows.size() && !next_places->contains(id_of(rows[end]))) ++end;
            edits.begin_remove(static_cast<int>(i), static_cast<int>(end - 1));
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i), rows.begin() + static_cast<std::ptrdiff_t>(end));
            edits.end_remove();
            continue;
        }
        if (j < next.size() && !old_places->contains(id_of(next[j]))) {
            std::size_t end = j + 1;
            while (end < next.size() && !old_places->contains(id_of(next[end]))) ++end;
            edits.begin_insert(static_cast<int>(i), static_cast<int>(i + (end - j) - 1));
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i), next.begin() + static_cast<std::ptrdiff_t>(j),
                        next.begin() + static_cast<std::ptrdiff_t>(end));
            edits.end_insert();
            i += end - j;
            j = end;
            continue;
        }
        // The same row in both: its texts may have changed.
        if (!(rows[i] == next[j])) {
            rows[i] = std::move(next[j]);
            edits.changed(static_cast<int>(i));
        }
        ++i;
        ++j;
    }
    return true;
}

// A list model whose rows follow each next list in place. Models built on it name it in full
// (vokari::ui::InPlaceListModel): the QML type registration resolves a base by the name written.
class InPlaceListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    using QAbstractListModel::QAbstractListModel;

    // How many times the list was rebuilt as a whole.
    Q_INVOKABLE int resets() const { return resets_; }

protected:
    template <class Row, class IdOf>
    void follow(std::vector<Row>& rows, std::vector<Row> next, const IdOf& id_of) {
        const RowEdits edits{
            [this](int first, int last) { beginRemoveRows({}, first, last); },
            [this] { endRemoveRows(); },
            [this](int first, int last) { beginInsertRows({}, first, last); },
            [this] { endInsertRows(); },
            [this](int row) { emit dataChanged(index(row), index(row)); },
            [this] { beginResetModel(); },
            [this] { endResetModel(); },
        };
        if (!follow_in_place(rows, std::move(next), id_of, edits)) ++resets_;
    }

    // For rows without ids, told by their places: the rows both lists hold are told as changed
    // (a run at once), the rest as inserted at the end or removed from it.
    template <class Rows>
    void follow_places(Rows& rows, Rows next) {
        const auto before = static_cast<std::ptrdiff_t>(rows.size());
        const auto after = static_cast<std::ptrdiff_t>(next.size());
        const auto kept = std::min(before, after);
        std::ptrdiff_t i = 0;
        while (i < kept) {
            if (rows[i] == next[i]) {
                ++i;
                continue;
            }
            const auto first = i;
            for (; i < kept && !(rows[i] == next[i]); ++i) rows[i] = std::move(next[i]);
            emit dataChanged(index(static_cast<int>(first)), index(static_cast<int>(i - 1)));
        }
        if (after > before) {
            beginInsertRows({}, static_cast<int>(before), static_cast<int>(after - 1));
            for (auto k = before; k < after; ++k) rows.push_back(std::move(next[k]));
            endInsertRows();
        } else if (after < before) {
            beginRemoveRows({}, static_cast<int>(after), static_cast<int>(before - 1));
            rows.resize(static_cast<decltype(rows.size())>(after));
            endRemoveRows();
        }
    }

private:
    int resets_ = 0;
};

// A list model of typed rows, each told by its id, with the count QML reads. Models built on it
// name it in full (vokari::ui::RowsByIdModel) and hold their rows themselves.
class RowsByIdModel : public vokari::ui::InPlaceListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY count_changed)

public:
    using InPlaceListModel::InPlaceListModel;

    virtual int count() const = 0;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count(); }

signals:
    void count_changed();

protected:
    // The rows of a state group's row maps followed in place by their ids.
    template <class Row, class IdOf>
    void follow_state(std::vector<Row>& rows, const QVariant& state, const IdOf& id_of) {
        const int before = count();
        follow(rows, rows_from_state<Row>(state), id_of);
        if (count() != before) emit count_changed();
    }
};

// A list of the window's rows (maps of one row type) as a model that changes in place: each row
// is told by its `key` field (by its place where the key is empty), each field named in `roles`
// is a role of the same name, but `id`, a word of QML's own, is `row_id`.
class RowListModel : public vokari::ui::InPlaceListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList roles READ roles WRITE set_roles NOTIFY roles_changed)
    Q_PROPERTY(QString key READ key WRITE set_key NOTIFY key_changed)
    Q_PROPERTY(QVariant rows READ rows WRITE set_rows NOTIFY rows_changed)
    Q_PROPERTY(int count READ count NOTIFY count_changed)

public:
    using InPlaceListModel::InPlaceListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QStringList roles() const { return roles_; }
    // The fields are the model's shape: a change starts the list over.
    void set_roles(const QStringList& roles);
    QString key() const { return key_; }
    void set_key(const QString& key);
    QVariant rows() const { return source_; }
    void set_rows(const QVariant& rows);
    int count() const { return static_cast<int>(rows_.size()); }

    // The row's fields as the window's list holds them; empty past the rows.
    QVariantMap get(int row) const;

signals:
    void roles_changed();
    void key_changed();
    void rows_changed();
    void count_changed();

private:
    struct Row {
        QString key;
        QVariantMap fields;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> read_rows() const;
    void start_over();

    QStringList roles_;
    QString key_ = QStringLiteral("id");
    QVariant source_;
    std::vector<Row> rows_;
};

}  // namespace vokari::ui
