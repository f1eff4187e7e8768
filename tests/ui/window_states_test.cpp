// The typed state objects without a window: each group's object holds exactly the group's states of
// the interface table, starts where the table says, and tells a change once and an equal write never.
// The derived states follow their inputs through the controllers of their groups, as the window
// links them.
#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/account_page_state.hpp"
#include "vokari/ui/account_state.hpp"
#include "vokari/ui/contact_state.hpp"
#include "vokari/ui/derived_rules.hpp"
#include "vokari/ui/devices_state.hpp"
#include "vokari/ui/dialogs_state.hpp"
#include "vokari/ui/history_controller.hpp"
#include "vokari/ui/history_state.hpp"
#include "vokari/ui/runtime_text_bridge.hpp"
#include "vokari/ui/service_page_state.hpp"
#include "vokari/ui/session_state.hpp"
#include "vokari/ui/settings_state.hpp"
#include "vokari/ui/setup_state.hpp"
#include "vokari/ui/shell_state.hpp"
#include "vokari/ui/venue_state.hpp"
#include "vokari/ui/voices_state.hpp"
#include "vokari/ui/window_states.hpp"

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
#include <tuple>
#include <vector>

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
        {"ShellState", [] { return std::make_unique<ShellState>(); }},
        {"VenueScreenState", [] { return std::make_unique<VenueScreenState>(); }},
        {"DialogsState", [] { return std::make_unique<DialogsState>(); }},
        {"SettingsState", [] { return std::make_unique<SettingsState>(); }},
        {"VoicesState", [] { return std::make_unique<VoicesState>(); }},
        {"ContactState", [] { return std::make_unique<ContactState>(); }},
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
            // A binding is only the start of a state the application writes; derived states have rules.
            EXPECT_TRUE(entry(name)["bind"].is_null() || entry(name)["dir"] == "in")
                << name << " is a binding of the window, not a state";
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
    int read_only = 0;
    for (const json& g : table()["groups"]) {
        auto object = factories().at(g["type"])();
        const QMetaObject* meta = object->metaObject();
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            SCOPED_TRACE(property.name());
            ASSERT_TRUE(property.hasNotifySignal());
            // A derived state has one writer, its rule: no one else may write it. A state the
            // screens only read has its typed setter and no WRITE.
            const bool derived = !entry(property.name())["rule"].is_null();
            const bool screens_read = entry(property.name())["qml_read_only"].get<bool>();
            EXPECT_EQ(property.isWritable(), !derived && !screens_read);
            if (derived) continue;
            read_only += screens_read;
            const auto write = [&](const QVariant& value) {
                return screens_read ? write_state_for_test(object.get(), property.name(), value)
                                    : property.write(object.get(), value);
            };
            QSignalSpy told(object.get(), property.notifySignal());
            const QVariant changed = another_value(property.read(object.get()));
            ASSERT_TRUE(write(changed));
            EXPECT_EQ(told.count(), 1);
            EXPECT_EQ(property.read(object.get()), changed);
            ASSERT_TRUE(write(changed));
            EXPECT_EQ(told.count(), 1) << "an equal write was told as a change";
        }
    }
    EXPECT_GT(read_only, 50);
}

TEST(WindowStates, TheTestSeamWritesTheStatesOfTheGroupThroughTheirSetters) {
    WindowStates states;
    // a state of another group, a derived one and no group are not its to write
    EXPECT_FALSE(write_state_for_test(states.session(), "english_ui", true));
    EXPECT_FALSE(write_state_for_test(states.session(), "session_busy", true));
    EXPECT_FALSE(write_state_for_test(nullptr, "session_title", QString()));
    EXPECT_FALSE(states.write_for_test(QStringLiteral("sign_in_required"), true));
    EXPECT_FALSE(states.write_for_test(QStringLiteral("no_such_state"), true));
    QSignalSpy told(states.session(), &SessionState::session_title_changed);
    EXPECT_TRUE(write_state_for_test(states.session(), "session_title", QStringLiteral("09:30")));
    EXPECT_EQ(states.session()->session_title(), QStringLiteral("09:30"));
    EXPECT_EQ(told.count(), 1);
    // The window's whole seam finds the group.
    EXPECT_TRUE(states.write_for_test(QStringLiteral("session_active"), true));
    EXPECT_TRUE(states.session()->session_active());
}

