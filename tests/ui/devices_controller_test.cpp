// The pickers' controller without a window: which request each choice signals, what it writes
// first, what it refuses, and that a controller given a window fires the window's callbacks.
// The voice pages' controller hands on its requests as they come.
#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/account_state.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/devices_state.hpp"
#include "vokari/ui/history_state.hpp"
#include "vokari/ui/session_state.hpp"
#include "vokari/ui/setup_state.hpp"
#include "vokari/ui/venue_controller.hpp"
#include "vokari/ui/voices_controller.hpp"
#include "vokari/ui/window_states.hpp"

#include "../ui-support/model_changes.hpp"
#include "label_list_model.hpp"
#include "language_row_model.hpp"
#include "voices/voice_library_model.hpp"
#include "in_place_rows.hpp"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QMetaEnum>
#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <ostream>
#include <vector>

// Requests read as text in a failure.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vokari::ui {
namespace {

struct Groups {
    // The window's groups, made and linked as the window makes them: the derived values (the
    // device rows, the busy flag, the route slot's rows) follow their inputs as in the window.
    WindowStates states;
    SessionState& session = *states.session();
    AccountState& account = *states.account();
    SetupState& setup = *states.setup();
    // The pickers' controller of the window, which makes the devices' states; the cases set them
    // through its test seam.
    DevicesController& pickers() { return *states.devices_controller(); }
    DevicesState& devices = states.devices_controller()->devices_for_test();
    ShellState& shell = *states.shell();
    VenueScreenState& venue = *states.venue();
    VoicesState& voices = *states.voices();
    SettingsState& settings = *states.settings();
    DialogsState& dialogs = *states.dialogs();
    // The venue's controller, which takes the venue's choices of the pickers.
    VenueController& venue_controller = *states.venue_controller();
    // The voice pages' controller, which alone writes the voice choices the lists make.
    VoicesController& voice_pages = *states.voices_controller();
    // The service and key screens' controller, which alone opens and shuts the service and node
    // pickers, with the service page's states it makes.
    ServiceKeysController& service_keys() { return *states.service_keys(); }
    ServicePageState& service_page = *states.service_page();

    Groups() { states.link(nullptr); }

    // Every device list of the window `n` rows long.
    void device_lists(int n) {
        QStringList list;
        for (int i = 0; i < n; ++i) list << QString("device %1").arg(i);
        devices.set_speak_input_devices(list);
        devices.set_voice_output_devices(list);
        devices.set_listen_sources(list);
        venue.set_venue_speak_input_devices(list);
        venue.set_venue_voice_output_devices(list);
    }

    // The voice picker's rows, `n` of each service's and the venue's voices: the overlay shows the
    // list of its kind.
    void voice_rows(int n);
};

// A named value by its name, as QML reads it.
template <typename E>
QString enum_name(E value) {
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(static_cast<int>(value)));
}

// Every request of the controller, and of the venue's controller it hands the venue's choices to,
// heard in the order it is signalled, with the states a handler would read at that moment.
struct Requests {
    std::vector<QString> heard;

    explicit Requests(DevicesController& c, Groups& g) {
        const auto note = [this](QString what) { heard.push_back(std::move(what)); };
        c.set_venue_controller(&g.venue_controller);
        c.set_voices_controller(&g.voice_pages);
        const VenueController* venue = &g.venue_controller;
        QObject::connect(&c, &DevicesController::meeting_language_requested,
                         [note](LanguageSlot slot, int i) { note(QString("meeting_language %1 %2").arg(static_cast<int>(slot)).arg(i)); });
        QObject::connect(venue, &VenueController::venue_setting_requested,
                         [note](VenueField field, int v) { note(QString("venue_setting %1 %2").arg(static_cast<int>(field)).arg(v)); });
        QObject::connect(&c, &DevicesController::direction_language_requested,
                         [note](LanguageSide side, int row) { note(QString("direction_language %1 %2").arg(enum_name(side)).arg(row)); });
        QObject::connect(&c, &DevicesController::direction_language_confirmed,
                         [note](int row) { note(QString("confirm_language %1").arg(row)); });
        QObject::connect(&c, &DevicesController::direction_swap_requested, [note, &g](LanguagePair pair) {
            note(QString("swap %1 (state %2)").arg(static_cast<int>(pair)).arg(static_cast<int>(g.devices.language_pair_index())));
        });
        QObject::connect(venue, &VenueController::venue_language_swap_requested, [note] { note("venue_swap"); });
        QObject::connect(&c, &DevicesController::system_audio_source_requested, [note] { note("system_audio"); });
        QObject::connect(&c, &DevicesController::meeting_bus_source_requested, [note] { note("meeting_bus"); });
        QObject::connect(&c, &DevicesController::speak_input_requested, [note, &g](int row) {
            note(QString("speak_input %1 (state %2)").arg(row).arg(g.devices.speak_input_index()));
        });
        QObject::connect(&c, &DevicesController::voice_output_requested, [note, &g](int row) {
            note(QString("voice_output %1 (state %2)").arg(row).arg(g.devices.voice_output_index()));
        });
        QObject::connect(&c, &DevicesController::listen_source_requested, [note, &g](int row) {
            note(QString("listen_source %1 (state %2)").arg(row).arg(g.devices.listen_source_index()));
        });
        QObject::connect(&c, &DevicesController::doubao_voice_requested, [note, &g](int row) {
            note(QString("doubao_voice %1 (state %2)").arg(row).arg(g.voices.doubao_voice_index()));
        });
        QObject::connect(&c, &DevicesController::qwen_voice_requested, [note, &g](int row) {
            note(QString("qwen_voice %1 (state %2)").arg(row).arg(g.voices.qwen_voice_index()));
        });
        QObject::connect(&c, &DevicesController::saved_voice_requested,
                         [note](ServiceProvider service, const QString& id) { note(QString("saved_voice %1 %2").arg(enum_name(service), id)); });
        QObject::connect(&c, &DevicesController::device_refresh_requested, [note] { note("refresh"); });
        QObject::connect(venue, &VenueController::venue_devices_check_requested, [note] { note("venue_devices"); });
        QObject::connect(&c, &DevicesController::monitor_switch_requested,
                         [note](bool on) { note(QString("monitor %1").arg(on ? "on" : "off")); });
        QObject::connect(&c, &DevicesController::monitor_volume_preview_requested,
                         [note](int v) { note(QString("monitor_preview %1").arg(v)); });
        QObject::connect(&c, &DevicesController::monitor_volume_requested,
                         [note](int v) { note(QString("monitor_volume %1").arg(v)); });
    }
};

// The pickers' key scopes, registered with the controller as the window's screens register them:
// the one that has the keyboard is where the controller put it.
struct KeyScopes {
    QQuickItem language, device, list;

    explicit KeyScopes(DevicesController& c) {
        c.language_keys_ready(&language);
        c.device_keys_ready(&device);
        c.list_keys_ready(&list);
    }
    // `heard` runs as `scope` takes the keyboard (an item outside a window tells of it more than
    // once).
    static void on_taken(QQuickItem& scope, std::function<void()> heard) {
        QObject::connect(&scope, &QQuickItem::focusChanged, [heard = std::move(heard), had = false](bool has) mutable {
            if (has && !had) heard();
            had = has;
        });
    }
};

QStringList rows(int n) {
    QStringList out;
    for (int i = 0; i < n; ++i) out << QString("device %1").arg(i);
    return out;
}

void Groups::voice_rows(int n) {
    voices.set_qwen_voice_options(rows(n));
    voices.set_doubao_voice_options(rows(n));
    venue.set_venue_voice_options(rows(n));
}

// One choice in a picker: what the window holds before it, the row chosen, the requests heard
// and whether the picker stays open (a refused row leaves it as it was).
struct ChoiceCase {
    const char* name;
    std::function<void(Groups&)> arrange;
    int index;
    std::vector<QString> heard;
    bool stays_open;
};

// Each case on fresh groups: the common `prepare`, the case's own arrangement, the picker open,
// then the choice.
void run_choices(const std::vector<ChoiceCase>& cases, const std::function<void(Groups&)>& prepare,
                 void (DevicesState::*set_open)(bool), bool (DevicesState::*is_open)() const,
                 void (DevicesController::*choose)(int)) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Groups g;
        prepare(g);
        c.arrange(g);
        (g.devices.*set_open)(true);
        DevicesController& controller = g.pickers();
        Requests requests(controller, g);
        (controller.*choose)(c.index);
        EXPECT_EQ(requests.heard, c.heard);
        EXPECT_EQ((g.devices.*is_open)(), c.stays_open);
    }
}

// A device row commits to the list the picker shows; the speaker route's rows pick the source.
TEST(DevicesControllerTest, ADeviceRowCommitsToTheListThePickerShows) {
    const auto role = [](DeviceRole r) {
        return [r](Groups& g) {
            g.devices.set_device_picker_has_role(true);
            g.devices.set_device_picker_role(r);
        };
    };
    const std::vector<ChoiceCase> cases = {
        {"speak input", [](Groups& g) { g.devices.set_device_picker_capture(true); }, 2, {"speak_input 2 (state 2)"}, false},
        {"voice output", [](Groups& g) { g.devices.set_device_picker_output_list(true); }, 1, {"voice_output 1 (state 1)"}, false},
        {"listen source", [](Groups&) {}, 0, {"listen_source 0 (state 0)"}, false},
        {"venue input", [](Groups& g) { g.devices.set_device_picker_venue(true); g.devices.set_device_picker_capture(true); }, 1,
         {"venue_setting 0 1"}, false},
        {"venue output", [](Groups& g) { g.devices.set_device_picker_venue(true); }, 2, {"venue_setting 1 2"}, false},
        {"venue refused while live", [](Groups& g) { g.devices.set_device_picker_venue(true); g.venue.set_venue_live(true); }, 1,
         {}, true},
        // Without the cable the route lists the headphones alone.
        {"headphones, the one row of the speaker route", role(DeviceRole::SpeakerRouteRole), 0, {"system_audio"}, false},
        {"headphones under the cable", [&](Groups& g) { role(DeviceRole::SpeakerRouteRole)(g); g.setup.set_hifi_cable_ready(true); }, 1, {"system_audio"}, false},
        {"meeting bus with its cable", [&](Groups& g) { role(DeviceRole::SpeakerRouteRole)(g); g.setup.set_hifi_cable_ready(true); }, 0, {"meeting_bus"}, false},
        // The bus stays the choice as it is: nothing asked, the picker closes all the same.
        {"meeting bus without its cable", [&](Groups& g) { role(DeviceRole::SpeakerRouteRole)(g); g.devices.set_meeting_bus_selected(true); }, 0, {}, false},
        {"speaker route refused while starting", [&](Groups& g) { role(DeviceRole::SpeakerRouteRole)(g); g.session.set_start_pending(true); }, 0, {}, true},
        {"listen role refused while running", [&](Groups& g) { role(DeviceRole::ListenSourceRole)(g); g.session.set_session_active(true); }, 1, {}, true},
        // A role of the setup card's own rows may change while a session runs.
        {"speak role while running", [&](Groups& g) { role(DeviceRole::ConsoleMicrophoneRole)(g); g.devices.set_device_picker_capture(true);
                                                       g.session.set_session_active(true); }, 1, {"speak_input 1 (state 1)"}, false},
        // A role the picker no longer holds counts as none.
        {"stale role", [](Groups& g) { g.devices.set_device_picker_role(DeviceRole::SpeakerRouteRole); }, 1, {"listen_source 1 (state 1)"}, false},
        {"row past the end", [](Groups&) {}, 3, {}, true},
        {"negative row", [](Groups&) {}, -1, {}, true},
    };
    const auto prepare = [](Groups& g) {
        g.device_lists(3);
        g.devices.set_speak_input_index(-1);
        g.devices.set_voice_output_index(-1);
        g.devices.set_listen_source_index(-1);
    };
    run_choices(cases, prepare, &DevicesState::set_device_picker_open, &DevicesState::device_picker_open,
                &DevicesController::choose_device);
}

