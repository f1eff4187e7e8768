/*
 * Holds platform facts in a QML singleton, with setters that store and signal only a value that
 * differs from the one held.
 */
#include "vokari/ui/platform_info.hpp"

#include <QQmlEngine>

namespace vokari::ui {

PlatformInfo::PlatformInfo(QObject* parent) : QObject(parent) {}

PlatformInfo* PlatformInfo::instance(QQmlEngine* engine) {
    // Asking the engine yields the same object its QML sees.
    return engine->singletonInstance<PlatformInfo*>(qmlTypeId("Vokari.Ui", 1, 0, "PlatformInfo"));
}

void PlatformInfo::follow_windows_platform(bool on) {
    if (on == windows_platform_) return;
    windows_platform_ = on;
    emit windows_platform_changed();
}

void PlatformInfo::set_facts(const PlatformFacts& facts) {
    if (facts == facts_) return;
    facts_ = facts;
    emit facts_changed();
}

}  // namespace vokari::ui