// The starts that a window shows before anything writes them: the table's pair in the interface
// language, or the state its binding names.
TEST(WindowStates, AStartInBothLanguagesFollowsTheLanguageUntilItIsWritten) {
    int checked = 0;
    for (const json& p : table()["properties"]) {
        if (p["start_tr"].is_null()) continue;
        const std::string name = p["name"];
        SCOPED_TRACE(name);
        const json& tr = p["start_tr"];
        // One pair for a text, a list of pairs for a list of texts.
        const auto start = [&](bool english) {
            if (tr[0].is_string()) return QVariant(QString::fromStdString(tr[english ? 1 : 0]));
            QStringList texts;
            for (const json& pair : tr) texts.append(QString::fromStdString(pair[english ? 1 : 0]));
            return QVariant(texts);
        };
        WindowStates states;
        QObject* holder = states.property(p["group"].get<std::string>().c_str()).value<QObject*>();
        ASSERT_NE(holder, nullptr);
        const auto value = [&] { return holder->property(name.c_str()); };
        EXPECT_EQ(value(), start(false));
        states.shell()->set_english_ui(true);
        EXPECT_EQ(value(), start(true));
        states.shell()->set_english_ui(false);
        EXPECT_EQ(value(), start(false));
        // A write, even of the start it shows, ends the following for good.
        QMetaProperty meta = holder->metaObject()->property(holder->metaObject()->indexOfProperty(name.c_str()));
        const QVariant written = start(false);
        ASSERT_TRUE(meta.isWritable() ? meta.write(holder, written) : write_state_for_test(holder, name, written));
        states.shell()->set_english_ui(true);
        EXPECT_EQ(value(), start(false));
        ++checked;
    }
    EXPECT_GE(checked, 7);
}

TEST(WindowStates, ABoundStartFollowsItsStateUntilItIsWritten) {
    WindowStates states;
    DevicesState& devices = *states.devices();
    EXPECT_EQ(devices.meeting_microphone_label(), devices.speak_input_label());
    QSignalSpy told(&devices, &DevicesState::meeting_microphone_label_changed);
    devices.set_speak_input_label(QStringLiteral("Cable Output"));
    EXPECT_EQ(devices.meeting_microphone_label(), QStringLiteral("Cable Output"));
    EXPECT_EQ(told.count(), 1);
    devices.set_meeting_microphone_label(QStringLiteral("Cable Output"));
    devices.set_speak_input_label(QStringLiteral("VokariVirtualMic"));
    EXPECT_EQ(devices.meeting_microphone_label(), QStringLiteral("Cable Output"));
    EXPECT_EQ(told.count(), 1);

    ShellState& shell = *states.shell();
    EXPECT_EQ(shell.ui_font_family(), QStringLiteral("PingFang SC"));
    shell.set_windows_platform(true);
    EXPECT_EQ(shell.ui_font_family(), QStringLiteral("Segoe UI"));
    shell.set_ui_font_family(QStringLiteral("Noto Sans CJK SC"));
    shell.set_windows_platform(false);
    EXPECT_EQ(shell.ui_font_family(), QStringLiteral("Noto Sans CJK SC"));
}

