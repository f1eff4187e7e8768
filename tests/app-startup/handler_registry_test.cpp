// The program's one registration of the window's handlers, run on a real window: every callback
// of the interface table has exactly one handler, or the table marks it with the screen that will
// fire it once that screen is built.
#include "vokari/engine/session_builder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cctype>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "controller/account_area.hpp"
#include "controller/handlers/startup_context.hpp"
#include "controller/registrations.hpp"
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/session_controller.hpp"

namespace {

using namespace vokari;


// Every callback that may carry the unbuilt-screen mark. The list only shrinks: a screen that is
// built takes its callbacks' marks off, and a new callback comes with its handler.
const std::set<std::string> kMayStayUnbuilt = {};

// Every handled callback that may stay without a caller, the table saying why. The list only
// shrinks: a handler nothing fires goes, or a screen comes to fire it.
const std::set<std::string> kMayStayUnfired = {};

struct TableCallback {
    std::string name;
    std::string unbuilt_screen;  // empty: the screen is built
    std::string unfired_reason;  // empty: something must fire it
};

std::vector<TableCallback> table_callbacks() {
    std::ifstream in(VOKARI_UI_TABLE);
    const auto table = nlohmann::json::parse(in);
    std::vector<TableCallback> out;
    for (const auto& c : table.at("callbacks")) {
        const auto& mark = c.at("unbuilt_screen");
        const auto& reason = c.at("unfired_reason");
        out.push_back({c.at("name").get<std::string>(), mark.is_null() ? std::string() : mark.get<std::string>(),
                       reason.is_null() ? std::string() : reason.get<std::string>()});
    }
    return out;
}

// The parts start-up hands the registration, made as start-up makes them but without devices,
// account service or files: registering touches none of them.
struct StartupParts {
    engine::SessionAssembly session{engine::SessionOptions{}};
    SharedSettings settings = make_shared_settings(Settings{});
    controller::SettingsSaver save = [](const Settings&) { return Result<void, app_paths::IoError>(); };
    std::shared_ptr<engine::Shared<api::LanguageDirection>> direction =
        std::make_shared<engine::Shared<api::LanguageDirection>>(api::LanguageDirection::zh_en());

    std::unique_ptr<controller::VoiceWiring> voices;

    controller::AppHandles handles(const ui::MainWindow& window) {
        controller::AppHandles h;
        h.settings = settings;
        h.save = save;
        h.commands = &session.commands;
        h.language_direction = direction;
        h.session = std::make_shared<controller::SessionControl>(
            controller::SessionControl{&session.commands, settings, direction});
        h.meeting_languages = std::make_shared<controller::MeetingLanguages>(controller::MeetingLanguages::Deps{
            window.as_weak(), settings, direction, save, nullptr, controller::apply_meeting_language_pickers});
        h.context = handlers::context_from(*h.session, {});
        h.account = std::make_shared<handlers::AccountFlows>();
        h.account_area = std::make_shared<controller::AccountArea>(nullptr);
        auto devices = std::make_shared<controller::device_window::DeviceWindowDeps>();
        devices->settings = settings;
        devices->commands = &session.commands;
        devices->detect = [] { return Result<cables::CableDetection, Error>(Err("test", "no cable scan here")); };
        h.device_window = devices;
        h.monitor = session.monitor;
        voices = controller::wire_voices(window, {settings, std::make_shared<engine::Shared<providers::ProviderKeys>>(), nullptr});
        h.voices = voices.get();
        return h;
    }
};

ui::MainWindow registry_window() {
    auto w = ui::MainWindow::create();
    if (!w) throw std::runtime_error(w.error().message);
    return std::move(w).value();
}

TEST(HandlerRegistry, EveryCallbackHasOneHandlerUnlessItsScreenIsNotBuilt) {
    const auto window = registry_window();
    StartupParts parts;
    auto handles = parts.handles(window);
    std::vector<std::string> twice;
    handles.on_duplicate_handler = [&twice](const char* callback) { twice.emplace_back(callback); };
    const auto kept = controller::register_handlers(window, handles);

    EXPECT_TRUE(twice.empty()) << "registered twice: " << testing::PrintToString(twice);
    const auto callbacks = table_callbacks();
    ASSERT_FALSE(callbacks.empty());
    for (const auto& c : callbacks) {
        const bool handled = window.has_handler(c.name);
        if (!c.unbuilt_screen.empty()) {
            EXPECT_FALSE(handled) << c.name << " has a handler: take its unbuilt_screen mark off the table";
            EXPECT_TRUE(kMayStayUnbuilt.count(c.name))
                << c.name << " is newly marked unbuilt (" << c.unbuilt_screen << "): register its handler instead";
        } else {
            EXPECT_TRUE(handled) << c.name << " has no handler and its table entry marks no unbuilt screen";
        }
    }
}

// A group that registers a callback some other group already handles is found, not silently
// replacing the first handler: here the whole registration runs a second time.
TEST(HandlerRegistry, ASecondRegistrationOfACallbackIsReported) {
    const auto window = registry_window();
    StartupParts parts;
    auto handles = parts.handles(window);
    std::vector<std::string> twice;
    handles.on_duplicate_handler = [&twice](const char* callback) { twice.emplace_back(callback); };
    const auto first = controller::register_handlers(window, handles);
    ASSERT_TRUE(twice.empty());
    const auto second = controller::register_handlers(window, handles);

    std::size_t handled = 0;
    for (const auto& c : table_callbacks()) handled += window.has_handler(c.name) ? 1 : 0;
    EXPECT_EQ(twice.size(), handled);
    EXPECT_NE(std::find(twice.begin(), twice.end(), "copy_text"), twice.end());
    EXPECT_NE(std::find(twice.begin(), twice.end(), "reload_support_qr"), twice.end());
}

// The text of every file under `dir` whose name ends in one of `endings`.
std::string sources_under(const std::filesystem::path& dir, std::initializer_list<const char*> endings) {
    std::string all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        const auto name = entry.path().string();
        if (std::none_of(endings.begin(), endings.end(), [&](const char* e) { return name.ends_with(e); })) continue;
        std::ifstream in(entry.path());
        std::ostringstream text;
        text << in.rdbuf();
        all += text.str();
        all += '\n';
    }
    return all;
}

