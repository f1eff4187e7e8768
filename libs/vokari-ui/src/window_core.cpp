#include "window_core.hpp"

#include "vokari/ui/callback_relay.hpp"
#include "vokari/ui/window_reactions.hpp"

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

bool same_value(const QVariant& a, const QVariant& b) {
    const QVariant x = plain(a), y = plain(b);
    const auto numeric = [](const QVariant& v) {
        const int id = v.metaType().id();
        return id == QMetaType::Int || id == QMetaType::Double || id == QMetaType::LongLong ||
               id == QMetaType::UInt || id == QMetaType::Float || id == QMetaType::ULongLong;
    };
    if (numeric(x) && numeric(y)) return x.toDouble() == y.toDouble();
    if (x.metaType() == QMetaType::fromType<QVariantList>() && y.metaType() == QMetaType::fromType<QVariantList>()) {
        const QVariantList l = x.toList(), r = y.toList();
        if (l.size() != r.size()) return false;
        for (qsizetype i = 0; i < l.size(); ++i) {
            if (!same_value(l[i], r[i])) return false;
        }
        return true;
    }
    if (x.metaType() == QMetaType::fromType<QVariantMap>() && y.metaType() == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap l = x.toMap(), r = y.toMap();
        if (l.keys() != r.keys()) return false;
        for (auto it = l.begin(); it != l.end(); ++it) {
            if (!same_value(it.value(), r.value(it.key()))) return false;
        }
        return true;
    }
    return x == y;
}

WindowCore::WindowCore(std::unique_ptr<QQmlEngine> engine, QQuickWindow* window)
    : engine_(std::move(engine)), window_(window) {
    const auto& table = interface_properties();
    properties_.reserve(table.size());
    for (const auto& p : table) {
        properties_.emplace_back(state_holder(window_, p.name), QString::fromLatin1(p.name));
        if (!properties_.back().isValid()) qFatal("The window lacks its interface property %s", p.name);
    }
    written_.assign(table.size(), false);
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

QVariant WindowCore::read(int index) const {
    return properties_[size_t(index)].read();
}

void WindowCore::write(int index, const QVariant& value) {
    QQmlProperty& p = properties_[size_t(index)];
    if (written_[size_t(index)] && same_value(p.read(), value)) return;
    written_[size_t(index)] = true;
    // QQmlProperty::write removes a binding the property still has; setProperty would not.
    if (!p.write(value)) qWarning("The window refused a value for %s", interface_properties()[size_t(index)].name);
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