// The groups whose controller makes their state object: the object the window hands its QML is
// that controller's own. A controller made alone has its own too, and keeps it when linked to
// another window's groups.
TEST(WindowStates, TheControllersThatMakeTheirGroupsHoldTheWindowsObjects) {
    WindowStates states;
    const std::set<std::string> made = {"session", "devices", "setup",   "history", "venue",        "settings",
                                        "voices",  "contact", "account", "account_page", "shell", "dialogs",
                                        "service_page"};
    int seen = 0;
    for (const json& g : table()["groups"]) {
        const std::string name = g["name"].get<std::string>();
        if (!made.count(name)) continue;
        SCOPED_TRACE(name);
        ++seen;
        QObject* controller = states.property(g["controller"].get<std::string>().c_str()).value<QObject*>();
        QObject* group = states.property(name.c_str()).value<QObject*>();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->parent(), controller);
    }
    EXPECT_EQ(seen, int(made.size()));

    const WindowActionStates window{states.session(), states.account(),  states.setup(),    states.devices(), states.shell(),
                                    states.venue(),   states.voices(),   states.settings(), states.dialogs()};
    SessionController sessions;
    DevicesController pickers;
    EXPECT_EQ(sessions.session().parent(), &sessions);
    EXPECT_EQ(pickers.devices().parent(), &pickers);
    // Unlinked, an action writes nothing, not even its own group.
    sessions.start_or_stop();
    EXPECT_FALSE(sessions.session().session_active());
    EXPECT_TRUE(sessions.session().session_error_text().isEmpty());
    pickers.open_language_picker(LanguageSide::SourceSide);
    EXPECT_FALSE(pickers.devices().language_picker_open());

    sessions.link_groups(window, {});
    pickers.link_groups(DevicesGroups{window});
    EXPECT_NE(&sessions.session(), states.session());
    EXPECT_NE(&pickers.devices(), states.devices());
    // Linked, its actions write its own group and leave the window's alone.
    sessions.choose_mode(SessionMode::Venue);
    EXPECT_EQ(sessions.session().session_mode(), SessionMode::Venue);
    EXPECT_NE(states.session()->session_mode(), SessionMode::Venue);
    pickers.open_language_picker(LanguageSide::SourceSide);
    EXPECT_TRUE(pickers.devices().language_picker_open());
    EXPECT_FALSE(states.devices()->language_picker_open());
}

TEST(WindowStates, TheDerivedStatesFollowTheObjectsMadeHereOnceLinked) {
    WindowStates states;
    EXPECT_FALSE(states.account_controller()->derived_linked());
    EXPECT_FALSE(states.session_controller()->derived_linked());
    states.account()->set_startup_state_loaded(true);
    states.account()->set_signed_in(false);
    // Not linked yet: the derived state stays at its start.
    EXPECT_FALSE(states.account()->sign_in_required());
    states.link(nullptr);
    for (const json& g : table()["groups"]) {
        SCOPED_TRACE(g["name"].get<std::string>());
        QObject* controller = states.property(g["controller"].get<std::string>().c_str()).value<QObject*>();
        ASSERT_NE(controller, nullptr);
        // The window's one controller of the group, made here with it and parented to the states.
        EXPECT_EQ(controller->parent(), &states);
    }
    for (bool linked : {states.session_controller()->derived_linked(), states.devices_controller()->derived_linked(),
                        states.account_controller()->derived_linked(), states.wizard_controller()->derived_linked(),
                        states.history_controller()->derived_linked(), states.navigation()->derived_linked(),
                        states.voices_controller()->derived_linked(), states.settings_controller()->derived_linked()}) {
        EXPECT_TRUE(linked);
    }
    states.account()->set_startup_state_loaded(true);
    states.account()->set_signed_in(false);
    EXPECT_TRUE(states.account()->sign_in_required());
    states.account()->set_signed_in(true);
    EXPECT_FALSE(states.account()->sign_in_required());
}

