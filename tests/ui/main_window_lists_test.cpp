// The real window's list functions, the window against the table it was generated from, and
// posting to the UI thread.
#include "main_window_fixture.hpp"

#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/service_keys_controller.hpp"

namespace vokari::ui {
namespace {

using test::MainWindowTest;

// The list functions.

struct ServiceStep {
    QVariantList selectable;
    int from;
    bool forward;
    int to;
};

TEST_F(MainWindowTest, ServiceHighlightSkipsWhatCannotBeChosen) {
    const QVariantList usual{true, false, false, true}, none{false, false, false, false};
    const ServiceStep steps[] = {
        {usual, 0, true, 5}, {usual, 5, true, 3}, {usual, 3, true, 0}, {usual, 0, false, 3},
        {usual, 3, false, 5}, {none, 0, true, 5}, {none, 5, true, 5}, {{true, true, true, true}, 9, false, 2},
    };
    for (const ServiceStep& s : steps) {
        screen_sets("service_selectable", s.selectable);
        screen_sets("service_picker_highlight", s.from);
        win().service_keys().move_service_highlight(s.forward);
        EXPECT_EQ(prop("service_picker_highlight").toInt(), s.to) << s.from << (s.forward ? " forward" : " backward");
    }
}

TEST_F(MainWindowTest, LanguageHighlightWraps) {
    // The source side's selectable rows are the rows the highlight walks: every third of 28.
    LanguageCatalogueShown catalogue;
    for (int i = 0; i < 28; ++i) {
        LanguagePickerItem row;
        row.source_row = i % 3 == 0 ? i : -1;
        catalogue.rows.push_back(row);
    }
    DevicesController& devices = win().devices_controller();
    devices.show_language_catalogue(catalogue);
    screen_sets("language_picker_side", QVariant::fromValue(LanguageSide::SourceSide));
    devices.move_language_highlight(-1);
    EXPECT_EQ(devices.common_language_cursor(), 9);
    devices.move_language_highlight(1);
    EXPECT_EQ(devices.common_language_cursor(), 0);
    EXPECT_EQ(prop("language_picker_selected_row").toInt(), 0);
    devices.move_language_highlight(-1);
    EXPECT_EQ(devices.common_language_cursor(), 9);
    EXPECT_EQ(prop("language_picker_selected_row").toInt(), 27);

    // The venue list wraps over its own rows.
    QStringList venue;
    for (int i = 0; i < 13; ++i) venue.append(QString::number(i));
    win().set_venue_language_options(venue);
    screen_sets("language_picker_venue", true);
    screen_sets("language_picker_selected_row", 11);
    win().devices_controller().move_language_highlight(1);
    EXPECT_EQ(prop("language_picker_selected_row").toInt(), 12);
    win().devices_controller().move_language_highlight(1);
    EXPECT_EQ(prop("language_picker_selected_row").toInt(), 0);

    // An empty list leaves everything as it was.
    screen_sets("language_picker_venue", false);
    devices.show_language_catalogue({});
    devices.move_language_highlight(1);
    EXPECT_EQ(devices.common_language_cursor(), 9);
}

TEST_F(MainWindowTest, ChoosingAServiceNodeIsGuarded) {
    std::vector<ServiceNode> chosen;
    QObject::connect(&win().service_keys(), &ServiceKeysController::service_node_requested,
                     [&](ServiceNode node) { chosen.push_back(node); });
    screen_sets("region_picker_open", true);
    for (int bad : {3, -1}) win().service_keys().choose_service_node(bad);
    win().set_session_active(true);
    win().service_keys().choose_service_node(1);
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(prop("region_picker_open").toBool());
    win().set_session_active(false);
    win().service_keys().choose_service_node(1);
    EXPECT_EQ(chosen, std::vector<ServiceNode>{ServiceNode::Shanghai});
    EXPECT_EQ(win().get_service_node_index(), ServiceNode::Shanghai);
    EXPECT_FALSE(prop("region_picker_open").toBool());
}

// The window against the table it was generated from.

TEST_F(MainWindowTest, EveryEntryOfTheTableIsOnTheWindowWithItsStart) {
    QFile file(QStringLiteral(VOKARI_UI_TABLE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto table = nlohmann::json::parse(file.readAll().toStdString());
    const QMetaObject* meta = root()->metaObject();
    int public_count = 0;
    for (const auto& p : table["properties"]) {
        const std::string name = p["name"];
        const std::string type = p["type"];
        // Tables that screens add later do not move the pinned count of the window's own tables.
        const std::string origin = p["origin"];
        const bool own = origin.starts_with("properties") || origin.starts_with("derived") || origin == "window.toml";
        public_count += own && p["dir"] != "private";
        // A state sits in one place: its group's object or, not moved yet, the root.
        const QMetaObject* holder = win().state_holder(name)->metaObject();
        if (holder != meta) {
            EXPECT_LT(meta->indexOfProperty(name.c_str()), 0) << name << " is on the root too";
        }
        const int index = holder->indexOfProperty(name.c_str());
        ASSERT_GE(index, 0) << name;
        const QVariant value = prop(name.c_str());
        if (type == "bool") {
            EXPECT_EQ(holder->property(index).metaType(), QMetaType::fromType<bool>()) << name;
        }
        if (type == "int") {
            EXPECT_EQ(holder->property(index).metaType(), QMetaType::fromType<int>()) << name;
        }
        // A state object holds its coded states as their enums; the root's QML keeps them as ints.
        if (type.starts_with("enum:")) {
            const std::string held = holder != meta ? "vokari::ui::" + type.substr(5) : "int";
            EXPECT_EQ(std::string(holder->property(index).metaType().name()), held) << name;
        }
        if (type == "string") {
            EXPECT_EQ(holder->property(index).metaType(), QMetaType::fromType<QString>()) << name;
        }
        if (p["start"].is_boolean()) {
            EXPECT_EQ(value.toBool(), p["start"].get<bool>()) << name;
        }
        if (p["start"].is_number()) {
            EXPECT_EQ(value.toDouble(), p["start"].get<double>()) << name;
        }
        if (p["start"].is_string() && !type.starts_with("enum:")) {
            EXPECT_EQ(value.toString().toStdString(), p["start"].get<std::string>()) << name;
        }
        if (p["start_tr"].is_array() && p["start_tr"][0].is_string()) {
            EXPECT_EQ(value.toString().toStdString(), p["start_tr"][0].get<std::string>()) << name;
        }
        if (p["start"].is_null() && p["start_tr"].is_null() && p["bind"].is_null() && p["rule"].is_null() &&
            !p["measured"].get<bool>()) {
            if (type == "bool") {
                EXPECT_FALSE(value.toBool()) << name;
            }
            if (type == "string") {
                EXPECT_TRUE(value.toString().isEmpty()) << name;
            }
            if (type == "int" || type == "real") {
                EXPECT_EQ(value.toDouble(), 0) << name;
            }
        }
        // One name per state: the other labels of an entry are documentation, not properties.
        for (const auto& label : p["spec_names"]) {
            EXPECT_LT(meta->indexOfProperty(label.get<std::string>().c_str()), 0) << label;
            EXPECT_LT(holder->indexOfProperty(label.get<std::string>().c_str()), 0) << label;
        }
    }
    // Planned entries wait for their screens: the window has nothing of them yet.
    for (const auto& planned : table["planned"]) {
        EXPECT_LT(meta->indexOfProperty(planned.get<std::string>().c_str()), 0) << planned;
    }
    EXPECT_EQ(public_count, 169);  // entries nothing uses yet wait in the planned tables
    // The screens' requests reach the program through the window's controllers, one of each; the
    // root sends nothing of its own but the changes of its states.
    for (const char* controller : {"devices_controller", "service_keys", "account_controller", "wizard_controller",
                                   "session_controller", "navigation", "history_controller", "voices_controller",
                                   "settings_controller"}) {
        EXPECT_NE(root()->property(controller).value<QObject*>(), nullptr) << controller;
    }
    for (int m = QQuickWindow::staticMetaObject.methodCount(); m < meta->methodCount(); ++m) {
        const QMetaMethod method = meta->method(m);
        if (method.methodType() != QMetaMethod::Signal) continue;
        EXPECT_TRUE(method.name().endsWith("Changed")) << method.name().toStdString();
    }
}

TEST_F(MainWindowTest, StartListsInBothLanguages) {
    EXPECT_EQ(list("provider_flags"), (QVariantList{false, false, false, false}));
    EXPECT_EQ(list("qwen_voice_ids").size(), 7);
    EXPECT_EQ(prop("doubao_voice_options").toStringList().value(2), QStringLiteral("男声 · 京腔侃爷"));
    win().set_english_ui(true);
    EXPECT_EQ(prop("doubao_voice_options").toStringList().value(2), QStringLiteral("Male · Jingqiang Kanye"));
    EXPECT_EQ(prop("speak_input_devices").toStringList(), QStringList{QStringLiteral("Close")});
}

// Last: once the loop has run, posting ends for the whole program.
TEST_F(MainWindowTest, ZzClosuresPostedBeforeTheLoopRunWhenItStarts) {
    std::vector<int> ran;
    std::thread([&] {
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(post_to_ui([&ran, i] { ran.push_back(i); }));
    }).join();
    EXPECT_TRUE(ran.empty());
    const MainWindowWeak weak = win().as_weak();
    post_to_ui([weak] {
        if (auto w = weak.upgrade()) w->window()->close();
    });
    const Status ran_loop = win().run();
    EXPECT_TRUE(ran_loop.has_value());
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(post_to_ui([] {}));
}

}  // namespace
}  // namespace vokari::ui