// The device picker's keys: the arrows wrap, Return, Enter and Space commit the highlight, Escape
// closes, and other keys are left to the picker's buttons.
TEST(DevicesControllerTest, TheDevicePickersKeys) {
    struct Case {
        const char* name;
        int highlight;
        std::vector<int> keys;
        bool taken;
        int highlight_after;
        std::vector<QString> heard;
        bool open_after;
    };
    const std::vector<Case> cases = {
        {"down", 0, {Qt::Key_Down}, true, 1, {}, true},
        {"down wraps", 2, {Qt::Key_Down}, true, 0, {}, true},
        {"up wraps", 0, {Qt::Key_Up}, true, 2, {}, true},
        {"return commits", 1, {Qt::Key_Return}, true, 1, {"speak_input 1 (state 1)"}, false},
        {"enter commits", 2, {Qt::Key_Enter}, true, 2, {"speak_input 2 (state 2)"}, false},
        {"space commits", 0, {Qt::Key_Down, Qt::Key_Space}, true, 1, {"speak_input 1 (state 1)"}, false},
        {"escape closes", 1, {Qt::Key_Escape}, true, 1, {}, false},
        {"tab is the buttons'", 1, {Qt::Key_Tab}, false, 1, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Groups g;
        g.device_lists(3);
        g.devices.set_device_picker_capture(true);
        g.devices.set_device_picker_highlight(c.highlight);
        g.devices.set_device_picker_open(true);
        DevicesController& controller = g.pickers();
        Requests requests(controller, g);
        bool taken = true;
        for (int key : c.keys) taken = controller.device_key(key) && taken;
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(g.devices.device_picker_highlight(), c.highlight_after);
        EXPECT_EQ(requests.heard, c.heard);
        EXPECT_EQ(g.devices.device_picker_open(), c.open_after);
    }
    // Arrows over an empty list keep the highlight where it is.
    Groups g;
    g.device_lists(0);
    g.devices.set_device_picker_highlight(0);
    DevicesController& controller = g.pickers();
    EXPECT_TRUE(controller.device_key(Qt::Key_Down));
    EXPECT_EQ(g.devices.device_picker_highlight(), 0);
}

// A role's opening writes the role's lists, asks for their refresh (the venue's own for the venue),
// then opens on the current row and takes the keyboard; a second opening of that role closes it.
TEST(DevicesControllerTest, ARoleOpensItsPickerRefreshedAndTakesTheKeyboard) {
    struct Row {
        const char* name;
        bool input;
        DeviceRole role;
        std::function<void(Groups&)> arrange;
        std::vector<QString> heard;  // with the picker's state at that moment
        bool open;
        bool venue, output_list;
    };
    const std::vector<QString> refused{};
    const std::vector<Row> rows{
        {"an output for the meeting", false, DeviceRole::ConsoleSpeakerRole, nullptr,
         {"refresh (role ConsoleSpeakerRole, has role 1, open 0)", "keys (open 1, highlight 4)"}, true, false, true},
        {"an output for the venue", false, DeviceRole::ConsoleSpeakerRole, [](Groups& g) { g.session.set_session_mode(SessionMode::Venue); },
         {"venue refresh (role ConsoleSpeakerRole, has role 1, open 0)", "keys (open 1, highlight 4)"}, true, true, true},
        {"a microphone", true, DeviceRole::ConsoleMicrophoneRole, nullptr, {"refresh (role ConsoleMicrophoneRole, has role 1, open 0)", "keys (open 1, highlight 4)"}, true,
         false, false},
        {"the same role again closes it", false, DeviceRole::ConsoleSpeakerRole,
         [](Groups& g) {
             g.devices.set_device_picker_open(true);
             g.devices.set_device_picker_has_role(true);
             g.devices.set_device_picker_role(DeviceRole::ConsoleSpeakerRole);
         },
         refused, false, false, false},
        {"the venue live", false, DeviceRole::ConsoleSpeakerRole,
         [](Groups& g) {
             g.session.set_session_mode(SessionMode::Venue);
             g.venue.set_venue_live(true);
         },
         refused, false, false, false},
        {"the listen source while a meeting runs", false, DeviceRole::ListenSourceRole, [](Groups& g) { g.session.set_session_active(true); },
         refused, false, false, false},
        {"the speaker route while a start is pending", false, DeviceRole::SpeakerRouteRole, [](Groups& g) { g.session.set_start_pending(true); },
         refused, false, false, false},
        // What the screen hands over and names no role the picker opens for.
        {"no role", false, DeviceRole::NoDeviceRole, nullptr, refused, false, false, false},
        {"a value past the roles", false, static_cast<DeviceRole>(7), nullptr, refused, false, false, false},
        {"a negative value", true, static_cast<DeviceRole>(-1), nullptr, refused, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Groups g;
        // The device in use is the fifth of each list, for the meeting and for the venue.
        g.device_lists(6);
        g.devices.set_speak_input_index(4);
        g.devices.set_voice_output_index(4);
        g.venue.set_venue_speak_input_index(4);
        g.venue.set_venue_voice_output_index(4);
        if (row.arrange) row.arrange(g);
        DevicesController& controller = g.pickers();
        controller.set_venue_controller(&g.venue_controller);
        std::vector<QString> heard;
        const auto picker = [&g] {
            return QString("role %1, has role %2, open %3")
                .arg(enum_name(g.devices.device_picker_role()))
                .arg(int(g.devices.device_picker_has_role()))
                .arg(int(g.devices.device_picker_open()));
        };
        QObject::connect(&controller, &DevicesController::device_refresh_requested, [&] { heard.push_back("refresh (" + picker() + ")"); });
        QObject::connect(&g.venue_controller, &VenueController::venue_devices_check_requested,
                         [&] { heard.push_back("venue refresh (" + picker() + ")"); });
        KeyScopes scopes(controller);
        KeyScopes::on_taken(scopes.device, [&] {
            heard.push_back(QString("keys (open %1, highlight %2)")
                                .arg(int(g.devices.device_picker_open()))
                                .arg(g.devices.device_picker_highlight()));
        });
        controller.open_device_picker(row.input, row.role);
        EXPECT_EQ(heard, row.heard);
        EXPECT_EQ(g.devices.device_picker_open(), row.open);
        if (!row.open) continue;
        EXPECT_EQ(g.devices.device_picker_venue(), row.venue);
        EXPECT_EQ(g.devices.device_picker_output_list(), row.output_list);
        EXPECT_EQ(g.devices.device_picker_capture(), row.input);
    }
}

// The settings page opens the personal lists whatever a role opening left behind, on the row of
// the current device, after asking for a device refresh, and takes the keyboard.
TEST(DevicesControllerTest, TheSettingsOpeningForgetsTheLastRole) {
    Groups g;
    g.devices.set_device_picker_venue(true);
    g.devices.set_device_picker_has_role(true);
    g.devices.set_device_picker_role(DeviceRole::SpeakerRouteRole);
    g.device_lists(3);
    g.devices.set_speak_input_index(2);
    DevicesController& controller = g.pickers();
    Requests requests(controller, g);
    KeyScopes scopes(controller);
    int keys = 0;
    KeyScopes::on_taken(scopes.device, [&keys] { ++keys; });
    QObject::connect(&controller, &DevicesController::device_refresh_requested,
                     [&] { EXPECT_FALSE(g.devices.device_picker_open()) << "the refresh comes before the opening"; });

    controller.open_settings_device_picker(true, false);

    EXPECT_FALSE(g.devices.device_picker_venue());
    EXPECT_FALSE(g.devices.device_picker_has_role());
    EXPECT_EQ(g.devices.device_picker_role(), DeviceRole::NoDeviceRole);
    EXPECT_TRUE(g.devices.device_picker_capture());
    EXPECT_FALSE(g.devices.device_picker_output_list());
    EXPECT_EQ(g.devices.device_picker_selected_row(), 2);
    EXPECT_TRUE(g.devices.device_picker_open());
    EXPECT_EQ(requests.heard, std::vector<QString>{"refresh"});
    EXPECT_EQ(keys, 1);
    // The refresh's answer moves the microphone in use: the open list marks it, not the row it
    // had before the refresh.
    g.device_lists(4);
    g.devices.set_speak_input_index(3);
    EXPECT_EQ(g.devices.device_picker_selected_row(), 3);
}

QVariantList pair_rows(std::vector<std::pair<int, int>> sides) {
    QVariantList out;
    for (auto [source, target] : sides) out << QVariantMap{{"source_row", source}, {"target_row", target}};
    return out;
}

// A language row commits to the mode the picker was opened in; refused rows keep it open.
TEST(DevicesControllerTest, ALanguageRowCommitsToThePickersMode) {
    const auto slot_mode = [](Groups& g) {
        g.devices.set_slot_languages_active(true);
        g.devices.set_language_picker_slot_mode(true);
        g.devices.set_language_picker_slot(LanguageSlot::ListenInput);
        g.devices.set_slot_input_language_rows({"en", "zh", "ja"});
    };
    const auto venue = [](LanguageSide side) {
        return [side](Groups& g) {
            g.devices.set_language_picker_venue(true);
            g.devices.set_language_picker_side(side);
            g.venue.set_venue_language_options({"zh", "en"});
            g.venue.set_venue_target_language_options({"en", "ja", "ko"});
        };
    };
    const auto pair = [](LanguageSide side) {
        return [side](Groups& g) {
            g.devices.set_language_picker_side(side);
            g.devices.set_language_picker_rows(pair_rows({{0, 1}, {1, 0}}));
        };
    };
    const auto catalogue = [](LanguageSide side) {
        return [side](Groups& g) {
            g.devices.set_language_catalogue_mode(true);
            g.devices.set_language_picker_side(side);
            g.devices.set_language_picker_rows(pair_rows({{0, -1}, {1, 1}, {-1, 2}}));
        };
    };
    const std::vector<ChoiceCase> cases = {
        {"route slot", slot_mode, 2, {"meeting_language 2 2"}, false},
        {"route slot past the end", slot_mode, 3, {}, true},
        {"route slot while running", [&](Groups& g) { slot_mode(g); g.session.set_session_active(true); }, 1, {}, true},
        {"route slot after the routes went", [&](Groups& g) { slot_mode(g); g.devices.set_slot_languages_active(false); }, 1, {},
         true},
        {"venue input", venue(LanguageSide::SourceSide), 1, {"venue_setting 3 1"}, false},
        {"venue output", venue(LanguageSide::TargetSide), 2, {"venue_setting 4 2"}, false},
        {"venue output past its list", venue(LanguageSide::TargetSide), 3, {}, true},
        {"venue while live", [&](Groups& g) { venue(LanguageSide::SourceSide)(g); g.venue.set_venue_live(true); }, 0, {}, true},
        {"pair: the other direction swaps", pair(LanguageSide::SourceSide), 1, {"swap 1 (state 1)"}, false},
        {"pair: the target side", pair(LanguageSide::TargetSide), 0, {"swap 1 (state 1)"}, false},
        {"pair: the current direction only closes", pair(LanguageSide::SourceSide), 0, {}, false},
        {"pair while running", [&](Groups& g) { pair(LanguageSide::SourceSide)(g); g.session.set_session_active(true); }, 1, {}, true},
        {"catalogue source", catalogue(LanguageSide::SourceSide), 1, {"direction_language SourceSide 1"}, false},
        {"catalogue target", catalogue(LanguageSide::TargetSide), 2, {"direction_language TargetSide 2"}, false},
        {"catalogue row not for this side", catalogue(LanguageSide::TargetSide), 0, {}, true},
        {"catalogue past the end", catalogue(LanguageSide::SourceSide), 3, {}, true},
    };
    run_choices(cases, [](Groups&) {}, &DevicesState::set_language_picker_open, &DevicesState::language_picker_open,
                &DevicesController::choose_language);
}

// Opening a side shows the current choice highlighted, from the top of the list, with the keys;
// the same side again closes it; a busy window or a venue with one input language refuses.
TEST(DevicesControllerTest, OpeningASideHighlightsItsChoiceAndTheSameSideCloses) {
    Groups g;
    g.devices.set_language_pair_index(LanguagePair::EnglishToChinese);
    DevicesController& controller = g.pickers();
    QSignalSpy keys(&controller, &DevicesController::language_keys_wanted);

    controller.open_language_picker(LanguageSide::TargetSide);
    EXPECT_TRUE(g.devices.language_picker_open());
    EXPECT_EQ(g.devices.language_picker_side(), LanguageSide::TargetSide);
    EXPECT_EQ(g.devices.language_picker_selected_row(), 0);
    EXPECT_EQ(keys.count(), 1);

    controller.open_language_picker(LanguageSide::SourceSide);
    EXPECT_TRUE(g.devices.language_picker_open());
    EXPECT_EQ(g.devices.language_picker_selected_row(), 1);
    controller.open_language_picker(LanguageSide::SourceSide);
    EXPECT_FALSE(g.devices.language_picker_open());
    EXPECT_EQ(keys.count(), 2);
    // A value the screen hands over that names neither side opens nothing.
    for (const int side : {2, -1}) {
        controller.open_language_picker(static_cast<LanguageSide>(side));
        EXPECT_FALSE(g.devices.language_picker_open()) << side;
    }
    EXPECT_EQ(g.devices.language_picker_side(), LanguageSide::SourceSide);

    g.session.set_session_active(true);
    controller.open_language_picker(LanguageSide::SourceSide);
    EXPECT_FALSE(g.devices.language_picker_open());

    g.session.set_session_active(false);
    g.session.set_session_mode(SessionMode::Venue);
    g.venue.set_venue_language_options({"zh"});
    controller.open_language_picker(LanguageSide::SourceSide);
    EXPECT_FALSE(g.devices.language_picker_open());
    // The venue's output side opens on its current row, a missing one on the first.
    g.venue.set_venue_target_language_index(-1);
    controller.open_language_picker(LanguageSide::TargetSide);
    EXPECT_TRUE(g.devices.language_picker_open());
    EXPECT_TRUE(g.devices.language_picker_venue());
    EXPECT_EQ(g.devices.language_picker_selected_row(), 0);
}

// The catalogue opens on the side's row and a route slot on its own; the lists' views then
// scroll them into sight.
TEST(DevicesControllerTest, OpeningHighlightsTheChoice) {
    Groups g;
    DevicesController& controller = g.pickers();
    // Row 12 is the sixth of the rows the target side may take.
    LanguageCatalogueShown catalogue;
    catalogue.target_row = 12;
    for (int i = 0; i <= 12; ++i) {
        LanguagePickerItem row;
        row.target_row = i % 2 == 0 && i != 10 ? i : -1;
        catalogue.rows.push_back(row);
    }
    controller.show_language_catalogue(catalogue);
    QSignalSpy keys(&controller, &DevicesController::language_keys_wanted);
    controller.open_language_picker(LanguageSide::TargetSide);
    EXPECT_EQ(g.devices.language_picker_selected_row(), 12);
    EXPECT_EQ(controller.common_language_cursor(), 5);
    EXPECT_EQ(keys.count(), 1);

    Groups s;
    s.devices.set_slot_languages_active(true);
    s.devices.set_slot_language_indexes({0, 0, 11, 0});
    s.devices.set_slot_input_language_rows(rows(12));
    DevicesController& route = s.pickers();
    route.open_language_picker_secondary(2);
    EXPECT_TRUE(s.devices.language_picker_open());
    EXPECT_TRUE(s.devices.language_picker_slot_mode());
    EXPECT_EQ(s.devices.language_picker_slot(), LanguageSlot::ListenInput);
    EXPECT_EQ(s.devices.language_picker_selected_row(), 11);
    route.open_language_picker_secondary(2);
    EXPECT_FALSE(s.devices.language_picker_open());
    // The direction's pickers wait while the routes' languages are shown, and a slot past the
    // four is none.
    route.open_language_picker(LanguageSide::SourceSide);
    route.open_language_picker_secondary(4);
    EXPECT_FALSE(s.devices.language_picker_open());
}

// A route slot's picker closes the other pickers as it opens.
TEST(DevicesControllerTest, ASlotPickerClosesTheOthers) {
    Groups g;
    g.devices.set_slot_languages_active(true);
    g.devices.set_device_picker_open(true);
    g.devices.set_list_overlay_open(true);
    g.service_page.set_region_picker_open(true);
    DevicesController& controller = g.pickers();
    controller.set_service_keys(&g.service_keys());
    controller.open_language_picker_secondary(0);
    EXPECT_TRUE(g.devices.language_picker_open());
    EXPECT_FALSE(g.devices.device_picker_open());
    EXPECT_FALSE(g.devices.list_overlay_open());
    EXPECT_FALSE(g.service_page.region_picker_open());

    // Not over the settings window.
    Groups s;
    s.devices.set_slot_languages_active(true);
    s.settings.set_settings_visible(true);
    DevicesController& over_settings = s.pickers();
    over_settings.open_language_picker_secondary(0);
    EXPECT_FALSE(s.devices.language_picker_open());
}

// What others close through the controller goes, and nothing else: not the other pickers, not
// the service and node pickers.
TEST(DevicesControllerTest, ClosingNamedPickersLeavesTheRestOpen) {
    struct Case {
        const char* name;
        std::function<void(DevicesController&)> close;
        bool language, device, voices;
    };
    const std::vector<Case> cases = {
        {"the language picker", [](DevicesController& d) { d.close_pickers({Picker::Language}); }, false, true, true},
        {"devices and voices", [](DevicesController& d) { d.close_pickers({Picker::Device, Picker::VoiceList}); }, true,
         false, false},
        {"all three", [](DevicesController& d) { d.close_pickers({Picker::Language, Picker::Device, Picker::VoiceList}); },
         false, false, false},
        {"none", [](DevicesController& d) { d.close_pickers({}); }, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Groups g;
        g.devices.set_language_picker_open(true);
        g.devices.set_device_picker_open(true);
        g.devices.set_list_overlay_open(true);
        g.service_page.set_service_picker_open(true);
        g.service_page.set_region_picker_open(true);
        DevicesController& controller = g.pickers();
        c.close(controller);
        EXPECT_EQ(g.devices.language_picker_open(), c.language);
        EXPECT_EQ(g.devices.device_picker_open(), c.device);
        EXPECT_EQ(g.devices.list_overlay_open(), c.voices);
        EXPECT_TRUE(g.service_page.service_picker_open());
        EXPECT_TRUE(g.service_page.region_picker_open());
    }
}

// The swap chip: the venue swaps its own languages, the catalogue confirms the other side's row,
// the pair flips; the routes' languages have no swap.
// One change of the window's groups and what a list model of the controller tells of it.
struct ListStep {
    const char* name;
    std::function<void(Groups&)> change;
    LabelListModel* model;
    QStringList shown;
    int inserted, removed, changed;
};

// The steps in order on the same groups: each list is followed in place, never started over, and
// its count is told when it changes.
void follow_steps(Groups& g, const std::vector<ListStep>& steps) {
    for (const ListStep& step : steps) {
        SCOPED_TRACE(step.name);
        const QAbstractItemModelTester tester(step.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        const ModelChanges told(step.model);
        QSignalSpy counted(step.model, &LabelListModel::count_changed);
        step.change(g);
        EXPECT_EQ(step.model->shown(), step.shown);
        EXPECT_EQ(counted.count(), step.inserted + step.removed > 0 ? 1 : 0);
        EXPECT_EQ(told.inserted_rows(), step.inserted);
        EXPECT_EQ(told.removed_rows(), step.removed);
        EXPECT_EQ(told.changed_rows(), step.changed);
        EXPECT_EQ(told.resets(), 0);
    }
}

// The device picker's rows follow the list it shows: a device added or gone is told at the end,
// a renamed one as changed, another role's list as the rows that differ, and the speaker route's
// row in the other language as changed too.
TEST(DevicesControllerTest, TheDeviceRowsFollowThePickersListInPlace) {
    Groups g;
    g.shell.set_english_ui(false);
    g.devices.set_speak_input_devices({"Desk Mic", "USB Mic"});
    g.devices.set_listen_sources({"Meeting app"});
    DevicesController& c = g.pickers();
    LabelListModel* rows = c.device_rows();
    EXPECT_EQ(rows->shown(), QStringList{"Meeting app"});
    EXPECT_EQ(rows->roleNames().value(LabelListModel::LabelRole), QByteArrayLiteral("label"));
    const auto set_inputs = [](QStringList inputs) {
        return [inputs](Groups& g) { g.devices.set_speak_input_devices(inputs); };
    };
    follow_steps(g, {
        {"the microphones", [](Groups& g) { g.devices.set_device_picker_capture(true); }, rows, {"Desk Mic", "USB Mic"}, 1, 0, 1},
        {"a microphone plugged in", set_inputs({"Desk Mic", "USB Mic", "Headset"}), rows, {"Desk Mic", "USB Mic", "Headset"}, 1, 0, 0},
        {"one renamed", set_inputs({"Desk Mic", "USB Mic (2)", "Headset"}), rows, {"Desk Mic", "USB Mic (2)", "Headset"}, 0, 0, 1},
        {"the last unplugged", set_inputs({"Desk Mic", "USB Mic (2)"}), rows, {"Desk Mic", "USB Mic (2)"}, 0, 1, 0},
        {"the same list again", set_inputs({"Desk Mic", "USB Mic (2)"}), rows, {"Desk Mic", "USB Mic (2)"}, 0, 0, 0},
        {"the speaker route", [](Groups& g) {
             g.devices.set_device_picker_role(DeviceRole::SpeakerRouteRole);
             g.devices.set_device_picker_has_role(true);
         }, rows, {"你的耳机 · 在 Vokari 中采集会议应用"}, 0, 1, 1},
        {"its row in English", [](Groups& g) { g.shell.set_english_ui(true); }, rows,
         {"Your headphones · capture meeting app in Vokari"}, 0, 0, 1},
    });
}

// The voice list's names follow the list of its kind in place: a voice saved or gone, renamed,
// and another kind's list of another length.
TEST(DevicesControllerTest, TheVoiceRowsFollowTheListOfTheirKindInPlace) {
    Groups g;
    g.voices.set_qwen_voice_options({"Cherry", "Ethan"});
    g.voices.set_doubao_voice_options({"Vivi", "Yunzhou", "Xiaohe"});
    g.venue.set_venue_voice_options({"Hall voice"});
    g.devices.set_list_overlay_kind(VoiceContext::InSettingsQwen);
    DevicesController& c = g.pickers();
    LabelListModel* rows = c.voice_rows();
    EXPECT_EQ(rows->shown(), (QStringList{"Cherry", "Ethan"}));
    follow_steps(g, {
        {"a voice saved", [](Groups& g) { g.voices.set_qwen_voice_options({"Cherry", "Ethan", "My voice"}); }, rows,
         {"Cherry", "Ethan", "My voice"}, 1, 0, 0},
        {"it renamed", [](Groups& g) { g.voices.set_qwen_voice_options({"Cherry", "Ethan", "Our voice"}); }, rows,
         {"Cherry", "Ethan", "Our voice"}, 0, 0, 1},
        {"another service's list unseen", [](Groups& g) { g.voices.set_doubao_voice_options({"Vivi"}); }, rows,
         {"Cherry", "Ethan", "Our voice"}, 0, 0, 0},
        {"the venue's voices", [](Groups& g) { g.devices.set_list_overlay_kind(VoiceContext::VenueVoices); }, rows, {"Hall voice"}, 0, 2, 1},
        {"none left", [](Groups& g) { g.venue.set_venue_voice_options({}); }, rows, {}, 0, 1, 0},
    });
}

// The language picker's lists follow the slot and the side it shows in place, and the route
// drop-downs' lists their languages: another slot's or side's languages are told as the rows that
// differ.
TEST(DevicesControllerTest, ThePickersLanguageListsFollowTheirSlotAndSideInPlace) {
    Groups g;
    g.devices.set_slot_input_language_rows({"English", "中文", "日本語"});
    g.devices.set_slot_output_language_rows({"English", "中文"});
    g.devices.set_language_picker_slot(LanguageSlot::SpeakInput);
    g.venue.set_venue_language_options({"中文", "English"});
    g.venue.set_venue_target_language_options({"English", "Français", "Deutsch"});
    g.devices.set_language_picker_side(LanguageSide::SourceSide);
    DevicesController& c = g.pickers();
    LabelListModel* slot = c.slot_languages();
    LabelListModel* venue = c.venue_picker_languages();
    EXPECT_EQ(slot->shown(), g.devices.slot_input_language_rows());
    EXPECT_EQ(venue->shown(), g.venue.venue_language_options());
    follow_steps(g, {
        {"an output slot", [](Groups& g) { g.devices.set_language_picker_slot(LanguageSlot::SpeakOutput); }, slot,
         {"English", "中文"}, 0, 1, 0},
        {"the other output slot", [](Groups& g) { g.devices.set_language_picker_slot(LanguageSlot::ListenOutput); }, slot,
         {"English", "中文"}, 0, 0, 0},
        {"an input slot again", [](Groups& g) { g.devices.set_language_picker_slot(LanguageSlot::ListenInput); }, slot,
         {"English", "中文", "日本語"}, 1, 0, 0},
        {"the venue's target side", [](Groups& g) { g.devices.set_language_picker_side(LanguageSide::TargetSide); }, venue,
         {"English", "Français", "Deutsch"}, 1, 0, 2},
        {"a target language renamed", [](Groups& g) { g.venue.set_venue_target_language_options({"English", "French", "Deutsch"}); },
         venue, {"English", "French", "Deutsch"}, 0, 0, 1},
        // The route drop-downs' own lists.
        {"an input language more", [](Groups& g) { g.devices.set_slot_input_language_rows({"English", "中文", "日本語", "한국어"}); },
         c.input_languages(), {"English", "中文", "日本語", "한국어"}, 1, 0, 0},
        {"the voice languages in the other language",
         [](Groups& g) { g.devices.set_slot_output_language_rows({"英语", "中文"}); }, c.output_languages(), {"英语", "中文"}, 0, 0, 1},
    });
}

// The header's four route chips name each slot's language from the list of its kind (inputs on
// the even slots): a slot that moves, or a list renamed under it, is told as the chips it changes.
TEST(DevicesControllerTest, TheRouteChipsNameEachSlotsLanguageInPlace) {
    Groups g;
    g.devices.set_slot_input_language_rows({"中文", "English"});
    g.devices.set_slot_output_language_rows({"中文", "English"});
    DevicesController& c = g.pickers();
    LabelListModel* chips = c.route_slot_languages();
    EXPECT_EQ(chips->shown(), (QStringList{"中文", "English", "English", "中文"}));
    follow_steps(g, {
        {"the listener's input moved", [](Groups& g) { g.devices.set_slot_language_indexes({0, 1, 0, 0}); }, chips,
         {"中文", "English", "中文", "中文"}, 0, 0, 1},
        {"the voices' languages renamed", [](Groups& g) { g.devices.set_slot_output_language_rows({"Chinese", "英语"}); }, chips,
         {"中文", "英语", "中文", "Chinese"}, 0, 0, 2},
        {"a slot past its list", [](Groups& g) { g.devices.set_slot_language_indexes({2, 1, 0, 0}); }, chips,
         {"", "英语", "中文", "Chinese"}, 0, 0, 1},
        {"a slot the indexes do not reach sits on the first row",
         [](Groups& g) { g.devices.set_slot_language_indexes({1, 0, 1}); }, chips, {"English", "Chinese", "English", "Chinese"}, 0, 0, 3},
    });
}

// Where the program names the route languages in both interface languages, the chips use the
// interface language's names and follow a switch of it; the picker's lists keep the native names.
TEST(DevicesControllerTest, TheRouteChipsNameLanguagesInTheInterfaceLanguage) {
    Groups g;
    g.shell.set_english_ui(true);
    DevicesController& c = g.pickers();
    LanguageSlotsShown shown;
    shown.input_names = {"中文", "English", "日本語"};
    shown.input_chinese_names = {"中文", "英语", "日语"};
    shown.input_english_names = {"Chinese", "English", "Japanese"};
    shown.output_names = {"中文", "English"};
    shown.output_chinese_names = {"中文", "英语"};
    shown.output_english_names = {"Chinese", "English"};
    // The slots' first selections: nothing but the names changes.
    shown.indexes = {0, 1, 1, 0};
    c.show_language_slots(shown);
    LabelListModel* chips = c.route_slot_languages();
    EXPECT_EQ(chips->shown(), (QStringList{"Chinese", "English", "English", "Chinese"}));
    shown.indexes = {0, 1, 2, 0};
    c.show_language_slots(shown);
    EXPECT_EQ(chips->shown(), (QStringList{"Chinese", "English", "Japanese", "Chinese"}));
    EXPECT_EQ(c.input_languages()->shown(), shown.input_names);
    follow_steps(g, {
        {"the Chinese interface", [](Groups& g) { g.shell.set_english_ui(false); }, chips, {"中文", "英语", "日语", "中文"},
         0, 0, 4},
        {"back to English", [](Groups& g) { g.shell.set_english_ui(true); }, chips,
         {"Chinese", "English", "Japanese", "Chinese"}, 0, 0, 4},
    });
}

// Each chosen device is named from its list at its row, again when either changes; a row the list
// does not have names none. The console's names follow the venue's lists in venue mode.
TEST(DevicesControllerTest, TheChosenDevicesNamesFollowTheirListsAndRows) {
    Groups g;
    g.device_lists(3);
    const auto names = [&g] {
        const DevicesState& d = g.devices;
        return QStringList{d.chosen_speak_input_name(), d.chosen_voice_output_name(), d.chosen_listen_source_name(),
                           g.session.active_speak_input_name(), g.session.active_voice_output_name()};
    };
    struct Step {
        const char* what;
        std::function<void(Groups&)> change;
        QStringList shown;
    };
    const std::vector<Step> steps = {
        {"each on its row", [](Groups& g) {
             g.devices.set_speak_input_index(1);
             g.devices.set_voice_output_index(2);
             g.devices.set_listen_source_index(0);
         }, {"device 1", "device 2", "device 0", "device 1", "device 2"}},
        {"a list renamed under its row", [](Groups& g) { g.devices.set_voice_output_devices({"A", "B", "Speakers"}); },
         {"device 1", "Speakers", "device 0", "device 1", "Speakers"}},
        {"a row past the end", [](Groups& g) { g.devices.set_speak_input_index(3); },
         {"", "Speakers", "device 0", "", "Speakers"}},
        {"a list shortened under its row", [](Groups& g) { g.devices.set_voice_output_devices({"A"}); },
         {"", "", "device 0", "", ""}},
        {"a row before the start", [](Groups& g) { g.devices.set_listen_source_index(-1); }, {"", "", "", "", ""}},
        {"the venue's rows in venue mode", [](Groups& g) {
             g.venue.set_venue_speak_input_index(2);
             g.venue.set_venue_voice_output_index(5);
             g.session.set_session_mode(SessionMode::Venue);
         }, {"", "", "", "device 2", ""}},
        {"the venue's list renamed", [](Groups& g) { g.venue.set_venue_speak_input_devices({"x", "y", "Hall mic"}); },
         {"", "", "", "Hall mic", ""}},
        {"back to the meeting", [](Groups& g) {
             g.session.set_session_mode(SessionMode::Meeting);
             g.devices.set_speak_input_index(0);
         }, {"device 0", "", "", "device 0", ""}},
    };
    for (const Step& step : steps) {
        step.change(g);
        EXPECT_EQ(names(), step.shown) << step.what;
    }
}

// The notice of what the chosen listen source sends beyond the meeting follows the row in effect,
// whoever moves it: the program's lists, the picker, a refused choice put back, a row past the list.
TEST(DevicesControllerTest, TheCaptureNoticeFollowsTheListenSourceInEffect) {
    Groups g;
    using N = CaptureNotice;
    DeviceListsShown lists;
    lists.listen_sources = {"关闭", "会议扬声器", "系统声音（所有应用）", "Zoom (41)"};
    lists.listen_source_notices = {N::NoCaptureNotice, N::NoCaptureNotice, N::SystemCaptureNotice, N::ProcessCaptureNotice};
    lists.listen_source_row = 2;
    g.pickers().show_device_lists(lists);
    EXPECT_EQ(g.devices.listen_capture_notice(), N::SystemCaptureNotice);
    const struct {
        const char* what;
        std::function<void(Groups&)> change;
        N shown;
    } steps[] = {
        {"the picker's choice of a process", [](Groups& g) { g.pickers().choose_device(3); }, N::ProcessCaptureNotice},
        {"a refused choice put back", [](Groups& g) { g.pickers().keep_listen_source(1); }, N::NoCaptureNotice},
        {"the program's own pick", [](Groups& g) { g.pickers().pick_listen_source(2); }, N::SystemCaptureNotice},
        {"a row past the list", [](Groups& g) { g.pickers().keep_listen_source(7); }, N::NoCaptureNotice},
        {"lists without notices", [](Groups& g) {
             DeviceListsShown plain;
             plain.listen_sources = {"a", "b", "c"};
             plain.listen_source_row = 2;
             g.pickers().show_device_lists(plain);
         }, N::NoCaptureNotice},
    };
    for (const auto& step : steps) {
        step.change(g);
        EXPECT_EQ(g.devices.listen_capture_notice(), step.shown) << step.what;
    }
}

// The slot list marks its slot's row as the indexes hold it (none for a language not in its list);
// the service page's drop-downs sit on the first row then, and past the indexes both do.
TEST(DevicesControllerTest, EachSlotsLanguageRowFollowsTheIndexes) {
    Groups g;
    const auto rows = [&g] {
        const DevicesState& d = g.devices;
        return std::vector<int>{d.speak_input_language_row(), d.speak_output_language_row(),
                                d.listen_input_language_row(), d.listen_output_language_row()};
    };
    EXPECT_EQ(rows(), (std::vector<int>{0, 1, 1, 0}));
    struct Case {
        const char* what;
        QVariantList indexes;
        std::vector<int> drop_downs;
        int picked_slot;
        int slot_list;
    };
    const std::vector<Case> cases = {
        {"rows as they are", {2, 0, 3, 1}, {2, 0, 3, 1}, 2, 3},
        {"a fraction truncated", {1.7, 0, 0, 0}, {1, 0, 0, 0}, 0, 1},
        {"a language not in its list", {0, -1, 1, 0}, {0, 0, 1, 0}, 1, -1},
        {"past the indexes", {4, 5}, {4, 5, 0, 0}, 3, 0},
        {"no number", {QString("x"), 1, 1, 1}, {0, 1, 1, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        g.devices.set_language_picker_slot(static_cast<LanguageSlot>(c.picked_slot));
        g.devices.set_slot_language_indexes(c.indexes);
        EXPECT_EQ(rows(), c.drop_downs) << c.what;
        EXPECT_EQ(g.devices.picker_slot_language_row(), c.slot_list) << c.what;
    }
    // Another slot picked reads its own row.
    g.devices.set_slot_language_indexes({0, 2, 3, 1});
    g.devices.set_language_picker_slot(LanguageSlot::ListenInput);
    EXPECT_EQ(g.devices.picker_slot_language_row(), 3);
}

// The venue's input language is offered for choice with two of them or more.
TEST(DevicesControllerTest, TheVenuesInputLanguageIsChoosableWithTwo) {
    Groups g;
    for (const auto& [options, choosable] : std::vector<std::pair<QStringList, bool>>{
             {{}, false}, {{"中文"}, false}, {{"中文", "English"}, true}, {{"中文", "English", "日本語"}, true}}) {
        g.venue.set_venue_language_options(options);
        EXPECT_EQ(g.session.venue_source_choosable(), choosable) << options.join(',').toStdString();
    }
}

// A catalogue language as the window's devices state holds it: its names made from its code.
QVariantMap catalogue_row(const QString& code, int source, int target) {
    return {{"code", code}, {"native_name", code + " own"}, {"chinese_name", code + " zh"}, {"english_name", code + " en"},
            {"source_row", source}, {"target_row", target}};
}

// The picker's catalogue follows the window's rows by their codes: a language that comes, goes or
// changes is told as that row alone, whatever else the new list holds; only a new order of the
// languages starts it over.
TEST(DevicesControllerTest, TheLanguageCatalogueFollowsItsRowsByCode) {
    Groups g;
    g.devices.set_language_picker_rows(QVariantList{catalogue_row("zh", 0, 0), catalogue_row("en", 1, 1), catalogue_row("es", -1, -1)});
    DevicesController& c = g.pickers();
    LanguageRowModel& rows = *c.language_rows();
    const QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(rows.count(), 3);

    const struct {
        const char* name;
        QVariantList next;
        int inserted, removed, changed, resets;
    } steps[] = {
        {"a language more", {catalogue_row("zh", 0, 0), catalogue_row("en", 1, 1), catalogue_row("fr", -1, -1),
                             catalogue_row("es", -1, -1)}, 1, 0, 0, 0},
        {"one side's choice of a language", {catalogue_row("zh", 0, 0), catalogue_row("en", 1, -1), catalogue_row("fr", -1, -1),
                                             catalogue_row("es", -1, -1)}, 0, 0, 1, 0},
        {"the same catalogue again", {catalogue_row("zh", 0, 0), catalogue_row("en", 1, -1), catalogue_row("fr", -1, -1),
                                      catalogue_row("es", -1, -1)}, 0, 0, 0, 0},
        {"another service's, sharing the last", {catalogue_row("ja", 0, 0), catalogue_row("ko", 1, 1), catalogue_row("es", -1, -1)},
         2, 3, 0, 0},
        {"the languages in a new order", {catalogue_row("es", 0, 0), catalogue_row("ja", 1, 1)}, 0, 0, 0, 1},
        {"none left", {}, 0, 2, 0, 0},
    };
    const QHash<int, QByteArray> names = rows.roleNames();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const ModelChanges told(&rows);
        QSignalSpy counted(&rows, &LanguageRowModel::count_changed);
        QSignalSpy revised(&rows, &LanguageRowModel::revision_changed);
        const int revision = rows.revision();
        g.devices.set_language_picker_rows(step.next);
        ASSERT_EQ(rows.count(), step.next.size());
        for (int i = 0; i < rows.count(); ++i) {
            const QVariantMap want = step.next[i].toMap();
            const QModelIndex at = rows.index(i);
            for (const char* field : {"code", "native_name", "chinese_name", "english_name", "source_row", "target_row"})
                EXPECT_EQ(at.data(names.key(field)), want.value(field)) << i << " " << field;
            // The name a field shows for its chosen row, read from the same row.
            EXPECT_EQ(rows.name(i, false), want.value("chinese_name").toString());
            EXPECT_EQ(rows.name(i, true), want.value("english_name").toString());
        }
        EXPECT_EQ(rows.name(rows.count(), true), QString()) << "no name past the rows";
        EXPECT_EQ(rows.name(-1, false), QString());
        // Any change of the rows, and only one, counts a revision that bindings of a row's name read.
        const bool any = step.inserted + step.removed + step.changed + step.resets > 0;
        EXPECT_EQ(revised.count(), any ? 1 : 0);
        EXPECT_EQ(rows.revision(), revision + (any ? 1 : 0));
        EXPECT_EQ(told.inserted_rows(), step.inserted);
        EXPECT_EQ(told.removed_rows(), step.removed);
        EXPECT_EQ(told.changed_rows(), step.changed);
        EXPECT_EQ(told.resets(), step.resets);
        EXPECT_EQ(counted.count(), step.inserted != step.removed || step.resets ? 1 : 0);
    }
}

TEST(DevicesControllerTest, TheSwapChip) {
    struct Case {
        const char* name;
        std::function<void(Groups&)> arrange;
        std::vector<QString> heard;
    };
    const std::vector<Case> cases = {
        {"pair", [](Groups&) {}, {"swap 1 (state 1)"}},
        {"pair back", [](Groups& g) { g.devices.set_language_pair_index(LanguagePair::EnglishToChinese); }, {"swap 0 (state 0)"}},
        {"venue", [](Groups& g) { g.session.set_session_mode(SessionMode::Venue); g.devices.set_slot_languages_active(true); },
         {"venue_swap"}},
        {"catalogue", [](Groups& g) { g.devices.set_language_catalogue_mode(true); g.devices.set_target_language_row(7); },
         {"confirm_language 7"}},
        {"routes", [](Groups& g) { g.devices.set_slot_languages_active(true); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Groups g;
        c.arrange(g);
        const LanguagePair before = g.devices.language_pair_index();
        DevicesController& controller = g.pickers();
        Requests requests(controller, g);
        controller.swap_languages();
        EXPECT_EQ(requests.heard, c.heard);
        if (c.heard.empty() || !c.heard[0].startsWith("swap")) EXPECT_EQ(g.devices.language_pair_index(), before);
    }
}

// A voice row: a system voice is chosen at once, a saved voice by id, the venue's through its
// record; a running session or a live venue keeps the list open.
TEST(DevicesControllerTest, AVoiceRowCommitsToItsService) {
    const auto doubao = [](Groups& g) { g.devices.set_list_overlay_kind(VoiceContext::InSettingsDoubao); };
    const std::vector<ChoiceCase> cases = {
        {"qwen system voice", [](Groups&) {}, 6, {"qwen_voice 6 (state 6)"}, false},
        {"qwen saved voice", [](Groups&) {}, 8, {"saved_voice Qwen q-8"}, false},
        {"doubao system voice", doubao, 2, {"doubao_voice 2 (state 2)"}, false},
        {"doubao saved voice", doubao, 3, {"saved_voice Doubao d-3"}, false},
        // A saved row without an id closes the list and saves nothing.
        {"doubao row without an id", doubao, 5, {}, false},
        {"venue voice", [](Groups& g) { g.devices.set_list_overlay_kind(VoiceContext::VenueVoices); }, 4, {"venue_setting 5 4"},
         false},
        {"venue voice while live", [](Groups& g) { g.devices.set_list_overlay_kind(VoiceContext::VenueVoices);
                                                   g.venue.set_venue_live(true); }, 4, {}, true},
        {"while running", [](Groups& g) { g.session.set_session_active(true); }, 1, {}, true},
        {"past the end", [](Groups&) {}, 9, {}, true},
    };
    const auto prepare = [](Groups& g) {
        g.voice_rows(9);
        g.voices.set_qwen_voice_ids({"", "", "", "", "", "", "", "q-7", "q-8"});
        g.voices.set_doubao_voice_ids({"", "", "", "d-3", "d-4"});
        g.voices.set_qwen_voice_index(-1);
        g.voices.set_doubao_voice_index(-1);
        g.devices.set_list_overlay_kind(VoiceContext::InSettingsQwen);
    };
    run_choices(cases, prepare, &DevicesState::set_list_overlay_open, &DevicesState::list_overlay_open,
                &DevicesController::choose_list_row);
}

// The voice list's keys: the arrows wrap and keep the highlight in view, Tab closes the list and
// hands the focus on in its direction, Return commits, Escape closes.
TEST(DevicesControllerTest, TheVoiceListsKeys) {
    struct Case {
        const char* name;
        int highlight;
        int key;
        bool backward;
        bool taken;
        int highlight_after;
        std::vector<QString> heard;
        bool open_after;
    };
    const std::vector<Case> cases = {
        {"down", 3, Qt::Key_Down, false, true, 4, {}, true},
        {"down wraps", 9, Qt::Key_Down, false, true, 0, {}, true},
        {"up wraps", 0, Qt::Key_Up, false, true, 9, {}, true},
        {"return commits", 2, Qt::Key_Return, false, true, 2, {"qwen_voice 2 (state 2)"}, false},
        {"space commits", 4, Qt::Key_Space, false, true, 4, {"qwen_voice 4 (state 4)"}, false},
        {"escape closes", 2, Qt::Key_Escape, false, true, 2, {}, false},
        {"tab", 2, Qt::Key_Tab, false, true, 2, {}, false},
        {"shift+tab", 2, Qt::Key_Backtab, true, true, 2, {}, false},
        {"a letter is not the list's", 2, Qt::Key_A, false, false, 2, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Groups g;
        g.voice_rows(10);
        g.devices.set_list_overlay_kind(VoiceContext::InSettingsQwen);
        g.devices.set_list_overlay_highlight(c.highlight);
        g.devices.set_list_overlay_tab_count(4);
        g.devices.set_list_overlay_open(true);
        DevicesController& controller = g.pickers();
        Requests requests(controller, g);
        EXPECT_EQ(controller.voice_list_key(c.key, c.backward), c.taken);
        EXPECT_EQ(g.devices.list_overlay_highlight(), c.highlight_after);
        EXPECT_EQ(requests.heard, c.heard);
        EXPECT_EQ(g.devices.list_overlay_open(), c.open_after);
        const bool tab = c.key == Qt::Key_Tab || c.key == Qt::Key_Backtab;
        EXPECT_EQ(g.devices.list_overlay_tab_count(), tab ? 5 : 4);
        if (tab) EXPECT_EQ(g.devices.tab_backward(), c.backward);
    }
}

// The highlight moved by the keys wraps at the ends of the list (the list keeps it in view:
// tst_list_overlay.qml).
TEST(DevicesControllerTest, TheVoiceListsHighlightWraps) {
    Groups g;
    g.voice_rows(10);
    g.devices.set_list_overlay_highlight(8);
    DevicesController& controller = g.pickers();
    controller.voice_list_key(Qt::Key_Down, false);
    EXPECT_EQ(g.devices.list_overlay_highlight(), 9);
    controller.voice_list_key(Qt::Key_Down, false);
    EXPECT_EQ(g.devices.list_overlay_highlight(), 0);
    // An empty list keeps its highlight on the first row.
    Groups empty;
    empty.voice_rows(0);
    empty.devices.set_list_overlay_highlight(3);
    DevicesController& none = empty.pickers();
    EXPECT_TRUE(none.voice_list_key(Qt::Key_Up, false));
    EXPECT_EQ(empty.devices.list_overlay_highlight(), 0);
}

// The setup card's voice field closes the other pickers and toggles the console's list, not while
// anything runs; its route field opens the node picker on the current node.
TEST(DevicesControllerTest, TheSetupCardsToggles) {
    Groups g;
    g.service_page.set_service_picker_open(true);
    g.devices.set_language_picker_open(true);
    g.devices.set_device_picker_open(true);
    DevicesController& controller = g.pickers();
    controller.set_service_keys(&g.service_keys());
    controller.toggle_console_voice_list(true);
    EXPECT_FALSE(g.service_page.service_picker_open());
    EXPECT_FALSE(g.devices.language_picker_open());
    EXPECT_FALSE(g.devices.device_picker_open());
    EXPECT_EQ(g.devices.list_overlay_kind(), VoiceContext::VenueVoices);
    EXPECT_TRUE(g.devices.list_overlay_open());
    controller.toggle_console_voice_list(false);
    EXPECT_EQ(g.devices.list_overlay_kind(), VoiceContext::HostedPanel);
    EXPECT_FALSE(g.devices.list_overlay_open());
    g.session.set_session_active(true);
    controller.toggle_console_voice_list(false);
    EXPECT_FALSE(g.devices.list_overlay_open());

    g.states.service_page()->set_service_node_index(ServiceNode::Singapore);
    g.states.service_page()->set_node_picker_highlight(0);
    controller.toggle_region_picker();
    EXPECT_TRUE(g.service_page.region_picker_open());
    EXPECT_EQ(g.states.service_page()->node_picker_highlight(), 2);
    controller.toggle_region_picker();
    EXPECT_FALSE(g.service_page.region_picker_open());
}

// The ear monitor's button opens its panel over the pickers it would cover, and shuts it again;
// the venue's bar has none, so nothing changes there.
TEST(DevicesControllerTest, TheEarMonitorsButton) {
    for (const bool venue : {false, true}) {
        SCOPED_TRACE(venue ? "venue" : "meeting");
        Groups g;
        DevicesController& controller = g.pickers();
        controller.set_service_keys(&g.service_keys());
        g.session.set_session_mode(venue ? SessionMode::Venue : SessionMode::Meeting);
        g.devices.set_language_picker_open(true);
        g.service_page.set_service_picker_open(true);
        g.devices.set_device_picker_open(true);
        g.devices.set_list_overlay_open(true);
        controller.toggle_ear_monitor_panel();
        EXPECT_EQ(g.devices.ear_monitor_panel_open(), !venue);
        EXPECT_EQ(g.devices.language_picker_open(), venue);
        EXPECT_EQ(g.service_page.service_picker_open(), venue);
        EXPECT_EQ(g.devices.device_picker_open(), venue);
        EXPECT_EQ(g.devices.list_overlay_open(), venue);
        controller.toggle_ear_monitor_panel();
        EXPECT_FALSE(g.devices.ear_monitor_panel_open());
        // The second press only shuts the panel.
        EXPECT_EQ(g.service_page.service_picker_open(), venue);
    }
}

// A monitor setting that could not be saved puts back the saved volume, the saved switch only
// when the change was the switch's (a silencing stays otherwise), and says why; the next change
// that is saved takes the reason away.
TEST(DevicesControllerTest, AnEarMonitorSaveThatFailedPutsBackWhatTheSettingsHold) {
    const QString reason = QStringLiteral("无法保存耳返设置，已恢复原设置。");
    for (const bool switch_changed : {true, false}) {
        SCOPED_TRACE(switch_changed ? "the switch" : "the volume");
        Groups g;
        DevicesController& controller = g.pickers();
        controller.show_ear_monitor(true, 60);
        controller.show_ear_monitor_silenced();
        controller.show_ear_monitor_volume_heard(20);
        controller.show_ear_monitor_save_failed(
            {.volume = 60, .switch_changed = switch_changed, .enabled = true, .reason = reason});
        EXPECT_EQ(g.devices.monitor_volume(), 60);
        EXPECT_EQ(g.devices.monitor_enabled(), switch_changed);
        EXPECT_EQ(g.devices.monitor_error_text(), reason);
        controller.show_ear_monitor_volume_heard(30);
        EXPECT_EQ(g.devices.monitor_error_text(), reason) << "a volume only heard is not saved";
        controller.show_ear_monitor_volume_kept(35);
        EXPECT_EQ(g.devices.monitor_volume(), 35);
        EXPECT_TRUE(g.devices.monitor_error_text().isEmpty());
    }
}

// The pickers' reactions to their states, on the next turn: what an opening seeds, where the
// keyboard goes, what a closing hands back, and the monitor volume kept as it stands at the end.
TEST(DevicesControllerTest, ThePickersReactOnTheNextTurn) {
    struct Case {
        const char* name;
        std::function<void(Groups&)> arrange;
        std::function<void(Groups&)> change;
        std::vector<QString> heard;
        std::function<void(Groups&)> check;
    };
    const std::vector<Case> cases{
        {"the device picker opens on its current row",
         // The current row of the list it opens on, the listen sources.
         [](Groups& g) { g.devices.set_listen_source_index(3); },
         [](Groups& g) { g.devices.set_device_picker_open(true); },
         {"device keys"},
         [](Groups& g) { EXPECT_EQ(g.devices.device_picker_highlight(), 3); }},
        {"a device picker closed over the settings leaves the keyboard there",
         [](Groups& g) {
             g.settings.set_settings_visible(true);
             g.devices.set_device_picker_open(true);
         },
         [](Groups& g) { g.devices.set_device_picker_open(false); },
         {},
         nullptr},
        {"a device picker closed elsewhere gives the keyboard back to the window",
         [](Groups& g) { g.devices.set_device_picker_open(true); },
         [](Groups& g) { g.devices.set_device_picker_open(false); },
         {"window keys"},
         nullptr},
        {"the list overlay's highlight stays inside its rows",
         [](Groups& g) {
             // Qwen's two voices, the one in use past their end.
             g.devices.set_list_overlay_kind(VoiceContext::InSettingsQwen);
             g.voices.set_qwen_voice_options({QStringLiteral("a"), QStringLiteral("b")});
             g.voices.set_qwen_voice_index(5);
         },
         [](Groups& g) { g.devices.set_list_overlay_open(true); },
         {"list keys"},
         [](Groups& g) { EXPECT_EQ(g.devices.list_overlay_highlight(), 1); }},
        {"a list overlay of a hosted panel gives the keyboard back to the panel",
         [](Groups& g) {
             g.devices.set_list_overlay_kind(VoiceContext::HostedPanel);
             g.devices.set_voice_panel_focus_token(4);
             g.devices.set_list_overlay_open(true);
         },
         [](Groups& g) { g.devices.set_list_overlay_open(false); },
         {},
         [](Groups& g) { EXPECT_EQ(g.devices.voice_panel_focus_token(), 5); }},
        {"the panel's focus token saturates",
         [](Groups& g) {
             g.devices.set_list_overlay_kind(VoiceContext::VenueVoices);
             g.devices.set_voice_panel_focus_token(std::numeric_limits<int>::max());
             g.devices.set_list_overlay_open(true);
         },
         [](Groups& g) { g.devices.set_list_overlay_open(false); },
         {},
         [](Groups& g) { EXPECT_EQ(g.devices.voice_panel_focus_token(), std::numeric_limits<int>::max()); }},
        {"the monitor volume is sent once the drag ends, as it stands then",
         [](Groups& g) { g.pickers().set_monitor_volume_dragging(true); },
         [](Groups& g) {
             g.devices.set_monitor_volume(40);
             g.pickers().set_monitor_volume_dragging(false);
             g.devices.set_monitor_volume(55);
         },
         {"monitor_volume 55"},
         nullptr},
        {"the ear monitor's panel closing keeps the volume",
         [](Groups& g) {
             g.devices.set_ear_monitor_panel_open(true);
             g.devices.set_monitor_volume(30);
         },
         [](Groups& g) { g.devices.set_ear_monitor_panel_open(false); },
         {"monitor_volume 30"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Groups g;
        DevicesController& controller = g.pickers();
        if (c.arrange) c.arrange(g);
        Requests requests(controller, g);
        KeyScopes scopes(controller);
        KeyScopes::on_taken(scopes.device, [&] { requests.heard.push_back("device keys"); });
        KeyScopes::on_taken(scopes.list, [&] { requests.heard.push_back("list keys"); });
        QObject::connect(&controller, &DevicesController::window_keys_wanted, [&] { requests.heard.push_back("window keys"); });
        controller.start_reacting();
        c.change(g);
        EXPECT_TRUE(requests.heard.empty()) << "a reaction ran inside the write";
        controller.reactions().settle();
        EXPECT_EQ(requests.heard, c.heard);
        EXPECT_EQ(controller.reactions().waiting(), 0);
        if (c.check) c.check(g);
    }
}

// Each way a picker opens puts the keyboard on that picker's own key scope, whether the opening
// gives it at once or the picker's reaction does on the next turn.
TEST(DevicesControllerTest, AnOpeningPickerTakesTheKeyboardToItsOwnKeys) {
    struct Case {
        const char* name;
        std::function<void(Groups&)> arrange;
        std::function<void(DevicesController&)> open;
        Picker keys;
    };
    const std::vector<Case> cases{
        {"a side of the direction", nullptr, [](DevicesController& c) { c.open_language_picker(LanguageSide::TargetSide); }, Picker::Language},
        {"a route slot",
         [](Groups& g) {
             g.devices.set_slot_languages_active(true);
             g.devices.set_slot_input_language_rows(rows(3));
         },
         [](DevicesController& c) { c.open_language_picker_secondary(0); }, Picker::Language},
        {"a device role", nullptr, [](DevicesController& c) { c.open_device_picker(true, DeviceRole::ConsoleMicrophoneRole); }, Picker::Device},
        {"the settings' devices", nullptr, [](DevicesController& c) { c.open_settings_device_picker(false, true); },
         Picker::Device},
        {"the console's voices", nullptr, [](DevicesController& c) { c.toggle_console_voice_list(false); },
         Picker::VoiceList},
        {"a settings page's voices", nullptr,
         [](DevicesController& c) { c.toggle_settings_voice_list(VoiceContext::InSettingsQwen); }, Picker::VoiceList},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Groups g;
        if (c.arrange) c.arrange(g);
        DevicesController& controller = g.pickers();
        KeyScopes scopes(controller);
        controller.start_reacting();
        c.open(controller);
        controller.reactions().settle();
        EXPECT_EQ(scopes.language.hasFocus(), c.keys == Picker::Language);
        EXPECT_EQ(scopes.device.hasFocus(), c.keys == Picker::Device);
        EXPECT_EQ(scopes.list.hasFocus(), c.keys == Picker::VoiceList);
    }
}

// A settings field's voice list opens with its own rows and closes whichever field asks.
TEST(DevicesControllerTest, ASettingsFieldTogglesTheVoiceList) {
    Groups g;
    DevicesController& controller = g.pickers();
    controller.toggle_settings_voice_list(VoiceContext::InSettingsQwen);
    EXPECT_TRUE(g.devices.list_overlay_open());
    EXPECT_EQ(g.devices.list_overlay_kind(), VoiceContext::InSettingsQwen);
    controller.toggle_settings_voice_list(VoiceContext::InSettingsDoubao);
    EXPECT_FALSE(g.devices.list_overlay_open());
    EXPECT_EQ(g.devices.list_overlay_kind(), VoiceContext::InSettingsDoubao);
}

// The clone row's cards: the library of their service over a closed list, Qwen's or Doubao's
// callback after the provider is written; nothing while a session runs.
TEST(DevicesControllerTest, AVoiceLibraryOpensForItsServiceWhenIdle) {
    for (const bool qwen : {true, false}) {
        SCOPED_TRACE(qwen ? "qwen" : "doubao");
        Groups g;
        DevicesController& controller = g.pickers();
        controller.set_voices_controller(&g.voice_pages);
        std::vector<QString> heard;
        QObject::connect(&controller, &DevicesController::voice_library_requested, [&](bool asked) {
            heard.push_back(QString("library %1 (provider %2, list %3)")
                                .arg(asked).arg(g.voices.voice_provider_qwen()).arg(g.devices.list_overlay_open()));
        });
        g.voices.set_voice_provider_qwen(!qwen);
        g.devices.set_list_overlay_open(true);
        g.session.set_session_active(true);
        controller.open_voice_library(qwen);
        EXPECT_TRUE(heard.empty());
        EXPECT_TRUE(g.devices.list_overlay_open());
        g.session.set_session_active(false);
        controller.open_voice_library(qwen);
        EXPECT_EQ(heard, std::vector<QString>{QString("library %1 (provider %1, list 0)").arg(qwen)});
    }
}

// The settings pages' own fields and the venue's device check hand their choice on as it is, each
// as the request the pickers make for the same choice, and write no picker state.
TEST(DevicesControllerTest, TheSettingsFieldsHandTheirChoicesOn) {
    struct Case {
        const char* name;
        std::function<void(DevicesController&)> act;
        std::vector<QString> heard;
    };
    const std::vector<Case> cases = {
        {"a route slot's language", [](DevicesController& c) { c.choose_route_language(2, 5); }, {"meeting_language 2 5"}},
        {"a slot that is none of the four", [](DevicesController& c) { c.choose_route_language(4, 5); }, {}},
        {"a catalogue side's row", [](DevicesController& c) { c.choose_direction_language(LanguageSide::TargetSide, 7); }, {"direction_language TargetSide 7"}},
        {"a side that is none of the two", [](DevicesController& c) { c.choose_direction_language(static_cast<LanguageSide>(2), 7); }, {}},
        {"the plain list's pair", [](DevicesController& c) { c.choose_language_pair(1); }, {"swap 1 (state 0)"}},
        {"a pair that is none of the two", [](DevicesController& c) { c.choose_language_pair(2); }, {}},
        {"the Hi-Fi Cable", [](DevicesController& c) { c.use_meeting_bus(); }, {"meeting_bus"}},
        {"a device lists' refresh", [](DevicesController& c) { c.refresh_devices(); }, {"refresh"}},
        {"the ear monitor's switch", [](DevicesController& c) { c.switch_monitor(false); }, {"monitor off"}},
        {"the ear monitor's slider, moved then let go",
         [](DevicesController& c) {
             c.preview_monitor_volume(40);
             c.keep_monitor_volume(40);
         },
         {"monitor_preview 40", "monitor_volume 40"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Groups g;
        DevicesController& controller = g.pickers();
        Requests requests(controller, g);
        c.act(controller);
        EXPECT_EQ(requests.heard, c.heard);
        EXPECT_EQ(g.devices.language_pair_index(), LanguagePair::ChineseToEnglish);
    }
}

// The slider's value, rounded to a whole percentage, is shown and handed on, written before it
// is heard (the application keeps it within 0 to 100).
TEST(DevicesControllerTest, TheSpeakerSliderHandsOnAWholePercentage) {
    struct Case {
        double slider;
        int percent;
    };
    for (const Case c : {Case{0.4, 0}, Case{49.5, 50}, Case{72.6, 73}, Case{100.0, 100}, Case{std::nan(""), 0}}) {
        SCOPED_TRACE(c.slider);
        Groups g;
        DevicesController& controller = g.pickers();
        std::vector<int> heard;
        QObject::connect(&controller, &DevicesController::speaker_volume_requested, [&](int percent) {
            EXPECT_EQ(g.devices.speaker_volume(), percent);
            heard.push_back(percent);
        });
        controller.set_speaker_volume(c.slider);
        EXPECT_EQ(g.devices.speaker_volume(), c.percent);
        EXPECT_EQ(heard, std::vector<int>{c.percent});
    }
}

// The device refresh as the program tells it: a scan asked for, one that could not be asked for,
// and one that ended. Only the refresh the user asked for is answered, once; a scan that cannot
// run answers it too, with its reason on both lines.
TEST(DevicesControllerTest, TheDeviceRefreshIsAnsweredOnce) {
    struct Case {
        const char* name;
        std::function<void(DevicesController&)> tell;
        bool refreshing;
        bool still_requested;
        QString refresh_text;
        QString status_text;
    };
    const QString earlier = QStringLiteral("earlier line");
    const QString gone = QStringLiteral("音频列表工作线程不可用");
    const std::vector<Case> cases = {
        {"a scan asked for", [](DevicesController& c) { c.show_device_refresh_started(); }, true, true, earlier, {}},
        {"a scan that cannot run", [&](DevicesController& c) { c.show_device_refresh_failed(gone); }, false, false, gone, gone},
        {"a scan that ended", [](DevicesController& c) { c.show_device_scan_ended(); }, false, true, earlier, earlier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Groups g;
        DevicesController& controller = g.pickers();
        g.devices.set_audio_refreshing(true);
        controller.await_refresh_answer();
        g.devices.set_audio_refresh_text(earlier);
        g.devices.set_audio_status_text(earlier);
        c.tell(controller);
        EXPECT_EQ(g.devices.audio_refreshing(), c.refreshing);
        EXPECT_EQ(controller.audio_refresh_requested(), c.still_requested);
        EXPECT_EQ(g.devices.audio_refresh_text(), c.refresh_text);
        EXPECT_EQ(g.devices.audio_status_text(), c.status_text);
        EXPECT_EQ(controller.answer_device_refresh(), c.still_requested);
        EXPECT_FALSE(controller.answer_device_refresh());
        EXPECT_FALSE(controller.audio_refresh_requested());
    }
}

// The window's controller, made on the window's groups, works on them; the program hears its
// choices and the device refresh on the controller's own signals.
TEST(DevicesControllerTest, TheWindowsControllerSignalsItsChoices) {
    Groups g;
    DevicesController& controller = g.pickers();
    QSignalSpy speak(&controller, &DevicesController::speak_input_requested);
    QSignalSpy saved(&controller, &DevicesController::saved_voice_requested);
    QSignalSpy refresh(&controller, &DevicesController::device_refresh_requested);

    g.device_lists(2);
    g.devices.set_device_picker_capture(true);
    controller.choose_device(1);
    ASSERT_EQ(speak.count(), 1);
    EXPECT_EQ(speak.at(0).at(0).toInt(), 1);
    EXPECT_EQ(g.devices.speak_input_index(), 1);

    g.voice_rows(9);
    g.devices.set_list_overlay_kind(VoiceContext::InSettingsQwen);
    g.voices.set_qwen_voice_ids({"", "", "", "", "", "", "", "q-7"});
    controller.choose_list_row(7);
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.at(0).at(0).value<ServiceProvider>(), ServiceProvider::Qwen);
    EXPECT_EQ(saved.at(0).at(1).toString(), "q-7");

    controller.open_settings_device_picker(false, true);
    EXPECT_EQ(refresh.count(), 1);
}

TEST(DevicesControllerTest, WithoutItsGroupsEveryActionDoesNothing) {
    DevicesController controller;
    QSignalSpy refresh(&controller, &DevicesController::device_refresh_requested);
    controller.open_settings_device_picker(true, false);
    controller.open_language_picker(LanguageSide::SourceSide);
    controller.choose_device(0);
    EXPECT_FALSE(controller.device_key(Qt::Key_Escape));
    EXPECT_EQ(refresh.count(), 0);
}

// The voice pages' buttons and the window's reactions on them are handed on as they come, each as
// its one request, and write none of the voices' form: the program answers them.
TEST(VoicesControllerTest, TheVoicePagesRequestsAreHandedOnAsTheyCome) {
    using Request = void (VoicesController::*)();
    struct Case {
        const char* name;
        void (VoicesController::*action)();
        Request request;
    };
    const std::vector<Case> cases = {
        {"the library's rebuild", &VoicesController::refresh_voice_library, &VoicesController::library_refresh_requested},
        {"a slot's query", &VoicesController::query_voice, &VoicesController::voice_query_requested},
        {"the library closed", &VoicesController::tell_library_closed, &VoicesController::library_closed},
        {"the reading", &VoicesController::start_reference_reading, &VoicesController::reference_reading_requested},
        {"the recording", &VoicesController::toggle_reference_recording,
         &VoicesController::reference_recording_toggle_requested},
        {"the playback", &VoicesController::play_reference_audio, &VoicesController::reference_playback_requested},
        {"the take discarded", &VoicesController::clear_reference_audio, &VoicesController::reference_clear_requested},
        {"the training form", &VoicesController::open_training_form, &VoicesController::training_form_requested},
        {"the preview", &VoicesController::preview_new_voice, &VoicesController::new_voice_preview_requested},
        {"the training", &VoicesController::train_voice, &VoicesController::training_requested},
        {"the training's status", &VoicesController::query_training_status,
         &VoicesController::training_status_query_requested},
        {"the postpaid fee accepted", &VoicesController::confirm_postpaid_voice,
         &VoicesController::postpaid_voice_confirm_requested},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowStates states;
        VoicesController& controller = *states.voices_controller();
        controller.edit_display_name(QStringLiteral("Host"));
        QSignalSpy heard(&controller, c.request);
        QSignalSpy form(states.voices(), &VoicesState::voice_form_display_name_changed);
        (controller.*c.action)();
        EXPECT_EQ(heard.count(), 1);
        EXPECT_EQ(form.count(), 0);
        EXPECT_EQ(states.voices()->voice_form_display_name(), QStringLiteral("Host"));
    }
    // The requests with what they name: the voice and its fee's consent, the file picked.
    VoicesController controller;
    QSignalSpy used(&controller, &VoicesController::saved_voice_use_requested);
    QSignalSpy imported(&controller, &VoicesController::reference_import_requested);
    controller.use_saved_voice(QStringLiteral("S_paid"), true);
    controller.import_reference_audio(QStringLiteral("/tmp/take.wav"));
    ASSERT_EQ(used.count(), 1);
    EXPECT_EQ(used.at(0).at(0).toString(), QStringLiteral("S_paid"));
    EXPECT_TRUE(used.at(0).at(1).toBool());
    ASSERT_EQ(imported.count(), 1);
    EXPECT_EQ(imported.at(0).at(0).toString(), QStringLiteral("/tmp/take.wav"));
}

// A saved voice as the program hands it to the voice pages.
VoiceLibraryRow saved_voice(const QString& id, const QString& name, bool in_use) {
    return VoiceLibraryRow{id, name, QStringLiteral("detail"), true, true, in_use};
}
VoiceLibraryShown library_of(std::vector<VoiceLibraryRow> rows) {
    VoiceLibraryShown library;
    library.rows = std::move(rows);
    return library;
}

// The library's voices follow the program's list by their ids: a voice saved, renamed or put in
// use is told as its own row, the other service's list as the rows it does not share. The
// library's revision moves only when a row changed.
TEST(VoicesControllerTest, TheLibraryFollowsItsVoicesById) {
    WindowStates states;
    VoicesController& controller = *states.voices_controller();
    controller.show_library(library_of({saved_voice("v1", "Host", true), saved_voice("v2", "Guest", false)}));
    VoiceLibraryModel& rows = *controller.library_rows();
    const QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(rows.count(), 2);
    const QHash<int, QByteArray> names = rows.roleNames();
    EXPECT_EQ(rows.index(0).data(names.key("row_id")).toString(), QStringLiteral("v1"));

    const struct {
        const char* name;
        std::vector<VoiceLibraryRow> next;
        int inserted, removed, changed;
    } steps[] = {
        {"a voice saved", {saved_voice("v1", "Host", true), saved_voice("v2", "Guest", false), saved_voice("v3", "New", false)}, 1,
         0, 0},
        {"another voice put in use", {saved_voice("v1", "Host", false), saved_voice("v2", "Guest", false), saved_voice("v3", "New", true)},
         0, 0, 2},
        {"a voice renamed", {saved_voice("v1", "Host", false), saved_voice("v2", "Visitor", false), saved_voice("v3", "New", true)}, 0,
         0, 1},
        {"the other service's voices", {saved_voice("d1", "Slot", false)}, 1, 3, 0},
        {"the same voices again", {saved_voice("d1", "Slot", false)}, 0, 0, 0},
        {"none", {}, 0, 1, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const ModelChanges told(&rows);
        const int revision = states.voices()->voice_library_revision();
        controller.show_library(library_of(step.next));
        ASSERT_EQ(static_cast<std::size_t>(rows.count()), step.next.size());
        for (int r = 0; r < rows.count(); ++r) {
            const VoiceLibraryRow& want = step.next[static_cast<std::size_t>(r)];
            EXPECT_EQ(rows.shown()[static_cast<std::size_t>(r)], want);
            EXPECT_EQ(rows.index(r).data(names.key("name")).toString(), want.name);
            EXPECT_EQ(rows.index(r).data(names.key("in_use")).toBool(), want.in_use);
        }
        EXPECT_EQ(told.inserted_rows(), step.inserted);
        EXPECT_EQ(told.removed_rows(), step.removed);
        EXPECT_EQ(told.changed_rows(), step.changed);
        EXPECT_EQ(told.resets(), 0);
        EXPECT_EQ(states.voices()->voice_library_revision() - revision,
                  step.inserted + step.removed + step.changed > 0 ? 1 : 0);
    }
}

// Tab on the library reads the rest from the voices group: the service, the rows, the query's
// slot, key and run. The move as (kind, value): 0 close button, 1 reference button, 2 zone, 3 row.
TEST(VoicesControllerTest, LibraryTabReadsTheVoicesGroup) {
    const struct {
        const char* name;
        bool doubao, key_ready, query_running;
        const char* slot;
        int rows;
        int zone;
        bool shift;
        int selected_row;
        bool confirmation, session_active;
        QPoint move;
    } cases[] = {
        {"Qwen: the close button to the first voice", false, true, false, "", 2, 0, false, 0, false, false, {3, 0}},
        {"the last voice to the reference button", false, true, false, "", 2, 3, false, 1, false, false, {1, 0}},
        {"in a session the reference button is passed", false, true, false, "", 2, 3, false, 1, false, true, {0, 0}},
        {"Doubao: a typed slot with the key opens the query button", true, true, false, "S_1", 2, 2, false, 0, false,
         false, {2, 3}},
        {"no slot typed: on to the first voice", true, true, false, "", 2, 2, false, 0, false, false, {3, 0}},
        {"a running query: past the button and the reference to close", true, true, true, "S_1", 0, 2, false, 0, false,
         false, {0, 0}},
        {"back from the first voice to the query button", true, true, false, "S_1", 2, 4, true, 0, false, false, {2, 3}},
        {"the confirmation: its confirm button while the voice can be used", true, true, false, "", 2, 99, false, 0,
         true, false, {2, 100}},
        {"the confirmation: a running query keeps its first button", true, true, true, "", 2, 99, false, 0, true, false,
         {2, 99}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowStates states;
        VoicesState& voices = *states.voices();
        VoicesController& controller = *states.voices_controller();
        VoiceLibraryShown library;
        library.doubao = c.doubao;
        library.key_ready = c.key_ready;
        library.query_running = c.query_running;
        for (int r = 0; r < c.rows; ++r)
            library.rows.push_back(saved_voice(QStringLiteral("v%1").arg(r), QStringLiteral("Host"), r == 0));
        controller.show_library(library);
        voices.set_voice_query_slot_text(QString::fromUtf8(c.slot));
        EXPECT_EQ(controller.library_tab(c.zone, c.shift, c.selected_row, c.confirmation, c.session_active), c.move);
    }
}

// The postpaid voice's fee is asked for by the voice's name (its id where it has none), with no
// earlier error beside it; the answer closes the question and shows the lists with its outcome.
TEST(VoicesControllerTest, ThePostpaidVoicesQuestionAndItsAnswer) {
    for (const QString& name : {QStringLiteral("Host"), QString()}) {
        SCOPED_TRACE(name.isEmpty() ? "no name" : "a name");
        WindowStates states;
        VoicesState& voices = *states.voices();
        VoicesController& controller = *states.voices_controller();
        voices.set_voice_settings_error(QStringLiteral("earlier"));
        controller.ask_postpaid_voice_fee(QStringLiteral("S_paid"), name);
        EXPECT_EQ(controller.postpaid_voice_id(), QStringLiteral("S_paid"));
        EXPECT_EQ(voices.postpaid_voice_text(), name.isEmpty() ? QStringLiteral("S_paid") : name);
        EXPECT_TRUE(voices.voice_settings_error().isEmpty());
        EXPECT_TRUE(voices.postpaid_voice_confirm_visible());

        VoiceListsShown lists;
        lists.doubao_labels = QStringList{QStringLiteral("Clone"), QStringLiteral("Host")};
        lists.doubao_ids = QStringList{QString(), QStringLiteral("S_paid")};
        lists.doubao_index = 1;
        lists.doubao_realtime_clone = false;
        controller.show_postpaid_voice_answered(lists, QStringLiteral("no balance"));
        EXPECT_FALSE(voices.postpaid_voice_confirm_visible());
        EXPECT_EQ(voices.voice_settings_error(), QStringLiteral("no balance"));
        EXPECT_EQ(voices.doubao_voice_options(), lists.doubao_labels);
        EXPECT_EQ(voices.doubao_voice_index(), 1);
        EXPECT_FALSE(voices.doubao_realtime_clone_selected());
    }
}

}  // namespace
}  // namespace vokari::ui