// The account's and the navigation's controllers made alone have their objects too, apart from any
// window's.
TEST(WindowStates, TheAccountAndTheNavigationMadeAloneHoldTheirOwnObjects) {
    WindowStates states;
    AccountController account;
    NavigationController navigation;
    const std::tuple<const char*, const QObject*, const QObject*> alone[] = {
        {"account", &account, &account.account()},
        {"account_page", &account, &account.account_page()},
        {"shell", &navigation, &navigation.shell()},
        {"dialogs", &navigation, &navigation.dialogs()},
    };
    for (const auto& [group, controller, object] : alone) {
        SCOPED_TRACE(group);
        EXPECT_EQ(object->parent(), controller);
        EXPECT_NE(object, states.property(group).value<QObject*>());
    }
}

// One object per group of the table and the controllers, linked as the window links them (the text
// bridge aside).
class LinkedStates {
public:
    LinkedStates() {
        for (const json& g : table()["groups"]) {
            groups_[g["name"]] = states_.property(g["name"].get<std::string>().c_str()).value<QObject*>();
        }
    }
    // Links after the inputs are written, so the derived states are computed once from them.
    void link(RuntimeTextBridge* texts = nullptr) { states_.link(texts); }
    // The controllers that alone write their groups' states.
    WindowStates& window() { return states_; }
    QObject& holder(const std::string& name) const { return *groups_.at(entry(name)["group"]); }
    // The history controller's line, the one input that is no state.
    static bool controller_input(const std::string& name) { return name == "history_controller.status_text"; }
    QVariant read(const std::string& name) const {
        if (controller_input(name)) return states_.history_controller()->status_text();
        return holder(name).property(name.c_str());
    }
    void write(const std::string& name, const QVariant& value) {
        if (controller_input(name)) return states_.history_controller()->show_status(value.toString());
        if (write_state_for_test(&holder(name), name, value)) return;
        ASSERT_TRUE(holder(name).setProperty(name.c_str(), value)) << name;
    }
    // Every state the application or the screens may write, copied into `other`.
    void copy_inputs_to(LinkedStates& other) const {
        for (const auto& [name, object] : groups_) {
            const QMetaObject* meta = object->metaObject();
            for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
                const QMetaProperty p = meta->property(i);
                if (p.isWritable())
                    p.write(other.groups_.at(name), p.read(object));
                else
                    write_state_for_test(other.groups_.at(name), p.name(), p.read(object));
            }
        }
        other.states_.history_controller()->show_status(states_.history_controller()->status_text());
    }

private:
    WindowStates states_;
    std::map<std::string, QObject*> groups_;
};

std::vector<std::string> derived_entries() {
    std::vector<std::string> names;
    for (const json& p : table()["properties"]) {
        if (!p["rule"].is_null()) names.push_back(p["name"]);
    }
    return names;
}

TEST(ControllerDerivedStates, AChangeOfAnyInputGivesWhatAFreshComputationGives) {
    // A missing change connection leaves the derived state behind the one linked afresh.
    const std::vector<std::string> derived = derived_entries();
    ASSERT_GT(derived.size(), 60u);
    for (const std::string& name : derived) {
        for (const json& input : entry(name)["inputs"]) {
            // A derived input follows its own inputs, which their own entries change.
            if (input == "runtime_texts" ||
                (!LinkedStates::controller_input(input) && !entry(input)["rule"].is_null()))
                continue;
            SCOPED_TRACE(name + " after a change of " + input.get<std::string>());
            LinkedStates changed;
            changed.link();
            changed.write(input, another_value(changed.read(input)));
            LinkedStates fresh;
            changed.copy_inputs_to(fresh);
            fresh.link();
            for (const std::string& other : derived) EXPECT_EQ(changed.read(other), fresh.read(other)) << other;
        }
    }
}