// How often `word` occurs in `text` not preceded by a letter, digit or underscore.
std::size_t count_word(const std::string& text, const std::string& word) {
    std::size_t n = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const char before = at == 0 ? ' ' : text[at - 1];
        if (!(std::isalnum(static_cast<unsigned char>(before)) || before == '_')) ++n;
    }
    return n;
}

// A handler that nothing can reach is a feature no user has: each handled callback is fired by a
// screen (a call in QML, or the window's C++ actions) or by the program itself, unless the table
// says why no screen gives it a control. A reason on a callback that is fired is stale.
TEST(HandlerRegistry, EveryHandledCallbackIsFiredOrTheTableSaysWhyNot) {
    const std::filesystem::path root(VOKARI_SOURCE_DIR);
    const auto qml = sources_under(root / "libs/vokari-ui/qml", {".qml", ".js"});
    const auto ui_cpp = sources_under(root / "libs/vokari-ui/src", {".cpp", ".hpp"});
    const auto program = sources_under(root / "apps/vokari/src", {".cpp", ".hpp"});
    ASSERT_FALSE(qml.empty());
    ASSERT_FALSE(program.empty());

    const auto window = registry_window();
    StartupParts parts;
    const auto kept = controller::register_handlers(window, parts.handles(window));
    for (const auto& c : table_callbacks()) {
        if (!window.has_handler(c.name)) continue;
        const auto calls = count_word(qml, c.name + "(");
        const auto definitions = count_word(qml, "function " + c.name + "(") + count_word(qml, "signal " + c.name + "(");
        const auto invoke = "invoke_" + c.name + "(";
        const bool fired = calls > definitions || count_word(ui_cpp, "emit_signal(\"" + c.name + "\"") > 0 ||
                           count_word(ui_cpp, invoke) > 0 || count_word(program, invoke) > 0;
        if (c.unfired_reason.empty()) {
            EXPECT_TRUE(fired) << c.name << " has a handler but no screen and no part of the program fires it";
        } else {
            EXPECT_FALSE(fired) << c.name << " is fired: take its unfired_reason off the table";
            EXPECT_TRUE(kMayStayUnfired.count(c.name))
                << c.name << " is newly marked unfired (" << c.unfired_reason << "): fire it from its screen or remove its handler";
        }
    }
}

// The requests of the window's controllers reach the program by their signals, not the table:
// a signal the program connects to is sent by its controller, or its handler is one no user can
// reach.
TEST(HandlerRegistry, EveryControllerSignalTheProgramHearsIsSent) {
    const std::filesystem::path root(VOKARI_SOURCE_DIR);
    const auto ui_cpp = sources_under(root / "libs/vokari-ui/src", {".cpp", ".hpp"}) +
                        sources_under(root / "libs/vokari-ui/include", {".hpp"});
    const auto program = sources_under(root / "apps/vokari/src", {".cpp", ".hpp"});
    const auto identifier = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    std::set<std::string> heard;
    const std::string mark = "&ui::";
    for (auto at = program.find(mark); at != std::string::npos; at = program.find(mark, at + 1)) {
        auto end = at + mark.size();
        while (end < program.size() && identifier(program[end])) ++end;
        const auto type = program.substr(at + mark.size(), end - at - mark.size());
        if (!type.ends_with("Controller") || program.compare(end, 2, "::") != 0) continue;
        auto name_end = end + 2;
        while (name_end < program.size() && identifier(program[name_end])) ++name_end;
        heard.insert(type + "::" + program.substr(end + 2, name_end - end - 2));
    }
    // The key dialog's save is heard this way: the scan finds the connections at all.
    EXPECT_TRUE(heard.count("ServiceKeysController::key_save_requested"));
    for (const auto& signal : heard) {
        const auto name = signal.substr(signal.find("::") + 2);
        EXPECT_GT(count_word(ui_cpp, "emit " + name + "("), 0U) << signal << " is heard by the program but never sent";
    }
}

}  // namespace

namespace {

// Switching the workspace to venue interpretation ends a running meeting translation; the other
// modes leave it running.
TEST(HandlerRegistry, LeavingForTheVenueStopsARunningMeeting) {
    const auto window = registry_window();
    StartupParts parts;
    const auto kept = controller::register_handlers(window, parts.handles(window));
    for (const auto& [mode, still_running] : std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {2, false}}) {
        window.set_session_active(true);
        emit window.session_controller().session_mode_entered(static_cast<ui::SessionMode>(mode));
        EXPECT_EQ(window.get_session_active(), still_running) << "mode " << mode;
    }
}

}  // namespace
