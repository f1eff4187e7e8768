#pragma once
// The state behind the MainWindow handles: the QML engine and the window's root object. UI thread
// only.
#include "vokari/ui/handler_receiver.hpp"
#include "vokari/ui/window_types.hpp"

#include <QJSValue>
#include <QPointer>
#include <QVariant>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

class QQmlEngine;
class QQuickWindow;

namespace vokari::ui {

class InterfaceWindow;
class WindowStates;

namespace detail {

struct InterfaceProperty {
    const char* name;
    const char* type;
    const char* dir;
    // The root member holding it (a group's state object), or "" when the root holds it.
    const char* holder;
};

// The table, in its order (generated).
const std::vector<InterfaceProperty>& interface_properties();

// The object that holds the named state of the window: its group's state object, or `root` itself
// for the states still on the root and for names outside the table.
QObject* state_holder(QObject* root, const char* name);

// A value as C++ reads it: script values unwrapped, string lists as plain lists, recursively.
QVariant plain(const QVariant& value);

template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

template <class T>
T value_from(const QVariant& raw) {
    const QVariant value = plain(raw);
    if constexpr (std::is_same_v<T, bool>) {
        return value.toBool();
    } else if constexpr (std::is_same_v<T, int>) {
        return value.toInt();
    } else if constexpr (std::is_same_v<T, double>) {
        return value.toDouble();
    } else if constexpr (std::is_same_v<T, QString>) {
        return value.toString();
    } else if constexpr (std::is_same_v<T, QColor>) {
        return value.value<QColor>();
    } else if constexpr (std::is_same_v<T, QStringList>) {
        return value.toStringList();
    } else if constexpr (std::is_same_v<T, QList<bool>>) {
        QList<bool> out;
        for (const QVariant& v : value.toList()) out.append(v.toBool());
        return out;
    } else if constexpr (std::is_same_v<T, QList<double>>) {
        QList<double> out;
        for (const QVariant& v : value.toList()) out.append(v.toDouble());
        return out;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<T>(value.toInt());
    } else if constexpr (is_vector<T>::value) {
        T out;
        for (const QVariant& v : value.toList()) {
            typename T::value_type row;
            from_variant(v, row);
            out.push_back(std::move(row));
        }
        return out;
    } else {
        T row;
        from_variant(value, row);
        return row;
    }
}

template <class T>
QVariant list_to_variant(const QList<T>& list) {
    QVariantList out;
    out.reserve(list.size());
    for (const T& v : list) out.append(QVariant::fromValue(v));
    return out;
}

template <class Row>
QVariant rows_to_variant(const std::vector<Row>& rows) {
    QVariantList out;
    out.reserve(qsizetype(rows.size()));
    for (const Row& row : rows) out.append(to_variant(row));
    return out;
}

class WindowCore {
public:
    WindowCore(std::unique_ptr<QQmlEngine> engine, InterfaceWindow* window);
    ~WindowCore();
    WindowCore(const WindowCore&) = delete;
    WindowCore& operator=(const WindowCore&) = delete;

    QQmlEngine* engine() const { return engine_.get(); }
    QQuickWindow* window() const { return window_; }
    // The window's state objects, which the facade reads and writes through their typed members.
    WindowStates& states() const { return *states_; }
    // The program's handler receivers, one a group, and the window's helpers by type, all children
    // of the window.
    std::array<QPointer<QObject>, kHandlerGroups>& receivers() { return receivers_; }
    std::map<std::type_index, QPointer<QObject>>& attachments() { return attachments_; }

private:
    std::unique_ptr<QQmlEngine> engine_;
    QQuickWindow* window_;
    WindowStates* states_;
    std::array<QPointer<QObject>, kHandlerGroups> receivers_;
    std::map<std::type_index, QPointer<QObject>> attachments_;
};

}  // namespace detail
}  // namespace vokari::ui
