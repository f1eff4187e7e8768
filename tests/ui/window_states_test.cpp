// The typed state objects without a window: each group's object holds exactly the group's states of
// the interface table, starts where the table says, and tells a change once and an equal write never.
#include "vokari/ui/account_page_state.hpp"
#include "vokari/ui/account_state.hpp"
#include "vokari/ui/contact_state.hpp"
#include "vokari/ui/devices_state.hpp"
#include "vokari/ui/dialogs_state.hpp"
#include "vokari/ui/general_state.hpp"
#include "vokari/ui/history_state.hpp"
#include "vokari/ui/service_panel_state.hpp"
#include "vokari/ui/service_page_state.hpp"
#include "vokari/ui/session_state.hpp"
#include "vokari/ui/settings_state.hpp"
#include "vokari/ui/setup_state.hpp"
#include "vokari/ui/voices_state.hpp"

#include <QColor>
#include <QMetaProperty>
#include <QMetaEnum>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace vokari::ui {
namespace {

using json = nlohmann::json;

const json& table() {
    static const json data = [] {
        std::ifstream in(VOKARI_UI_TABLE);
        return json::parse(in);
    }();
    return data;
}

const std::map<std::string, std::function<std::unique_ptr<QObject>()>>& factories() {
    static const std::map<std::string, std::function<std::unique_ptr<QObject>()>> made = {
        {"SessionState", [] { return std::make_unique<SessionState>(); }},
        {"DevicesState", [] { return std::make_unique<DevicesState>(); }},
        {"AccountState", [] { return std::make_unique<AccountState>(); }},
        {"SetupState", [] { return std::make_unique<SetupState>(); }},
        {"HistoryState", [] { return std::make_unique<HistoryState>(); }},
        {"GeneralState", [] { return std::make_unique<GeneralState>(); }},
        {"DialogsState", [] { return std::make_unique<DialogsState>(); }},
        {"SettingsState", [] { return std::make_unique<SettingsState>(); }},
        {"VoicesState", [] { return std::make_unique<VoicesState>(); }},
        {"ContactState", [] { return std::make_unique<ContactState>(); }},
        {"ServicePanelState", [] { return std::make_unique<ServicePanelState>(); }},
        {"ServicePageState", [] { return std::make_unique<ServicePageState>(); }},
        {"AccountPageState", [] { return std::make_unique<AccountPageState>(); }},
    };
    return made;
}

const json& entry(const std::string& name) {
    for (const json& p : table()["properties"]) {
        if (p["name"] == name) return p;
    }
    throw std::runtime_error("no table entry " + name);
}

// A value other than `current` of the same kind.
QVariant another_value(const QVariant& current) {
    // A coded state takes another of its enum's named values, as its enum type.
    if (current.metaType().flags() & QMetaType::IsEnumeration) {
        const QMetaObject* scope = current.metaType().metaObject();
        const QString full = QString::fromLatin1(current.metaType().name());
        const QMetaEnum named = scope->enumerator(scope->indexOfEnumerator(full.section(QStringLiteral("::"), -1).toLatin1()));
        for (int k = 0; k < named.keyCount(); ++k) {
            int value = named.value(k);
            if (value != current.toInt()) return QVariant(current.metaType(), &value);
        }
    }
    switch (current.metaType().id()) {
    case QMetaType::Bool:
        return !current.toBool();
    case QMetaType::Int:
        return current.toInt() + 1;
    case QMetaType::Double:
        return current.toDouble() + 1.5;
    case QMetaType::QString:
        return current.toString() + QStringLiteral("·");
    case QMetaType::QStringList:
        return current.toStringList() << QStringLiteral("more");
    case QMetaType::QColor:
        return current.value<QColor>() == QColor(Qt::red) ? QColor(Qt::blue) : QColor(Qt::red);
    case QMetaType::QVariantList: {
        QVariantList list = current.toList();
        list.append(true);
        return list;
    }
    default:
        return QVariant(QVariantList{QVariantMap{{QStringLiteral("kept"), 1}}});
    }
}

TEST(WindowStates, EveryGroupOfTheTableHasItsObjectWithExactlyItsStates) {
    std::set<std::string> groups;
    for (const json& g : table()["groups"]) {
        const std::string type = g["type"];
        groups.insert(type);
        ASSERT_TRUE(factories().contains(type)) << type << " is a group of the table but has no object here";
        auto object = factories().at(type)();
        const QMetaObject* meta = object->metaObject();
        std::set<std::string> held;
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) held.insert(meta->property(i).name());
        std::set<std::string> wanted;
        for (const json& s : g["states"]) wanted.insert(s.get<std::string>());
        EXPECT_EQ(held, wanted) << type;
        for (const std::string& name : wanted) {
            EXPECT_EQ(entry(name)["group"], g["name"]) << name << " sits in " << type;
            EXPECT_TRUE(entry(name)["bind"].is_null()) << name << " is a binding of the window, not a state";
        }
    }
    EXPECT_EQ(groups.size(), factories().size());
}

TEST(WindowStates, EachStateStartsAsTheTableSays) {
    int checked = 0;
    for (const json& g : table()["groups"]) {
        auto object = factories().at(g["type"])();
        for (const json& s : g["states"]) {
            const std::string name = s;
            const json& p = entry(name);
            const QVariant value = object->property(name.c_str());
            const json& start = p["start"];
            const std::string type = p["type"];
            if (start.is_null()) continue;
            SCOPED_TRACE(name);
            if (type.starts_with("enum:") && start.is_string()) {
                const json& values = table()["enums"][type.substr(5)];
                EXPECT_EQ(value.toInt(), values[start.get<std::string>()].get<int>());
            } else if (start.is_boolean()) {
                EXPECT_EQ(value.toBool(), start.get<bool>());
            } else if (start.is_number()) {
                EXPECT_DOUBLE_EQ(value.toDouble(), start.get<double>());
            } else if (start.is_string()) {
                EXPECT_EQ(value.toString().toStdString(), start.get<std::string>());
            } else if (start.is_array()) {
                const QVariantList list = value.toList();
                ASSERT_EQ(size_t(list.size()), start.size());
                for (size_t i = 0; i < start.size(); ++i) {
                    if (start[i].is_string()) {
                        EXPECT_EQ(list[qsizetype(i)].toString().toStdString(), start[i].get<std::string>());
                    } else if (start[i].is_boolean()) {
                        EXPECT_EQ(list[qsizetype(i)].toBool(), start[i].get<bool>());
                    } else {
                        EXPECT_DOUBLE_EQ(list[qsizetype(i)].toDouble(), start[i].get<double>());
                    }
                }
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 50);
}

TEST(WindowStates, AChangeIsToldOnceAndAnEqualWriteNever) {
    for (const json& g : table()["groups"]) {
        auto object = factories().at(g["type"])();
        const QMetaObject* meta = object->metaObject();
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            SCOPED_TRACE(property.name());
            ASSERT_TRUE(property.hasNotifySignal());
            QSignalSpy told(object.get(), property.notifySignal());
            const QVariant changed = another_value(property.read(object.get()));
            ASSERT_TRUE(property.write(object.get(), changed));
            EXPECT_EQ(told.count(), 1);
            EXPECT_EQ(property.read(object.get()), changed);
            ASSERT_TRUE(property.write(object.get(), changed));
            EXPECT_EQ(told.count(), 1) << "an equal write was told as a change";
        }
    }
}

}  // namespace
}  // namespace vokari::ui

