#include "vokari/ui/in_out.hpp"

namespace vokari::ui {

InOut::InOut(QObject* parent) : QObject(parent) {}

bool InOut::write(QObject* target, const QString& property, const QVariant& value) const {
    if (!target) return false;
    // A plain meta-object write: unlike a JavaScript assignment it leaves a QML binding in place.
    return target->setProperty(property.toUtf8().constData(), value);
}

}  // namespace vokari::ui
