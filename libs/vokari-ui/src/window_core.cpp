#include "window_core.hpp"

#include "vokari/ui/callback_relay.hpp"
#include "vokari/ui/window_reactions.hpp"
#include "vokari/ui/window_states.hpp"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QtGlobal>

#include <exception>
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
    : engine_(std::move(engine)), window_(window), states_(&window->states()) {
    slots_.resize(interface_callbacks().size());

    auto* relay = window_->property("callback_relay").value<CallbackRelay*>();
    if (!relay) qFatal("The window lacks its callback relay");
    relay->set_sink([this](int callback, const QVariantList& args) { fire(callback, args); });
}

WindowCore::~WindowCore() {
    reactions_.reset();
    if (auto* relay = window_->property("callback_relay").value<CallbackRelay*>()) relay->set_sink({});
    delete window_;
    engine_.reset();
}

void WindowCore::adopt_reactions(std::unique_ptr<WindowReactions> reactions) {
    reactions_ = std::move(reactions);
}

void WindowCore::set_handler(int index, Handler handler) {
    Slot& slot = slots_[size_t(index)];
    if (slot.running) {
        qFatal("A handler of %s was registered from inside its own handler", interface_callbacks()[size_t(index)].name);
    }
    if (single_handlers_ && slot.registered) {
        // A second registration would silently replace the first handler: a wiring fault.
        const char* name = interface_callbacks()[size_t(index)].name;
        if (!on_duplicate_) qFatal("VOKARI_UI the callback %s has a handler already", name);
        on_duplicate_(name);
        return;
    }
    slot.registered = true;
    slot.handler = std::move(handler);
}

void WindowCore::require_single_handlers(std::function<void(const char* callback)> on_duplicate) {
    single_handlers_ = true;
    on_duplicate_ = std::move(on_duplicate);
}

void WindowCore::fire(int index, const QVariantList& args) {
    if (index < 0 || size_t(index) >= slots_.size()) return;
    Slot& slot = slots_[size_t(index)];
    if (!slot.handler || slot.running) return;
    slot.running = true;
    try {
        slot.handler(args);
    } catch (const std::exception& e) {
        qWarning("The handler of %s failed: %s", interface_callbacks()[size_t(index)].name, e.what());
    } catch (...) {
        qWarning("The handler of %s failed", interface_callbacks()[size_t(index)].name);
    }
    slot.running = false;
}

void WindowCore::call(const char* function, const QVariantList& args) {
    bool ok = false;
    switch (args.size()) {
    case 0:
        ok = QMetaObject::invokeMethod(window_, function);
        break;
    case 1:
        ok = QMetaObject::invokeMethod(window_, function, Q_ARG(QVariant, args[0]));
        break;
    case 2:
        ok = QMetaObject::invokeMethod(window_, function, Q_ARG(QVariant, args[0]), Q_ARG(QVariant, args[1]));
        break;
    default:
        break;
    }
    if (!ok) qWarning("The window has no function %s taking %d arguments", function, int(args.size()));
}

}  // namespace vokari::ui::detail
