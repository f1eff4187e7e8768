#pragma once
// Writes to an in-out property from inside a component without dropping the host's binding on
// it, as a two-way binding does: the host's binding stays and takes over at its next change.
// (A QML assignment would remove the binding for good.)
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui {

class InOut : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit InOut(QObject* parent = nullptr);

    // Sets `property` of `target` to `value`; false when the object has no such property or the
    // value does not fit it.
    Q_INVOKABLE bool write(QObject* target, const QString& property, const QVariant& value) const;
};

}  // namespace vokari::ui
