/*
 * Finds which object holds a named window state, turns QML values into plain C++ ones, and keeps
 * the window and its engine together until both are destroyed. state_holder builds its lookup
 * table once, from the interface properties, and answers later calls from it.
 */
#include "window_core.hpp"

#include "vokari/ui/window_states.hpp"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QtGlobal>

#include <string>
#include <unordered_map>

namespace vokari::ui::detail {

QObject* state_holder(QObject* root, const char* name) {
    static const std::unordered_map<std::string, std::string> holders = [] {
        std::unordered_map<std::string, std::string> map;
        for (const auto& p : interface_properties()) {
            if (*p.holder) map.emplace(p.name, p.holder);
        }
        return map;
    }();
    const auto it = holders.find(name);
    if (it == holders.end() || !root) return root;
    auto* holder = root->property(it->second.c_str()).value<QObject*>();
    // A listed holder must exist on the root; qFatal ends the program rather than let a caller use
    // a null object.
    if (!holder) qFatal("The window lacks its state object %s", it->second.c_str());
    return holder;
}

QVariant plain(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QJSValue>()) return plain(value.value<QJSValue>().toVariant());
    // A coded state's enum is its number to everything that compares or converts plain values.
    if (value.metaType().flags() & QMetaType::IsEnumeration) return QVariant(value.toInt());
    if (value.metaType() == QMetaType::fromType<QStringList>()) {
        QVariantList out;
        for (const QString& s : value.toStringList()) out.append(s);
        return out;
    }
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        QVariantList out;
        // Entries are unwrapped in turn, so a script value nested inside a list or map comes out
        // plain too.
        for (const QVariant& v : value.toList()) out.append(plain(v));
        return out;
    }
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        QVariantMap out;
        const QVariantMap in = value.toMap();
        for (auto it = in.begin(); it != in.end(); ++it) out.insert(it.key(), plain(it.value()));
        return out;
    }
    return value;
}

WindowCore::WindowCore(std::unique_ptr<QQmlEngine> engine, InterfaceWindow* window)
    : engine_(std::move(engine)), window_(window), states_(&window->states()) {}

WindowCore::~WindowCore() {
    // The window goes first because its QML objects still need the engine while they are
    // destroyed.
    delete window_;
    engine_.reset();
}

}  // namespace vokari::ui::detail
