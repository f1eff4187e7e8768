// The program's one registration of the window's handlers, run on a real window: every request
// the window's controllers send is heard, each once, and every request the program hears comes
// from a screen or from the program itself.
#include "vokari/engine/session_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <cctype>
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "account/account_area.hpp"
#include "shell/handler_ports.hpp"
#include "startup/startup_context.hpp"
#include "startup/registrations.hpp"
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/settings_controller.hpp"

#include <QMetaMethod>

namespace {

using namespace vokari;

// The window's controllers, by the names the screens reach them under.
const std::vector<std::string> kControllers = {"devices_controller", "service_keys",       "account_controller",
                                               "wizard_controller",  "session_controller", "navigation",
                                               "history_controller", "voices_controller",  "settings_controller",
                                               "venue_controller"};

// Signals of the controllers that nothing needs to hear, each with the reason. The list only
// shrinks: a request that nothing hears is a button that does nothing.
const std::map<std::string, std::string> kMayStayUnheard = {
    {"vokari::ui::ServiceKeysController::workspace_entry_taken",
     "a notice, not a request: the field shows the stored id again by its binding"},
    {"vokari::ui::DevicesController::language_keys_wanted",
     "a notice, not a request: an open language list scrolls its row into sight as the keys come"},
};

// The service's site, asked for once by each contact page handler at its first QR reload.
class CountingPages final : public actions::WebPages {
public:
    std::optional<std::string> service_base() const override {
        ++asked;
        return std::nullopt;
    }
    actions::CommandStatus open(const std::string&) const override {
        return Err(ErrorCode::BrowserUnavailable, std::string("none"));
    }
    mutable int asked = 0;
};

// The parts start-up hands the registration, made as start-up makes them but without devices,
// account service or files: registering touches none of them.
struct StartupParts {
    engine::SessionAssembly session{engine::SessionOptions{}};
    SharedSettings settings = make_shared_settings(Settings{});
    wiring::SettingsSaver save = [](const Settings&) { return Status(); };
    std::shared_ptr<engine::Shared<api::LanguageDirection>> direction =
        std::make_shared<engine::Shared<api::LanguageDirection>>(api::LanguageDirection::zh_en());

    std::unique_ptr<wiring::VoiceWiring> voices;

