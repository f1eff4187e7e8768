#pragma once
// Qt 6.4 registers no QML type for QAbstractItemModel: without this the QML tools know neither the
// base of the module's models nor its signals (rowsAboutToBeRemoved). Read by the type
// registration only.
#include <QAbstractItemModel>
#include <QtQml/qqml.h>

namespace vokari::ui {

struct AbstractItemModelForeign {
    Q_GADGET
    QML_FOREIGN(QAbstractItemModel)
    QML_ANONYMOUS
};

}  // namespace vokari::ui
