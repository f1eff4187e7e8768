/*
 * Hands interface text to an installed translator and raises a revision number whenever language,
 * switch or translator changes, so bindings on it can ask again.
 */
#include "vokari/ui/runtime_text_bridge.hpp"

#include <QQmlEngine>

#include <limits>

namespace vokari::ui {

RuntimeTextBridge::RuntimeTextBridge(QObject* parent) : QObject(parent) {}

RuntimeTextBridge* RuntimeTextBridge::instance(QQmlEngine* engine) {
    return engine->singletonInstance<RuntimeTextBridge*>(qmlTypeId("Vokari.Ui", 1, 0, "RuntimeTextBridge"));
}

void RuntimeTextBridge::set_to_english(bool on) {
    if (on == to_english_) return;
    to_english_ = on;
    emit to_english_changed();
    bump_revision();
}

void RuntimeTextBridge::set_enabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    emit enabled_changed();
    bump_revision();
}

void RuntimeTextBridge::set_translate_text(Translator translator) {
    translator_ = std::move(translator);
    bump_revision();
}

QString RuntimeTextBridge::translate(const QString& text, int) const {
    if (!enabled_) return text;
    // Enabled without a translator, it gives an empty text, not the original.
    if (!translator_) return QString();
    return translator_(text, to_english_);
}

void RuntimeTextBridge::bump_revision() {
    // Signed overflow is undefined, so the largest int is followed by 0: compare revisions for
    // difference, not order.
    revision_ = revision_ == std::numeric_limits<int>::max() ? 0 : revision_ + 1;
    emit revision_changed();
}

}  // namespace vokari::ui
