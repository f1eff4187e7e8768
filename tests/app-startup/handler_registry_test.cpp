// The program's one registration of the window's handlers, run on a real window: every callback
// of the interface table has exactly one handler, or the table marks it with the screen that will
// fire it once that screen is built.
#include "vokari/engine/session_builder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "controller/account_area.hpp"
#include "controller/handlers/startup_context.hpp"
#include "controller/registrations.hpp"
#include "vokari/ui/main_window.hpp"

namespace {

using namespace vokari;


// Every callback that may carry the unbuilt-screen mark. The list only shrinks: a screen that is
// built takes its callbacks' marks off, and a new callback comes with its handler.
const std::set<std::string> kMayStayUnbuilt = {};

struct TableCallback {
    std::string name;
    std::string unbuilt_screen;  // empty: the screen is built
};

std::vector<TableCallback> table_callbacks() {
    std::ifstream in(VOKARI_UI_TABLE);
    const auto table = nlohmann::json::parse(in);
    std::vector<TableCallback> out;
    for (const auto& c : table.at("callbacks")) {
        const auto& mark = c.at("unbuilt_screen");
        out.push_back({c.at("name").get<std::string>(), mark.is_null() ? std::string() : mark.get<std::string>()});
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
    EXPECT_NE(std::find(twice.begin(), twice.end(), "start_translation"), twice.end());
    EXPECT_NE(std::find(twice.begin(), twice.end(), "finish_setup_tips"), twice.end());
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
        window.invoke_session_mode_changed(mode);
        EXPECT_EQ(window.get_session_active(), still_running) << "mode " << mode;
    }
}

}  // namespace
