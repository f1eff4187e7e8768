#pragma once
// The language picker's catalogue as a model: each language is told by its code, so a new
// catalogue (another service's, the interface language's names, a side's choices) touches only
// the languages that came, went or changed, and the picker keeps its rows and its scroll.
#include "../in_place_rows.hpp"
#include "vokari/ui/window_types.hpp"

#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vokari::ui {

class LanguageRowModel : public vokari::ui::RowsByIdModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The devices controller holds the picker's languages")
    // Counts the changes of the rows: a binding that reads a row through name() reads it too.
    Q_PROPERTY(int revision READ revision NOTIFY revision_changed)

public:
    // source_row / target_row: the row itself when it may be chosen for that side, else -1.
    enum Role { CodeRole = Qt::UserRole + 1, NativeNameRole, ChineseNameRole, EnglishNameRole, SourceRowRole, TargetRowRole };

    explicit LanguageRowModel(QObject* parent = nullptr) : RowsByIdModel(parent) {}

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const override { return static_cast<int>(rows_.size()); }
    const std::vector<LanguagePickerItem>& shown() const { return rows_; }
    int revision() const { return revision_; }

    // The language's name in row `row`, in English or Chinese; empty past the rows.
    Q_INVOKABLE QString name(int row, bool english) const;

    // The rows as the window's devices state holds them (a list of row maps).
    void show_state(const QVariant& rows);

signals:
    void revision_changed();

private:
    std::vector<LanguagePickerItem> rows_;
    int revision_ = 0;
};

}  // namespace vokari::ui