    wiring::AppHandles handles(const ui::MainWindow& window) {
        wiring::AppHandles h;
        h.settings = settings;
        h.save = save;
        h.commands = &session.commands;
        h.language_direction = direction;
        h.session = std::make_shared<wiring::SessionControl>(
            wiring::SessionControl{&session.commands, settings, direction});
        h.meeting_languages = std::make_shared<wiring::MeetingLanguages>(wiring::MeetingLanguages::Deps{
            window.as_weak(), settings, direction, save, nullptr, wiring::apply_meeting_language_pickers});
        h.context = actions::context_from(*h.session, {});
        h.account = std::make_shared<actions::AccountFlows>();
        h.account_area = std::make_shared<wiring::AccountArea>(nullptr);
        auto devices = std::make_shared<wiring::device_window::DeviceWindowDeps>();
        devices->settings = settings;
        devices->commands = &session.commands;
        devices->detect = [] { return Result<cables::CableDetection, Error>(Err(ErrorCode::CableDetect, "no cable scan here")); };
        h.device_window = devices;
        h.monitor = session.monitor;
        voices = wiring::wire_voices(window, {settings, std::make_shared<engine::Shared<providers::ProviderKeys>>(), nullptr});
        h.voices = voices.get();
        return h;
    }
};

ui::MainWindow registry_window() {
    auto w = ui::MainWindow::create();
    if (!w) throw std::runtime_error(w.error().message);
    return std::move(w).value();
}

QObject* controller_of(const ui::MainWindow& window, const std::string& name) {
    return window.window()->property(name.c_str()).value<QObject*>();
}

// The classes of the window's controllers, with the names the screens reach them under.
std::vector<std::pair<std::string, const QMetaObject*>> controller_classes(const ui::MainWindow& window) {
    std::vector<std::pair<std::string, const QMetaObject*>> out;
    for (const auto& name : kControllers) {
        const QObject* controller = controller_of(window, name);
        EXPECT_NE(controller, nullptr) << name;
        if (controller) out.emplace_back(name, controller->metaObject());
    }
    return out;
}

// The signals a controller class declares itself, but the notifications of its own properties.
std::vector<QMetaMethod> requests_of(const QObject* controller) {
    const QMetaObject* meta = controller->metaObject();
    std::vector<QMetaMethod> out;
    for (int m = meta->methodOffset(); m < meta->methodCount(); ++m) {
        const QMetaMethod method = meta->method(m);
        if (method.methodType() == QMetaMethod::Signal && !method.name().endsWith("_changed")) out.push_back(method);
    }
    return out;
}

// Whether anything listens to `signal` of `sender`: the sender's own question, asked through a
// pointer to the member.
struct SignalPeek : QObject {
    static bool connected(const QObject* sender, const QMetaMethod& signal) {
        const auto ask = &SignalPeek::isSignalConnected;
        return (sender->*ask)(signal);
    }
};

// A request that goes nowhere is a control that does nothing: after the registration every
// request of every controller has a listener, the program's or the window's own.
TEST(HandlerRegistry, EveryRequestOfTheWindowsControllersIsHeard) {
    const auto window = registry_window();
    StartupParts parts;
    const auto kept = wiring::register_handlers(window, parts.handles(window));
    std::size_t requests = 0;
    for (const auto& name : kControllers) {
        QObject* controller = controller_of(window, name);
        ASSERT_NE(controller, nullptr) << name;
        for (const QMetaMethod& signal : requests_of(controller)) {
            const std::string id = std::string(controller->metaObject()->className()) + "::" + signal.name().toStdString();
            ++requests;
            const bool heard = SignalPeek::connected(controller, signal);
            if (kMayStayUnheard.count(id)) {
                EXPECT_FALSE(heard) << id << " is heard now: take it off the list";
            } else {
                EXPECT_TRUE(heard) << id << " is sent but no handler hears it";
            }
        }
    }
    EXPECT_GT(requests, 50U);
}

// Registering again replaces the first registration: a request runs its handler once.
TEST(HandlerRegistry, ASecondRegistrationReplacesTheFirst) {
    const auto window = registry_window();
    StartupParts parts;
    auto pages = std::make_shared<CountingPages>();
    auto handles = parts.handles(window);
    handles.web_pages = pages;
    const auto first = wiring::register_handlers(window, handles);
    const auto second = wiring::register_handlers(window, handles);
    window.settings_controller().reload_support_qr();
    EXPECT_EQ(pages->asked, 1);
    EXPECT_TRUE(window.state_holder("support_qr_loading")->property("support_qr_loading").toBool());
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

// The code of QML or JavaScript `text` with its comments (// and /* */) blanked out, so that a
// call named only in a comment keeps nothing alive. Strings, template strings and regular
// expressions are kept whole: a "//" inside them starts no comment.
std::string without_comments(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    const auto skip_quoted = [&](std::size_t at, char close) {
        out += text[at++];
        bool in_class = false;  // a regular expression's [...] may hold its closing slash
        while (at < text.size()) {
            const char c = text[at];
            out += c;
            ++at;
            if (c == '\\' && at < text.size()) {
                out += text[at++];
            } else if (close == '/' && (c == '[' || c == ']')) {
                in_class = c == '[';
            } else if (c == close && !in_class) {
                break;
            } else if (c == '\n' && close != '`') {
                break;  // an unterminated literal ends with its line
            }
        }
        return at;
    };
    // Whether a slash at this point starts a regular expression rather than a division.
    const auto regex_may_start = [&] {
        const auto last = out.find_last_not_of(" \t\r\n");
        return last == std::string::npos || std::string_view("(,=:[!&|?{};+-*%<>~^").find(out[last]) != std::string_view::npos;
    };
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        const char next = at + 1 < text.size() ? text[at + 1] : '\0';
        if (c == '/' && next == '/') {
            at = text.find('\n', at);
            if (at == std::string::npos) at = text.size();
            out += ' ';
        } else if (c == '/' && next == '*') {
            const auto end = text.find("*/", at + 2);
            at = end == std::string::npos ? text.size() : end + 2;
            out += ' ';
        } else if (c == '"' || c == '\'' || c == '`' || (c == '/' && regex_may_start())) {
            at = skip_quoted(at, c);
        } else {
            out += c;
            ++at;
        }
    }
    return out;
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

// The controller signals the program connects to by pointer-to-member ("&ui::XController::name"),
// as "XController::name".
std::set<std::string> heard_signals(const std::string& program) {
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
    return heard;
}

// Where each controller function defined in `sources` begins, in order: a definition starts a
// line with its class name and "::".
std::vector<std::pair<std::size_t, std::string>> definitions_in(const std::string& sources) {
    static const std::regex definition(R"((?:^|\n)[A-Za-z][^\n;{]*\b[A-Za-z]+Controller::(\w+)\()");
    std::vector<std::pair<std::size_t, std::string>> out;
    for (auto it = std::sregex_iterator(sources.begin(), sources.end(), definition); it != std::sregex_iterator(); ++it) {
        out.emplace_back(static_cast<std::size_t>(it->position(1)), (*it)[1].str());
    }
    return out;
}

// The controller functions whose bodies hold `text`, by their names.
std::set<std::string> functions_holding(const std::string& sources,
                                        const std::vector<std::pair<std::size_t, std::string>>& definitions,
                                        const std::string& text) {
    std::set<std::string> out;
    for (auto at = sources.find(text); at != std::string::npos; at = sources.find(text, at + 1)) {
        const auto after = std::upper_bound(definitions.begin(), definitions.end(), std::make_pair(at, std::string()));
        if (after != definitions.begin()) out.insert(std::prev(after)->second);
    }
    return out;
}

// How often `name(` is called on an object in C++ (after "." or "->").
std::size_t member_calls(const std::string& text, const std::string& name) {
    std::size_t n = 0;
    const std::string call = name + "(";
    for (auto at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
        if (at >= 1 && text[at - 1] == '.') ++n;
        if (at >= 2 && text.compare(at - 2, 2, "->") == 0) ++n;
    }
    return n;
}

// The sources that may fire a controller's function: the screens, the window's C++ and the
// program, never the tests.
struct Firers {
    std::string qml;
    std::string ui_cpp;
    std::string program;

    // The screens' text is read without its comments.
    static Firers of(const std::string& screens, std::string ui_cpp, std::string program) {
        return {without_comments(screens), std::move(ui_cpp), std::move(program)};
    }
    static Firers read() {
        const std::filesystem::path root(VOKARI_SOURCE_DIR);
        return of(sources_under(root / "libs/vokari-ui/qml", {".qml", ".js"}),
                  sources_under(root / "libs/vokari-ui/src", {".cpp", ".hpp"}) +
                      sources_under(root / "libs/vokari-ui/include", {".hpp"}),
                  sources_under(root / "apps/vokari/src", {".cpp", ".hpp"}));
    }
    // A screen calls `name` (not only declares a function or signal of that name), or the
    // window's C++ calls it on an object.
    bool by_window(const std::string& name) const {
        const auto in_qml = count_word(qml, name + "(") - count_word(qml, "function " + name + "(") -
                            count_word(qml, "signal " + name + "(");
        return in_qml > 0 || member_calls(ui_cpp, name) > 0;
    }
    bool by_program(const std::string& name) const { return member_calls(program, name) > 0; }
    bool call(const std::string& name) const { return by_window(name) || by_program(name); }
};

// The controller functions that send `signal` ("XController::name") and, in turn, the ones that
// call those: whether a screen or the window's C++ reaches one of them, else whether the program
// does.
struct Reach {
    bool by_window = false;
    bool by_program = false;
};
Reach reach_of(const std::string& signal, const Firers& firers, const std::string& ui_cpp_bodies,
               const std::vector<std::pair<std::size_t, std::string>>& definitions) {
    const auto found = functions_holding(ui_cpp_bodies, definitions, "emit " + signal.substr(signal.find("::") + 2) + "(");
    std::vector<std::string> open(found.begin(), found.end());
    std::set<std::string> seen;
    Reach reach;
    while (!open.empty() && !reach.by_window) {
        const std::string function = open.back();
        open.pop_back();
        if (!seen.insert(function).second) continue;
        reach.by_window = firers.by_window(function);
        reach.by_program = reach.by_program || firers.by_program(function);
        for (const auto& caller : functions_holding(ui_cpp_bodies, definitions, " " + function + "(")) {
            open.push_back(caller);
        }
    }
    return reach;
}

// A handler that nothing can reach is a feature no user has: each request the program hears is
// sent by a controller function that a screen calls (in QML) or the window's C++ calls, or that
// the controller itself calls from one of those. A request the program fires only to itself is a
// call that goes round through the window: the program makes it directly instead.
TEST(HandlerRegistry, EveryRequestTheProgramHearsComesFromTheWindow) {
    const std::filesystem::path root(VOKARI_SOURCE_DIR);
    const auto firers = Firers::read();
    const auto ui_cpp_bodies = sources_under(root / "libs/vokari-ui/src", {".cpp"});
    const auto definitions = definitions_in(ui_cpp_bodies);
    ASSERT_FALSE(firers.qml.empty());
    const auto heard = heard_signals(firers.program);
    ASSERT_TRUE(heard.count("SettingsController::support_qr_reload_requested"));
    for (const auto& signal : heard) {
        const Reach reach = reach_of(signal, firers, ui_cpp_bodies, definitions);
        if (reach.by_window) continue;
        ADD_FAILURE() << signal
                      << (reach.by_program ? " is fired only by the program, to itself"
                                           : " is heard by the program, but no screen and no part of the program asks for it");
    }
}

// The scan tells a request a screen or the window's C++ sends from one only the program sends.
TEST(HandlerRegistry, ARequestOnlyTheProgramSendsIsToldApart) {
    const std::string ui_cpp = "void ThingController::poke() { emit poked(); }\n"
                               "void ThingController::press() { poke(); }\n";
    const auto definitions = definitions_in(ui_cpp);
    struct Case {
        const char* what;
        std::string screens, window_cpp, program;
        bool by_window, by_program;
    };
    const Case cases[] = {
        {"a screen's button", "onClicked: window.thing_controller.press()", "", "", true, false},
        {"the window's C++", "", "peers_.thing->poke();", "", true, false},
        {"the program alone", "", "", "w.thing_controller().poke();", false, true},
        {"the program and a screen", "onClicked: press()", "", "w.thing_controller().poke();", true, true},
        {"nobody", "// onClicked: press()", "", "", false, false},
    };
    for (const auto& c : cases) {
        const Reach reach = reach_of("ThingController::poked", Firers::of(c.screens, c.window_cpp, c.program), ui_cpp,
                                     definitions);
        EXPECT_EQ(reach.by_window, c.by_window) << c.what;
        if (!reach.by_window) EXPECT_EQ(reach.by_program, c.by_program) << c.what;
    }
}

// An action of a controller that no screen and no code fires is a button that was taken away
// but whose handling stayed: every function a controller offers the screens is called by one of
// them, by the window's C++ or by the program (a test alone does not keep it).
TEST(HandlerRegistry, EveryActionOfTheWindowsControllersIsFired) {
    const auto firers = Firers::read();
    ASSERT_TRUE(firers.call("toggle_language")) << "the scan finds a screen's call at all";
    EXPECT_FALSE(firers.call("no_such_action"));
    const auto window = registry_window();
    std::size_t actions = 0;
    for (const auto& [name, meta] : controller_classes(window)) {
        for (int m = meta->methodOffset(); m < meta->methodCount(); ++m) {
            const QMetaMethod method = meta->method(m);
            if (method.methodType() != QMetaMethod::Method && method.methodType() != QMetaMethod::Slot) continue;
            ++actions;
            EXPECT_TRUE(firers.call(method.name().toStdString()))
                << meta->className() << "::" << method.name().toStdString() << " is fired by no screen and no code";
        }
    }
    EXPECT_GT(actions, 100U);
}

// A call that stands only in a screen's comment fires nothing; one in code beside a comment, or
// after a string or a regular expression that holds "//" or "/*", does (as a name in a string
// does: the scan keeps strings, which may name a function to call).
TEST(HandlerRegistry, AScreensCommentFiresNothing) {
    const std::vector<std::pair<std::string, bool>> screens = {
        {"onClicked: window.session_controller.open_thing()", true},
        {"// onClicked: window.session_controller.open_thing()", false},
        {"x: 1 // then open_thing()", false},
        {"/* open_thing() */ x: 1", false},
        {"/*\n * onClicked: open_thing()\n */", false},
        {"/* a */ onClicked: open_thing() /* b */", true},
        {"onClicked: open_thing() // and more", true},
        {"source: \"qrc:/a//b\"; onClicked: open_thing()", true},
        {"text: '/* not a comment'; onClicked: open_thing() // */", true},
        {"text: `a // b`; onClicked: open_thing()", true},
        {"const m = /\\/\\//.exec(t); open_thing()", true},
        {"const m = /[/]/.exec(t); open_thing()", true},
        {"text: \"say \\\" // open_thing()\"", true},  // an escaped quote does not end the string
        {"width: a / b; // open_thing()", false},
        {"function open_thing() {} // open_thing()", false},
    };
    for (const auto& [screen, fired] : screens) {
        EXPECT_EQ(Firers::of(screen, "", "").call("open_thing"), fired) << screen;
    }
}

// A screen that calls its window's controller calls a function the controller has: a misspelt
// or removed action would only warn when pressed.
TEST(HandlerRegistry, EveryScreensCallOfAControllerNamesOneOfItsActions) {
    const std::filesystem::path root(VOKARI_SOURCE_DIR);
    const auto qml = without_comments(sources_under(root / "libs/vokari-ui/qml", {".qml", ".js"}));
    const auto window = registry_window();
    std::size_t calls = 0;
    for (const auto& [name, meta] : controller_classes(window)) {
        const std::regex call("\\." + name + "\\.(\\w+)\\(");
        for (auto it = std::sregex_iterator(qml.begin(), qml.end(), call); it != std::sregex_iterator(); ++it) {
            const std::string action = (*it)[1].str();
            bool found = false;
            for (int m = 0; m < meta->methodCount() && !found; ++m) found = meta->method(m).name().toStdString() == action;
            EXPECT_TRUE(found) << name << "." << action << " is called by a screen but the controller has no such action";
            ++calls;
        }
    }
    EXPECT_GT(calls, 100U);
}

// A signal the program connects to is sent by its controller.
TEST(HandlerRegistry, EveryControllerSignalTheProgramHearsIsSent) {
    const std::filesystem::path root(VOKARI_SOURCE_DIR);
    const auto ui_cpp = sources_under(root / "libs/vokari-ui/src", {".cpp", ".hpp"}) +
                        sources_under(root / "libs/vokari-ui/include", {".hpp"});
    const auto program = sources_under(root / "apps/vokari/src", {".cpp", ".hpp"});
    const auto heard = heard_signals(program);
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
    const auto kept = wiring::register_handlers(window, parts.handles(window));
    for (const auto& [mode, still_running] : std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {2, false}}) {
        window.set_session_active(true);
        emit window.session_controller().session_mode_entered(static_cast<ui::SessionMode>(mode));
        EXPECT_EQ(window.get_session_active(), still_running) << "mode " << mode;
    }
}

}  // namespace