TEST(ControllerDerivedStates, TheTranslatedTextsFollowTheBridge) {
    RuntimeTextBridge texts;
    texts.set_translate_text([](const QString& text, bool english) {
        return english && text == QStringLiteral("余额不足") ? QStringLiteral("Low balance") : text;
    });
    texts.set_enabled(true);
    LinkedStates states;
    states.write("account_notice", QStringLiteral("余额不足"));
    states.write("toast_text", QStringLiteral("余额不足"));
    states.link(&texts);
    EXPECT_EQ(states.read("account_notice_display").toString(), QStringLiteral("余额不足"));
    texts.set_to_english(true);
    EXPECT_EQ(states.read("account_notice_display").toString(), QStringLiteral("Low balance"));
    EXPECT_EQ(states.read("toast_display_text").toString(), QStringLiteral("Low balance"));
    // Without a bridge the texts stay as the application wrote them.
    LinkedStates unbridged;
    unbridged.write("account_notice", QStringLiteral("余额不足"));
    unbridged.link();
    EXPECT_EQ(unbridged.read("account_notice_display").toString(), QStringLiteral("余额不足"));
}

// The phone line is red by the step the flow wrote, never by its words; a service's refusal
// shows the message it came with, its code kept apart from it.
TEST(ControllerDerivedStates, ThePhoneLineShowsTheServiceTextWithoutItsCode) {
    RuntimeTextBridge texts;
    texts.set_translate_text([](const QString& text, bool english) {
        return english && text == QStringLiteral("验证码错误，还可尝试 4 次")
                   ? QStringLiteral("Incorrect verification code. 4 attempts remaining")
                   : text;
    });
    texts.set_enabled(true);
    using Step = PhoneLoginStep;
    const struct {
        bool service;  // a service's refusal, else the flow's own line at `step`
        Step step;
        const char* message;
        bool failed;
        bool english = false;
        const char* shown = nullptr;  // none: the words as they are
        const char* words = nullptr;  // a refusal's words beside its whole line; none: the line
    } cases[] = {
        {true, Step::Refused, "INVALID_CODE: 验证码错误，还可尝试 4 次", true, false, nullptr, "验证码错误，还可尝试 4 次"},
        {true, Step::Refused, "INVALID_CODE: 验证码错误，还可尝试 4 次", true, true,
         "Incorrect verification code. 4 attempts remaining", "验证码错误，还可尝试 4 次"},
        // nothing but the code: the code is all there is to show
        {true, Step::Refused, "RATE_LIMITED: ", true},
        // a text of our own, with no code, and a colon that is not after a code
        {true, Step::Refused, "Vokari 服务: 不可用", true},
        // the words are shown as they came, whatever they look like
        {true, Step::Refused, "RATE_LIMITED: SLOW_DOWN: 稍后再试", true, false, nullptr, "SLOW_DOWN: 稍后再试"},
        // a number to link that another account holds: a refusal of its own step
        {true, Step::PhoneTaken, "此手机号码已属于另外一个账号。请使用未注册的手机号码绑定。", true},
        {false, Step::Refused, "请输入有效的手机号", true},
        {false, Step::Refused, "发送验证码超时，请检查网络后重试", true},
        // the flow's own words keep a code-like start: only a service's refusal loses it
        {false, Step::Refused, "INVALID_CODE: 验证码错误", true},
        {false, Step::SendingCode, "正在发送验证码…", false},
        {false, Step::CodeSent, "验证码已发送至 +86*******1234，5 分钟内有效", false},
        {false, Step::CodeSent, "发送状态未知；若已收到验证码可直接输入，否则 60 秒后重试", false},
        {false, Step::Verifying, "正在验证…", false},
        {false, Step::Binding, "正在绑定…", false},
        {false, Step::Cancelled, "登录已取消", false},
        // the words decide nothing: a refusal in a progress line's words is still red
        {false, Step::Refused, "正在验证…", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        LinkedStates states;
        // The account's own controller, which makes the states read back below.
        AccountController& account = *states.window().account_controller();
        const char* words = c.words ? c.words : c.message;
        if (c.service)
            account.show_phone_refusal(QString::fromUtf8(c.message), QString::fromUtf8(words), c.step);
        else
            account.show_phone_message(c.step, QString::fromUtf8(c.message));
        states.link(&texts);
        texts.set_to_english(c.english);
        EXPECT_EQ(states.read("phone_login_message_display").toString(), QString::fromUtf8(c.shown ? c.shown : words));
        EXPECT_EQ(states.read("phone_login_failed").toBool(), c.failed);
        EXPECT_EQ(states.read("phone_login_step").toInt(), static_cast<int>(c.step));
        // the decisions still read the whole message
        EXPECT_EQ(states.read("phone_login_message").toString(), QString::fromUtf8(c.message));
        // a cleared line is no refusal, whichever it was
        account.clear_phone_message();
        EXPECT_EQ(states.read("phone_login_message_display").toString(), QString());
        EXPECT_FALSE(states.read("phone_login_failed").toBool());
        EXPECT_EQ(states.read("phone_login_step").toInt(), static_cast<int>(Step::NoLine));
    }
}

struct RuleCase {
    const char* what;
    std::vector<std::pair<std::string, QVariant>> inputs;
    std::string derived;
    QVariant expected;
};

TEST(ControllerDerivedStates, TheRulesTheWindowBoundInQml) {
    const auto mode = [](SessionMode m) { return QVariant::fromValue(m); };
    const QVariant venue_rows = QStringList{QStringLiteral("venue caption")};
    const QVariant rows = QStringList{QStringLiteral("caption")};
    const QVariant none = QVariantList{};
    const RuleCase cases[] = {
        {"sign-in is asked once the stored state is loaded", {{"startup_state_loaded", true}, {"signed_in", false}}, "sign_in_required", true},
        {"not before", {{"startup_state_loaded", false}, {"signed_in", false}}, "sign_in_required", false},
        {"nor when signed in", {{"startup_state_loaded", true}, {"signed_in", true}}, "sign_in_required", false},
        {"a toast before the archive's status", {{"toast_text", QStringLiteral("已复制")}, {"session_mode", mode(SessionMode::Archive)}, {"history_controller.status_text", QStringLiteral("已导出")}}, "toast_display_text", QStringLiteral("已复制")},
        {"the archive's status over the archive", {{"session_mode", mode(SessionMode::Archive)}, {"history_controller.status_text", QStringLiteral("已导出")}}, "toast_display_text", QStringLiteral("已导出")},
        {"but not in a meeting", {{"session_mode", mode(SessionMode::Meeting)}, {"history_controller.status_text", QStringLiteral("已导出")}}, "toast_display_text", QString()},
        {"the meeting-app example on the Windows flow", {{"windows_platform", true}}, "meeting_app_setup_available", true},
        {"not off it", {{"windows_platform", false}}, "meeting_app_setup_available", false},
        {"not in the venue", {{"windows_platform", true}, {"session_mode", mode(SessionMode::Venue)}}, "meeting_app_setup_available", false},
        {"the venue swap with two languages chosen", {{"venue_language_index", 0}, {"venue_target_language_index", 1}, {"venue_language_options", QStringList{"中文", "English"}}}, "venue_swap_available", true},
        {"not with one language", {{"venue_language_index", 0}, {"venue_target_language_index", 0}, {"venue_language_options", QStringList{"中文"}}}, "venue_swap_available", false},
        {"not without a target", {{"venue_language_index", 0}, {"venue_target_language_index", -1}, {"venue_language_options", QStringList{"中文", "English"}}}, "venue_swap_available", false},
        {"the venue's captions while it runs", {{"session_mode", mode(SessionMode::Venue)}, {"venue_live", true}, {"venue_session_active", true}, {"venue_caption_rows", venue_rows}, {"caption_rows", rows}}, "live_captions_present", true},
        {"none from a venue that is not live", {{"session_mode", mode(SessionMode::Venue)}, {"venue_live", false}, {"venue_session_active", true}, {"venue_caption_rows", venue_rows}}, "live_captions_present", false},
        {"a failed meeting keeps its captions", {{"session_phase", QVariant::fromValue(SessionPhase::Failed)}, {"caption_rows", rows}}, "live_captions_present", true},
        {"none once a meeting is over", {{"session_active", false}, {"caption_rows", rows}}, "live_captions_present", false},
        {"none before a meeting's first caption", {{"session_active", true}, {"caption_rows", none}}, "live_captions_present", false},
        {"a live venue without rows of its own", {{"session_mode", mode(SessionMode::Venue)}, {"venue_live", true}, {"venue_session_active", true}, {"venue_caption_rows", none}, {"caption_rows", rows}}, "live_captions_present", false},
        {"the venue's outputs in the picker", {{"device_picker_has_role", false}, {"device_picker_venue", true}, {"device_picker_capture", false}, {"venue_voice_output_devices", QStringList{"Hall"}}, {"voice_output_devices", QStringList{"Desk"}}}, "device_picker_rows", QStringList{"Hall"}},
        {"a source slot lists input languages", {{"language_picker_slot", QVariant::fromValue(LanguageSlot::ListenInput)}, {"slot_input_language_rows", QStringList{"in"}}, {"slot_output_language_rows", QStringList{"out"}}}, "slot_language_rows", QStringList{"in"}},
        {"an output slot lists output languages", {{"language_picker_slot", QVariant::fromValue(LanguageSlot::SpeakOutput)}, {"slot_input_language_rows", QStringList{"in"}}, {"slot_output_language_rows", QStringList{"out"}}}, "slot_language_rows", QStringList{"out"}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        LinkedStates states;
        for (const auto& [name, value] : c.inputs) states.write(name, value);
        states.link();
        const QVariant got = states.read(c.derived);
        if (got.metaType() == QMetaType::fromType<double>()) {
            EXPECT_DOUBLE_EQ(got.toDouble(), c.expected.toDouble());
        } else if (c.expected.metaType() == QMetaType::fromType<bool>() || c.expected.metaType() == QMetaType::fromType<QString>()) {
            EXPECT_EQ(got, c.expected);
        } else if (c.expected.metaType() == QMetaType::fromType<QVariantMap>()) {
            EXPECT_EQ(got.toMap(), c.expected.toMap());
        } else {
            EXPECT_EQ(got.toList(), c.expected.toList());
        }
    }
}

// The setup tour's card: up for a signed-in user at rest on an empty meeting page, and off as soon
// as any one thing of the window stands over that page or the page is not that.
TEST(DerivedRules, TheTourIsShownOnlyOnTheRestingMeetingPage) {
    struct Tour {
        bool tips_open = true, signed_in = true;
        SessionMode mode = SessionMode::Meeting;
        bool busy = false;
        bool captions = false;
        bool covers[8] = {};
    };
    const auto shown = [](const Tour& t) {
        return derived_rules::guide_tour_shown(t.tips_open, t.signed_in, t.mode, t.busy, t.captions, t.covers[0],
                                               t.covers[1], t.covers[2], t.covers[3], t.covers[4], t.covers[5],
                                               t.covers[6], t.covers[7]);
    };
    EXPECT_TRUE(shown(Tour{}));
    const std::pair<const char*, std::function<void(Tour&)>> off[] = {
        {"tips closed", [](Tour& t) { t.tips_open = false; }},
        {"signed out", [](Tour& t) { t.signed_in = false; }},
        {"venue", [](Tour& t) { t.mode = SessionMode::Venue; }},
        {"busy", [](Tour& t) { t.busy = true; }},
        {"captions on the page", [](Tour& t) { t.captions = true; }},
    };
    for (const auto& [name, change] : off) {
        Tour t;
        change(t);
        EXPECT_FALSE(shown(t)) << name;
    }
    // The wizard, the settings, the Hi-Fi guide, the install prompt, the device picker, the voice
    // list, the region picker and the ear-monitor panel, each alone.
    for (int cover = 0; cover < 8; ++cover) {
        Tour t;
        t.covers[cover] = true;
        EXPECT_FALSE(shown(t)) << cover;
    }
}

}  // namespace
}  // namespace vokari::ui
