// The window's side of the cables: driver status, the start click with its audio preflight, the
// cable check and the Hi-Fi Cable setup result, on the real window with scripted cable steps.
#include "vokari/engine/commands.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickWindow>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <functional>
#include <vector>

#include "cables/audio_setup.hpp"
#include "setup/cable_check_window.hpp"
#include "setup/start_click.hpp"
#include "detections.hpp"
#include "settings/settings_writer.hpp"
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/wizard_controller.hpp"

namespace vokari::wiring::device_window {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cables::CableDetection;
using cables::CableState;
using Kind = CableState::Kind;

using cable_fixtures::detection;
using cable_fixtures::ready_pair;

// Properties the application only writes are read back from the window object.
QString text(const ui::MainWindow& w, const char* name) { return w.state_holder(name)->property(name).toString(); }
// Counterpart of text() for switches. QObject::property gives an invalid QVariant for an unknown
// name, which converts to false, so a misspelt name reads as an unset flag instead of failing.
bool flag(const ui::MainWindow& w, const char* name) { return w.state_holder(name)->property(name).toBool(); }

// The route ids that SetUp saves in the settings. The last one, hf-in, is the listen capture id
// expected once a preflight has published its routes.
const WindowsAudioRoutes kDetected{"vb-out", "vb-in", "hf-out", "hf-in"};

// Shares one real window among the tests and gives each test its own settings, data folder and
// counters. GoogleTest builds a new fixture object for each test, so the counters start at zero,
// while the window keeps its state and has to be put back in SetUp.
class CableWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto made = ui::MainWindow::create();
        ASSERT_TRUE(made) << made.error().message;
        window_ = std::make_unique<ui::MainWindow>(std::move(made).value());
    }
    // Destroys the window when the suite ends, instead of leaving it to static destruction after
    // main.
    static void TearDownTestSuite() { window_.reset(); }

    void SetUp() override {
        // The process id and the test's name keep the folders of parallel runs and of different
        // tests apart.
        dir = fs::temp_directory_path() / ("vokari-cable-window-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run left behind. It also matters within one test, because
        // PreflightFailuresEndThePreparationWithTheFixedText calls SetUp again for each case and
        // expects no settings file.
        fs::remove_all(dir);
        fs::create_directories(dir);
        ::setenv("APPDATA", dir.c_str(), 1);
        const auto& w = win();
        // These switches may still be on from the previous test. The last one returns the
        // interface to Chinese, which is the language of the expected texts unless a test switches
        // it.
        for (auto setter : {&ui::MainWindow::set_start_pending, &ui::MainWindow::set_session_active,
                             &ui::MainWindow::set_venue_live, &ui::MainWindow::set_audio_preparing,
                             &ui::MainWindow::set_english_ui}) {
            (w.*setter)(false);
        }
        // Ends an audio set-up that an earlier test may have left marked as running on the shared
        // window.
        w.wizard_controller().audio_setup_finished();
        w.set_signed_in(true);
        w.set_session_mode(ui::SessionMode::Meeting);
        w.set_session_error_text(QString());
        w.set_audio_status_text(QString());
        Settings s;
        // With the user signed in and not short of funds, this source sends a start click through
        // the audio preflight. Tests that want an immediate start choose another source.
        s.listen_source = ListenChoice::meeting_bus();
        s.windows_audio = kDetected;
        // A new shared object, so deps() must be called after SetUp: it copies this pointer, and
        // dependencies made earlier would go on using the previous settings.
        settings = make_shared_settings(s);
    }
    void TearDown() override {
        fs::remove_all(dir);
    }

    static const ui::MainWindow& win() { return *window_; }
    // Copies the settings while the lock is held. The lock is a temporary that ends with the
    // statement, so callers can compare the copy without blocking a worker.
    Settings saved_copy() { return *audio_setup::lock_settings(settings); }
    // Looks for the file under the folder that SetUp put into APPDATA. A missing file therefore
    // shows that nothing was written directly, past a test's own writer.
    bool saved_on_disk() const { return fs::exists(dir / "Vokari" / "settings.toml"); }

    // Runs the UI thread's posted closures until `done` holds; the workers finish at their pace.
    template <class Pred>
    void pump_until(Pred done) {
        // A limit for a hung worker; a normal run leaves the loop as soon as the predicate holds.
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            // Results posted to this thread are delivered here and nowhere else in the loop, so a
            // test that blocked without pumping would not see them.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            // Yields to the workers between rounds so that the loop does not spin.
            std::this_thread::sleep_for(2ms);
        }
        // Asks once more, so a condition met in the last round still counts. A fatal assertion in
        // a helper returns from the helper alone: after a timeout the calling test is marked
        // failed but carries on with its next line.
        ASSERT_TRUE(done());
    }

    std::shared_ptr<DeviceWindowDeps> deps() {
        auto d = std::make_shared<DeviceWindowDeps>();
        d->settings = settings;
        // Grants an admission to whoever asks and counts the request, so tests can tell whether a
        // click asked for one.
        d->new_admission = [this](std::chrono::steady_clock::time_point) -> Result<std::shared_ptr<engine::StartAdmission>> {
            ++admissions;
            return std::make_shared<engine::StartAdmission>();
        };
        // Counts the start and runs no session, so the window stays in the state the click left it
        // in.
        d->start_translation = [this] { ++starts; };
        d->refresh_devices = refresh();
        // Shared, not copied: a test that calls provider->set after the click changes what the
        // running preparation sees.
        d->provider = provider;
        return d;
    }
    // A line test that fails as the Hi-Fi Cable's rates differ; its verdict's words.
    QString fail_check_on_mismatched_rates() {
        // Detection reports the Hi-Fi Cable as needing attention, so the check fails on readiness,
        // before isolation matters. The returned text is the Chinese one, so the interface must
        // still be in Chinese when this is called.
        auto d = deps();
        CableDetection mismatched = ready_pair();
        mismatched.hifi = CableState::attention("different sample rates");
        d->check.detect = [mismatched] { return Result<CableDetection, Error>(mismatched); };
        d->check.verify_isolation = [](const cables::CableRoutes&) -> Result<void, Error> { return {}; };
        run_cable_check(win().as_weak(), d);
        // Waits for the first refresh of the test, so the helper has to run before anything else
        // that refreshes.
        pump_until([&] { return refreshes == 1; });
        return QStringLiteral("两条线缆都须就绪；请检查驱动状态和采样率。");
    }
    // The program's device refresh, counted.
    RefreshDevices refresh() {
        return [this](const ui::MainWindow&) { ++refreshes; };
    }

    fs::path dir;
    SharedSettings settings;
    // The service choice the start runs on, as the service handlers keep it.
    std::shared_ptr<engine::Shared<api::ProviderKind>> provider =
        std::make_shared<engine::Shared<api::ProviderKind>>(api::ProviderKind::Doubao);
    int starts = 0;
    int refreshes = 0;
    int admissions = 0;
    // Static because the window outlives the single fixture objects; SetUpTestSuite fills it and
    // TearDownTestSuite empties it.
    static std::unique_ptr<ui::MainWindow> window_;
};
std::unique_ptr<ui::MainWindow> CableWindow::window_;

TEST_F(CableWindow, DriverStatusShowsStatesAndDetails) {
    const auto& w = win();
    Settings s;
    // Any source but the meeting bus would do: it is what makes get_meeting_bus_selected false at
    // the end of this block.
    s.listen_source = ListenChoice::system();
    CableDetection d = detection(Kind::Ready, Kind::NotInstalled);
    // The driver's own words must appear unchanged after the translated prefix: "Duplicate driver
    // devices" becomes "需要检查：Duplicate driver devices".
    d.vbcable = CableState::attention("Duplicate driver devices");
    show_driver_status(w, s, d);
    EXPECT_EQ(text(w, "virtual_driver_status_text"), QStringLiteral("异常"));
    EXPECT_EQ(text(w, "virtual_driver_detail_text"), QStringLiteral("需要检查：Duplicate driver devices"));
    EXPECT_EQ(text(w, "hifi_cable_status_text"), QStringLiteral("未安装"));
    EXPECT_TRUE(flag(w, "hifi_cable_absent"));
    EXPECT_FALSE(w.get_hifi_cable_ready());
    EXPECT_FALSE(flag(w, "virtual_driver_missing"));
    EXPECT_FALSE(w.get_meeting_bus_selected());

    // A ready or missing VB-CABLE has no detail.
    for (Kind vb : {Kind::Ready, Kind::NotInstalled}) {
        // Puts text in first, so that an empty result proves show_driver_status cleared the detail
        // and not merely that it had never been set.
        w.set_virtual_driver_detail_text(QStringLiteral("stale"));
        show_driver_status(w, s, detection(vb, Kind::Ready));
        EXPECT_EQ(text(w, "virtual_driver_detail_text"), QString());
        EXPECT_EQ(flag(w, "virtual_driver_missing"), vb == Kind::NotInstalled);
    }
    // Only a cable with one of its devices missing is completed by the install.
    for (Kind vb : {Kind::NotReady, Kind::NotInstalled, Kind::RestartRequired, Kind::Ready}) {
        // Four kinds are tried and only NotReady may raise the flag. NotInstalled has its own
        // flag, so a missing cable and an incomplete one are never reported together here.
        show_driver_status(w, s, detection(vb, Kind::Ready));
        EXPECT_EQ(flag(w, "virtual_driver_incomplete"), vb == Kind::NotReady);
    }
    // Takes effect on the status shown next, whose labels are then expected in English.
    w.set_english_ui(true);
    show_driver_status(w, s, detection(Kind::RestartRequired, Kind::Ready));
    EXPECT_EQ(text(w, "virtual_driver_status_text"), QStringLiteral("Restart required"));
    EXPECT_EQ(w.get_hifi_cable_detail_text(), QStringLiteral("Installed · endpoints ready"));
}

// The sidebar and the routes row speak of the virtual microphone alone; each card's badge tells
// its own cable. A detection that answers again ends the "no sound server" state whatever it found.
TEST_F(CableWindow, ADetectionAfterNoSoundServerSetsEachBadgeFromItsOwnCable) {
    const auto& w = win();
    Settings s;
    // Varies one cable at a time against a ready partner, so a badge that read the wrong cable's
    // state would fail in five of the six cases.
    const struct {
        const char* name;
        CableState vb;
        CableState hifi;
    } cases[] = {
        {"both ready", CableState::of(Kind::Ready), CableState::of(Kind::Ready)},
        {"no Hi-Fi Cable", CableState::of(Kind::Ready), CableState::of(Kind::NotInstalled)},
        {"no VB-CABLE", CableState::of(Kind::NotInstalled), CableState::of(Kind::Ready)},
        {"VB-CABLE faulty", CableState::attention("Duplicate driver devices"), CableState::of(Kind::Ready)},
        {"Hi-Fi not ready", CableState::of(Kind::Ready), CableState::of(Kind::NotReady)},
        {"Hi-Fi waits for a restart", CableState::of(Kind::Ready), CableState::of(Kind::RestartRequired)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the window back into the state without a sound server before each case. The check
        // that follows confirms it, so the later false can only come from show_driver_status.
        show_cables_unchecked(w, "Cannot reach the sound server (PulseAudio); check that it is running");
        ASSERT_TRUE(flag(w, "cables_unchecked"));
        CableDetection d = detection(Kind::Ready, Kind::Ready);
        d.vbcable = c.vb;
        d.hifi = c.hifi;
        show_driver_status(w, s, d);
        EXPECT_FALSE(flag(w, "cables_unchecked"));
        EXPECT_EQ(flag(w, "virtual_driver_ready"), c.vb.kind == Kind::Ready);
        EXPECT_EQ(flag(w, "hifi_cable_ready"), c.hifi.kind == Kind::Ready);
        // Compares with the label function instead of fixed words: this test is about which cable
        // feeds the badge, while the wording is checked in the tests above and below.
        EXPECT_EQ(text(w, "hifi_cable_status_text").toStdString(),
                  audio_setup::cable_state_label(flag(w, "english_ui"), c.hifi));
    }
}

TEST_F(CableWindow, VerifiedCablesShowTheCheckUntilARouteChanges) {
    const auto& w = win();
    const CableDetection d = ready_pair();
    Settings s;
    s.windows_audio = kDetected;
    // Being verified takes two matches: the stored fingerprint must belong to the cables found,
    // and the saved routes must be the ones found. Here both hold.
    s.windows_cables_verified = cables::cable_fingerprint(d);
    s.listen_source = ListenChoice::meeting_bus();
    show_driver_status(w, s, d);
    EXPECT_EQ(w.get_hifi_cable_detail_text(), QStringLiteral("已安装 · 线路信号与隔离检测通过"));
    EXPECT_TRUE(w.get_meeting_bus_selected());

    // Another route: no longer verified.
    s.windows_audio.speak_render_id = "other";
    // The fingerprint is still the right one, but the speak render id is now "other" instead of
    // "vb-out". That alone takes the detail from passed back to merely ready.
    show_driver_status(w, s, d);
    EXPECT_EQ(w.get_hifi_cable_detail_text(), QStringLiteral("已安装 · 端点就绪"));
}

// The finished detection's line stays while later scans find the Hi-Fi Cable as it found it, in
// either language, and goes once one finds it otherwise: by what was found, not by how the detail
// reads (a fault of another kind in the same driver words is another finding).
TEST_F(CableWindow, TheDetectionLineGoesOnceAScanFindsTheHifiCableOtherwise) {
    const auto& w = win();
    w.set_english_ui(false);
    Settings s;
    // A ready pair with its Hi-Fi state replaced, so the cases differ in that cable alone.
    const auto found = [&](CableState hifi) {
        CableDetection d = ready_pair();
        d.hifi = std::move(hifi);
        return d;
    };
    // Each action runs after a finished detection of a ready pair, and line_stays says whether its
    // line must survive. The actions capture the window and s by reference, so they act on the
    // state the loop has just reset.
    const struct {
        const char* what;
        std::function<void()> act;
        bool line_stays;
    } cases[] = {
        {"the same finding", [&] { show_driver_status(w, s, ready_pair()); }, true},
        {"the same finding in English", [&] { w.set_english_ui(true); show_driver_status(w, s, ready_pair()); }, true},
        {"the Hi-Fi Cable gone", [&] { show_driver_status(w, s, found(CableState::of(Kind::NotInstalled))); }, false},
        {"its fault of another kind in the same words",
         [&] {
             // Shows the first fault and finishes a detection on it, so the line now belongs to
             // this finding instead of the ready pair.
             show_driver_status(w, s, found(CableState::attention("Endpoint trouble", CableState::Fault::DuplicateDevices)));
             show_detection_complete(w);
             // Same words, other fault kind. A comparison of the detail texts would see no change
             // here and keep the line.
             show_driver_status(w, s, found(CableState::attention("Endpoint trouble", CableState::Fault::AmbiguousEndpoints)));
         },
         false},
        {"verified by a line test since",
         [&] {
             // The cables are the same as before, but the routes and the fingerprint now mark them
             // as verified, which counts as a different finding.
             s.windows_audio = kDetected;
             s.windows_cables_verified = cables::cable_fingerprint(ready_pair());
             show_driver_status(w, s, ready_pair());
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w.set_english_ui(false);
        // An earlier action may have changed the settings or the language; the last one leaves a
        // fingerprint behind that would make a following case start as verified.
        s = Settings{};
        // The status has to come first, because the finished line repeats the Hi-Fi detail shown
        // at that moment: "检测完成 · " followed by "已安装 · 端点就绪".
        show_driver_status(w, s, ready_pair());
        show_detection_complete(w);
        ASSERT_EQ(text(w, "audio_refresh_text"), QStringLiteral("检测完成 · 已安装 · 端点就绪"));
        c.act();
        EXPECT_EQ(text(w, "audio_refresh_text").isEmpty(), !c.line_stays) << text(w, "audio_refresh_text").toStdString();
    }
    w.set_english_ui(false);
}

// A start being prepared holds the session button itself: the press reaches no click, so nothing
// is shown, admitted or started (a running venue is the start check's refusal, before any click).
TEST_F(CableWindow, ClickRefusedWhileBusyOnlyClearsTheSessionFlag) {
    const auto& w = win();
    auto d = deps();
    d->detect = [] { return Result<CableDetection, Error>(detection(Kind::Ready, Kind::Ready)); };
    register_device_window_handlers(w, d);
    // Set after the handlers are registered, so that the refusal is due to the pending start and
    // not to missing handlers.
    w.set_start_pending(true);
    // Presses the real button path instead of calling start_clicked, since the refusal happens
    // before any click handler is reached.
    w.session_controller().press_session_button();
    EXPECT_FALSE(w.get_session_active());
    w.set_start_pending(false);
    EXPECT_EQ(admissions, 0);
    EXPECT_EQ(starts, 0);
}

TEST_F(CableWindow, ClickWithoutPreparationStartsAtOnce) {
    const auto& w = win();
    // Four ways to need no preparation: system sound, signed out, short of funds, and a single
    // application as the source. The two meeting-bus rows differ from the fixture's defaults in
    // just the sign-in or the funds.
    struct Case {
        const char* source;
        bool signed_in;
        bool pricing;
    };
    int preflights = 0;
    auto d = deps();
    // Counts and fails, so a preflight run by mistake would show in the counter and could not pass
    // as a normal preparation.
    d->preflight = [&](const WindowsAudioRoutes&) -> DetectionResult {
        ++preflights;
        return Err(ErrorCode::HifiFormatFailed, "unexpected");
    };
    int expected = 0;
    for (const Case c : {Case{"system", true, false}, Case{"meeting-bus", false, false}, Case{"meeting-bus", true, true},
                         Case{"app:/usr/bin/zoom", true, false}}) {
        audio_setup::lock_settings(settings)->listen_source = ListenChoice::from_key(c.source);
        w.set_signed_in(c.signed_in);
        // Copies the value into the callback, because d outlives the loop variable c.
        d->short_of_reserve = [short_of_funds = c.pricing](const ui::MainWindow&) { return short_of_funds; };
        start_clicked(w.as_weak(), d);
        // GoogleTest evaluates each argument once, so the increment is safe inside the macro. The
        // start must have happened by the time start_clicked returns.
        EXPECT_EQ(starts, ++expected) << c.source;
        EXPECT_FALSE(w.get_start_pending());
    }
    EXPECT_EQ(preflights, 0);
    // The first, third and fourth rows are signed in and the second is not, which gives three
    // admissions for four starts.
    EXPECT_EQ(admissions, 3) << "an admission only while signed in";
}

TEST_F(CableWindow, PrefetchGetsTheNodeChoiceAndTheChosenProvider) {
    const auto& w = win();
    // The window's provider may lag or hold a value no service has: the prefetch goes by the
    // service choice alone.
    struct Case {
        // The node counts as automatic only for managed access with the Automatic node: the third
        // row also has Automatic but uses a personal key, so it expects false. In the last two
        // rows the window shows 5 and 3 while the service choice is 0, and 0 must win.
        bool managed;
        ui::ServiceNode node;
        int shown_provider;
        bool automatic;
        int expected_provider;
    };
    // System sound starts without a preflight, so the prefetch can be observed on its own.
    audio_setup::lock_settings(settings)->listen_source = ListenChoice::system();
    for (const Case c : {Case{true, ui::ServiceNode::Automatic, 2, true, 2}, Case{true, ui::ServiceNode::Shanghai, 3, false, 3},
                         Case{false, ui::ServiceNode::Automatic, 1, false, 1}, Case{true, ui::ServiceNode::Automatic, 5, true, 0},
                         Case{true, ui::ServiceNode::Automatic, 3, true, 0}}) {
        w.set_access_mode(c.managed ? ui::AccessMode::Managed : ui::AccessMode::PersonalKey);
        w.set_service_node_index(c.node);
        w.set_service_provider(static_cast<ui::ServiceProvider>(c.shown_provider));
        provider->set(static_cast<api::ProviderKind>(c.expected_provider));
        // Held by a shared pointer because the callback keeps a copy of it beyond this scope. A
        // promise accepts one value, so each round makes its own.
        auto got = std::make_shared<std::promise<std::pair<bool, int>>>();
        auto seen = got->get_future();
        auto d = deps();
        d->start_prefetch = [got](std::shared_ptr<engine::StartAdmission> admission, bool automatic, api::ProviderKind provider) {
            EXPECT_TRUE(admission);
            got->set_value({automatic, static_cast<int>(provider)});
        };
        start_clicked(w.as_weak(), d);
        // Blocks this thread without pumping events, so the prefetch must get through without help
        // from the UI thread.
        ASSERT_EQ(seen.wait_for(60s), std::future_status::ready);
        EXPECT_EQ(seen.get(), std::make_pair(c.automatic, c.expected_provider)) << c.shown_provider;
    }
    // The window is shared and SetUp does not reset the provider, so it is put back here.
    w.set_service_provider(ui::ServiceProvider::Doubao);
}

TEST_F(CableWindow, PreflightStoresTheRoutesAndHandsOverToTheDetection) {
    const auto& w = win();
    // A leftover fingerprint, to see that a preflight which stores routes also withdraws the
    // earlier verification.
    audio_setup::lock_settings(settings)->windows_cables_verified = "old";
    auto d = deps();
    WindowsAudioRoutes seen;
    // Records the routes it is given, to prove that the worker receives the saved ones.
    d->preflight = [&](const WindowsAudioRoutes& routes) -> DetectionResult {
        seen = routes;
        return ready_pair();
    };
    // Read before the click, because start_clicked takes the next number before it returns.
    const int seq = d->attempt->preparation;
    start_clicked(w.as_weak(), d);
    EXPECT_TRUE(w.get_start_pending());
    EXPECT_TRUE(w.get_audio_preparing());
    EXPECT_EQ(d->attempt->preparation, seq + 1);
    // The attempt remembers the audio preferences as they were at the click, the state that the
    // result will later be applied to.
    EXPECT_EQ(d->attempt->route, audio_setup::describe_audio_preferences(saved_copy()));
    EXPECT_EQ(starts, 0);

    // The counted refresh marks the hand-over. By then the worker is done and the routes are
    // stored, so the checks below need no further waiting.
    pump_until([&] { return refreshes == 1; });
    EXPECT_EQ(seen, kDetected);
    EXPECT_FALSE(w.wizard_controller().audio_setup_running());
    EXPECT_TRUE(d->attempt->waits_for_devices);
    EXPECT_TRUE(w.get_start_pending()) << "the detection's hand-over starts the session";
    EXPECT_EQ(saved_copy().windows_cables_verified, "");
    EXPECT_TRUE(saved_on_disk());
    EXPECT_EQ(starts, 0);
}

TEST_F(CableWindow, PreflightFailuresEndThePreparationWithTheFixedText) {
    const auto& w = win();
    struct Case {
        const char* what;
        // Runs while the preflight is held, between the click and its result. In the last two
        // cases the preflight itself succeeds, and the change made here is what must end the
        // preparation.
        std::function<void()> during;
        DetectionResult result;
    };
    const std::vector<Case> cases = {
        {"preflight error", [] {}, Err(ErrorCode::HifiFormatFailed, "Hi-Fi Cable format could not be set")},
        {"source changed", [&] { audio_setup::lock_settings(settings)->listen_source = ListenChoice::system(); },
         ready_pair()},
        {"provider changed", [&] { provider->set(api::ProviderKind::Qwen); },
         ready_pair()},
    };
    for (const auto& c : cases) {
        // Gives the case fresh settings and an empty folder. The actions reach the settings
        // through the fixture, so they change the new object and not the one from the previous
        // case.
        SetUp();
        provider->set(api::ProviderKind::Doubao);
        std::promise<void> release;
        auto gate = release.get_future().share();
        auto d = deps();
        d->preflight = [gate, r = c.result](const WindowsAudioRoutes&) {
            // Holds the worker until the test has made its change; without this the preflight
            // could finish first and the change would come too late to matter.
            gate.wait();
            return r;
        };
        start_clicked(w.as_weak(), d);
        // The change has to come before the release, so that the result is judged against settings
        // that have already moved on.
        c.during();
        release.set_value();
        pump_until([&] { return !w.get_start_pending(); });
        EXPECT_FALSE(w.get_audio_preparing()) << c.what;
        EXPECT_EQ(w.session_controller().status_text(), QStringLiteral("准备就绪")) << c.what;
        // All three cases give the same text. The preflight's own message, "Hi-Fi Cable format
        // could not be set", is not shown to the user.
        EXPECT_EQ(text(w, "session_error_text"),
                  QStringLiteral("音频准备失败，请在音频设备设置中重新检测 Hi-Fi Cable，或检查 Windows 声音设置后重试。"))
            << c.what;
        EXPECT_EQ(w.get_audio_status_text(), text(w, "session_error_text"));
        EXPECT_FALSE(saved_on_disk()) << c.what << ": settings untouched";
        // SetUp does not reset this counter, so zero here covers the cases before this one too.
        EXPECT_EQ(refreshes, 0);
    }
}

TEST_F(CableWindow, CancelledPreparationOnlyReleasesTheStart) {
    const auto& w = win();
    std::promise<void> release;
    auto gate = release.get_future().share();
    auto d = deps();
    // Succeeds once released, so an untouched file and an absent refresh are the result of the
    // cancel and not of a failed preflight.
    d->preflight = [gate](const WindowsAudioRoutes&) -> DetectionResult {
        gate.wait();
        return ready_pair();
    };
    start_clicked(w.as_weak(), d);
    // The worker cannot be interrupted at the gate, so the cancel only marks the preparation. The
    // start is released when the worker returns, which keeps a second preflight from running
    // beside it.
    w.session_controller().cancel_audio_preparation();
    EXPECT_TRUE(w.get_start_pending()) << "held while the preflight still runs";
    release.set_value();
    pump_until([&] { return !w.get_start_pending(); });
    EXPECT_FALSE(w.wizard_controller().audio_setup_running());
    EXPECT_FALSE(saved_on_disk());
    EXPECT_EQ(refreshes, 0);
    // A cancel is the user's own choice, so it leaves no error text behind.
    EXPECT_EQ(text(w, "session_error_text"), QString());
}

TEST_F(CableWindow, CableCheckIsRefusedWhileBusyWithoutTouchingTheVerifiedState) {
    const auto& w = win();
    // A check that is let through clears this value at once, before any worker runs, so finding
    // "fp" afterwards proves that it was refused.
    audio_setup::lock_settings(settings)->windows_cables_verified = "fp";
    // One busy state at a time, each switched off again before the next, so every one of the three
    // has to refuse the check by itself.
    for (auto flag : {&ui::MainWindow::set_session_active, &ui::MainWindow::set_venue_live,
                       &ui::MainWindow::set_start_pending}) {
        (w.*flag)(true);
        run_cable_check(w.as_weak(), deps());
        (w.*flag)(false);
    }
    EXPECT_EQ(saved_copy().windows_cables_verified, "fp");
    EXPECT_FALSE(saved_on_disk());
}

// The audio page's automatic Hi-Fi Cable set-up: refused while another audio activity runs, else
// it holds the start while its worker prepares the cable, and then shows what it found; a failure
// is said in the audio status line in the interface language.
TEST_F(CableWindow, HifiSetupIsRefusedWhileBusyAndHoldsTheStartWhileItRuns) {
    const auto& w = win();
    for (auto flag : {&ui::MainWindow::set_session_active, &ui::MainWindow::set_venue_live,
                       &ui::MainWindow::set_start_pending, &ui::MainWindow::set_audio_refreshing}) {
        auto d = deps();
        // Fails the test if it is called at all; the returned pair is there just to satisfy the
        // signature.
        d->configure_hifi = [] {
            ADD_FAILURE() << "no set-up while busy";
            return Result<CableDetection, Error>(ready_pair());
        };
        // An accepted set-up empties this line first, so the unchanged text shows that the refusal
        // came before any change to the window.
        w.set_audio_status_text(QStringLiteral("kept"));
        (w.*flag)(true);
        run_hifi_setup(w.as_weak(), d);
        (w.*flag)(false);
        EXPECT_EQ(text(w, "audio_status_text"), QStringLiteral("kept"));
        EXPECT_FALSE(w.wizard_controller().audio_setup_running());
    }
    const struct {
        const char* name;
        bool fails;
        bool english;
    } cases[] = {
        {"configured", false, false},
        {"failed", true, false},
        {"failed, English", true, true},
    };
    // The refresh counter runs on through the cases, so each one waits for one more than the case
    // before.
    int expected_refreshes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w.set_english_ui(c.english);
        auto d = deps();
        int configured = 0;
        // The failure flag is copied, while the call counter is captured by reference and read
        // after the worker has finished.
        d->configure_hifi = [&, fails = c.fails]() -> Result<CableDetection, Error> {
            ++configured;
            if (fails) return Err(ErrorCode::HifiCableNotReady, std::string("format refused"));
            return ready_pair();
        };
        w.set_audio_status_text(QStringLiteral("an older line"));
        run_hifi_setup(w.as_weak(), d);
        // Checked before any pumping, so these states were set by the click itself and not by a
        // result of the worker.
        EXPECT_TRUE(w.get_start_pending()) << "the start waits for the set-up";
        EXPECT_TRUE(w.wizard_controller().audio_setup_running());
        EXPECT_EQ(text(w, "audio_status_text"), QString()) << "the older line goes as the set-up starts";
        // The refresh is expected after a failure as well, so the same wait serves the three
        // cases.
        pump_until([&] { return refreshes == expected_refreshes + 1; });
        ++expected_refreshes;
        EXPECT_EQ(configured, 1);
        EXPECT_FALSE(w.get_start_pending());
        EXPECT_FALSE(w.wizard_controller().audio_setup_running());
        // The status line is filled exactly when the set-up failed; success leaves it empty as the
        // start of the set-up made it.
        EXPECT_EQ(text(w, "audio_status_text").isEmpty(), !c.fails) << text(w, "audio_status_text").toStdString();
        if (!c.fails) {
            EXPECT_TRUE(w.get_hifi_cable_ready()) << "the cables are shown as the set-up found them";
            EXPECT_EQ(saved_copy().listen_source, ListenChoice::meeting_bus());
        }
    }
    w.set_english_ui(false);
}

TEST_F(CableWindow, PassedCableCheckRecordsTheFingerprint) {
    const auto& w = win();
    auto d = deps();
    int tones = 0;
    d->check.detect = [] { return Result<CableDetection, Error>(ready_pair()); };
    // Counts the isolation test instead of playing tones; an empty result means that it passed.
    d->check.verify_isolation = [&](const cables::CableRoutes&) -> Result<void, Error> {
        ++tones;
        return {};
    };
    run_cable_check(w.as_weak(), d);
    EXPECT_TRUE(w.get_start_pending());
    // No writer is given here, so the file is written directly and is already there when the call
    // returns. If the program ended during the test, the file would not still call the cables
    // verified.
    EXPECT_TRUE(saved_on_disk()) << "the verified state is cleared on disk before the worker starts";
    pump_until([&] { return refreshes == 1; });
    EXPECT_EQ(tones, 1);
    EXPECT_FALSE(w.get_start_pending());
    // Right after the test the detail also tells the user which devices to choose in the meeting
    // software; a later scan of verified cables shows a shorter line.
    EXPECT_EQ(w.get_hifi_cable_detail_text(),
              QStringLiteral("线路信号与隔离检测通过。请将会议软件的麦克风设为 CABLE Output，扬声器设为 Hi-Fi Cable Input。"));
    // The stored value identifies the cables that were tested, so cables found otherwise later do
    // not match it.
    EXPECT_EQ(saved_copy().windows_cables_verified, cables::cable_fingerprint(ready_pair()));
}

TEST_F(CableWindow, FailedCableCheckShowsItsTextAndStaysUnverified) {
    const auto& w = win();
    auto d = deps();
    CableDetection mismatched = ready_pair();
    mismatched.hifi = CableState::attention("different sample rates");
    d->check.detect = [mismatched] { return Result<CableDetection, Error>(mismatched); };
    // The check must stop at the detection, because one cable needs attention; reaching this
    // callback is a failure even though it returns success.
    d->check.verify_isolation = [](const cables::CableRoutes&) -> Result<void, Error> {
        ADD_FAILURE() << "no tone without both cables ready";
        return {};
    };
    run_cable_check(w.as_weak(), d);
    pump_until([&] { return refreshes == 1; });
    EXPECT_EQ(text(w, "session_error_text"), QStringLiteral("两条线缆都须就绪；请检查驱动状态和采样率。"));
    EXPECT_EQ(saved_copy().windows_cables_verified, "");
    // The same failure in English.
    w.set_english_ui(true);
    // Reuses the same dependencies, so a failed check must leave them fit for another run. The
    // counter therefore has to reach two.
    run_cable_check(w.as_weak(), d);
    pump_until([&] { return refreshes == 2; });
    EXPECT_EQ(text(w, "session_error_text"), QStringLiteral("Both cables must be ready; check driver status and sample rates"));
    w.set_english_ui(false);
}

// The failure is read in full in the Hi-Fi section that ran the test, not only in the console's
// one line: the detection that follows the test keeps it while the cables are found as they were,
// a language switch says it again, and cables found otherwise (its cause gone) or a cable that
// goes replace it. Cables found ready take the console's line away with the cause.
bool sound_server(const ui::MainWindow& w) {
    // The wording for a ready cable depends on how cables are installed on this platform, so the
    // expected text is built from the same fact the window uses.
    return w.platform_facts().cable_installer == ui::PlatformFacts::CableInstaller::SoundServerModules;
}

TEST_F(CableWindow, AFailedCableCheckStaysInFullInTheHifiSection) {
    const auto& w = win();
    const QString failed = fail_check_on_mismatched_rates();
    EXPECT_EQ(w.get_hifi_cable_detail_text(), failed);

    // The steps run in order on one window and each starts from what the step before left, so they
    // cannot be reordered. The verdict survives the first three, the language switch only
    // rewording it, and is gone from the fourth on.
    struct Step {
        const char* what;
        std::function<void()> act;
        QString detail;
        QString error;
    } steps[] = {
        {"the detection after the test",
         [&] { show_driver_status(w, saved_copy(), ready_pair(44100)); }, failed, failed},
        {"the same cables found again",
         [&] { show_driver_status(w, saved_copy(), ready_pair(44100)); }, failed, failed},
        {"a switch to English",
         [&] { w.set_english_ui(true); },
         QStringLiteral("Both cables must be ready; check driver status and sample rates"),
         QStringLiteral("Both cables must be ready; check driver status and sample rates")},
        {"the cables found otherwise",
         [&] { show_driver_status(w, saved_copy(), ready_pair()); },
         QString::fromStdString(audio_setup::cable_state_detail(true, CableState::of(Kind::Ready), sound_server(w))),
         QString()},
        {"the Hi-Fi Cable gone",
         [&] {
             CableDetection gone = ready_pair();
             // No detail is given: an absent cable is described by its state alone.
             gone.hifi = CableState{Kind::NotInstalled, {}};
             show_driver_status(w, saved_copy(), gone);
         },
         QStringLiteral("Not installed"), QString()},
        {"back to Chinese", [&] { w.set_english_ui(false); }, QStringLiteral("未安装"), QString()},
    };
    for (const auto& step : steps) {
        // Both places are compared after each step, since the section's detail and the console's
        // line have to lose the verdict together.
        step.act();
        EXPECT_EQ(w.get_hifi_cable_detail_text(), step.detail) << step.what;
        EXPECT_EQ(text(w, "session_error_text"), step.error) << step.what;
    }
    w.set_english_ui(false);
}

// The test's cause can go while the devices stay as they were (a muted cable unmuted): a scan of
// its own keeps the verdict, a detection the user asks for says what it finds now, and the
// console's line goes with the verdict.
TEST_F(CableWindow, ADetectionAskedForAfterAFailedCheckSaysWhatItFindsNow) {
    const auto& w = win();
    const QString failed = fail_check_on_mismatched_rates();
    const QString found = QStringLiteral("已安装 · 端点就绪");
    struct Scan {
        bool asked;
        QString detail;
        QString error;
    };
    // Two scans on their own keep the verdict, the requested one replaces it with what it finds,
    // and a further scan on its own must not bring it back. The scans find identical cables, so
    // the request is the one thing that differs.
    for (const auto& [asked, detail, error] :
         {Scan{false, failed, failed}, Scan{false, failed, failed}, Scan{true, found, QString()},
          Scan{false, found, QString()}}) {
        // Marked before the status is shown, because show_driver_status has to know whether the
        // user is waiting for this answer.
        if (asked) w.devices_controller().await_refresh_answer();
        show_driver_status(w, saved_copy(), ready_pair());
        (void)w.devices_controller().answer_device_refresh();
        EXPECT_EQ(w.get_hifi_cable_detail_text(), detail) << (asked ? "asked for" : "a scan of its own");
        EXPECT_EQ(text(w, "session_error_text"), error) << (asked ? "asked for" : "a scan of its own");
    }
}

TEST_F(CableWindow, DismissingTheRecommendationSavesIt) {
    const auto& w = win();
    // Called on the UI thread, so the choice is in the file as soon as the call returns.
    dismiss_hifi_recommendation(w.as_weak(), settings);
    EXPECT_TRUE(saved_copy().hifi_recommendation_dismissed);
    EXPECT_TRUE(saved_on_disk());

    // Off the UI thread: memory only.
    fs::remove_all(dir / "Vokari");
    // Back to undismissed, with the folder already removed, so the second call has to make its own
    // change in memory and any write would be visible.
    audio_setup::lock_settings(settings)->hifi_recommendation_dismissed = false;
    const ui::MainWindowWeak weak = w.as_weak();
    // Joined at once, so the captured references stay valid and the result can be read without a
    // race.
    std::thread([&] { dismiss_hifi_recommendation(weak, settings); }).join();
    EXPECT_TRUE(saved_copy().hifi_recommendation_dismissed);
    EXPECT_FALSE(saved_on_disk());
}

TEST_F(CableWindow, TheCheckAndTheDismissalSaveThroughTheGivenWriter) {
    const auto& w = win();
    // The writer may call back from a thread of its own, so the list and the error are shared
    // under this lock.
    std::mutex m;
    std::vector<Settings> written;
    std::optional<std::string> error;
    // Records the settings even when the write is made to fail, so the list holds attempts and not
    // just successes.
    auto writer = std::make_shared<settings::SettingsWriter>([&](const Settings& s) -> settings::SettingsWriter::Outcome {
        std::lock_guard lock(m);
        written.push_back(s);
        if (error) return settings::settings_not_written(*error);
        return {};
    });
    auto d = deps();
    d->save = posted_save(writer);
    d->check.detect = [] { return Result<CableDetection, Error>(ready_pair()); };
    d->check.verify_isolation = [](const cables::CableRoutes&) -> Result<void, Error> { return {}; };
    run_cable_check(w.as_weak(), d);
    pump_until([&] { return refreshes == 1; });
    // The refresh does not prove that queued writes have landed; the flush does, and the list is
    // read after it.
    writer->flush();
    EXPECT_FALSE(saved_on_disk()) << "no write passes the writer by";
    {
        std::lock_guard lock(m);
        // At least two, the clearing and the result. Only the first and the last are checked, so
        // writes in between are allowed.
        ASSERT_GE(written.size(), 2u);
        EXPECT_EQ(written.front().windows_cables_verified, "") << "cleared before the worker starts";
        EXPECT_EQ(written.back().windows_cables_verified, cables::cable_fingerprint(ready_pair())) << "the newest lands last";
        // Set under the lock and after the check's writes, so the dismissal below is the first
        // write to fail.
        error = "disk full";
    }
    // A failed write shows as a direct one did.
    dismiss_hifi_recommendation(w.as_weak(), settings, d->save);
    pump_until([&] { return !text(w, "session_error_text").isEmpty(); });
    EXPECT_EQ(text(w, "session_error_text"), QStringLiteral("disk full"));
    // The callback refers to locals of this test, so the writer is stopped before they go out of
    // scope.
    writer->stop();
}

// A writer whose writes wait at a gate until the test opens it; each write is recorded and
// fails with `error` while that is set.
struct HeldWriter {
    // Guards open, written and error, which the test and the writer's callback both touch.
    std::mutex m;
    std::condition_variable changed;
    bool open = false;
    std::vector<Settings> written;
    std::optional<std::string> error;
    // Declared after the members its callback uses, so it is initialised after them and destroyed
    // before them. The callback captures this, so the object has to stay where it was built.
    std::shared_ptr<settings::SettingsWriter> writer =
        std::make_shared<settings::SettingsWriter>([this](const Settings& s) -> settings::SettingsWriter::Outcome {
            // A unique_lock, because the wait must give the mutex up while the gate is closed;
            // otherwise release() and count() would block.
            std::unique_lock lock(m);
            // The gate is never closed again, so after release() later writes pass without
            // waiting.
            changed.wait(lock, [&] { return open; });
            written.push_back(s);
            if (error) return settings::settings_not_written(*error);
            return {};
        });
    void release() {
        {
            std::lock_guard lock(m);
            open = true;
        }
        // Notified after the lock is dropped, so a woken writer can take the mutex straight away.
        changed.notify_all();
    }
    std::size_t count() {
        std::lock_guard lock(m);
        return written.size();
    }
    // Opens the gate before stopping the writer, so no write is left waiting at it, even when a
    // failed assertion ends the test before its own release().
    ~HeldWriter() {
        release();
        writer->stop();
    }
};

TEST_F(CableWindow, AHeldCheckSaveKeepsTheWindowRunningAndTheTonesWaitForIt) {
    const auto& w = win();
    HeldWriter held;
    auto d = deps();
    d->save = posted_save(held.writer);
    // Atomic because the check's worker counts while the test reads it.
    std::atomic<int> tones = 0;
    d->check.detect = [] { return Result<CableDetection, Error>(ready_pair()); };
    d->check.verify_isolation = [&](const cables::CableRoutes&) -> Result<void, Error> {
        ++tones;
        return {};
    };
    audio_setup::lock_settings(settings)->windows_cables_verified = "old";
    run_cable_check(w.as_weak(), d);
    EXPECT_TRUE(w.get_start_pending());
    // Memory changes at the click although the write is still held, so the window stops showing
    // the cables as verified without waiting for the disk.
    EXPECT_EQ(saved_copy().windows_cables_verified, "") << "cleared at once in memory";
    // The UI thread goes on while the write is held: a closure posted after the click runs.
    bool ran = false;
    // If the click had blocked on the held write, this closure would never get its turn and the
    // wait below would time out.
    ASSERT_TRUE(ui::post_to_ui([&] { ran = true; }));
    pump_until([&] { return ran; });
    EXPECT_EQ(tones.load(), 0) << "no tone before the file no longer calls the cables verified";
    // A write is recorded after it has passed the gate, so zero means that none has completed.
    EXPECT_EQ(held.count(), 0u);

    held.release();
    pump_until([&] { return refreshes == 1; });
    EXPECT_EQ(tones.load(), 1);
    held.writer->flush();
    // Two writes in all: the cleared value first, then the fingerprint of the tested cables.
    ASSERT_EQ(held.count(), 2u);
    EXPECT_EQ(held.written.back().windows_cables_verified, cables::cable_fingerprint(ready_pair()));
    EXPECT_FALSE(saved_on_disk()) << "no write passes the writer by";
    // Published routes are not part of the fixture, so they are cleared here to keep them from
    // reaching the next test.
    ASSERT_TRUE(cables::publish_routes({}).has_value());
}

TEST_F(CableWindow, AFailedWriteAfterTheCheckLeavesTheCablesUnverifiedAndSaysWhy) {
    const auto& w = win();
    HeldWriter held;
    // Opened from the start: this test is about a failing write, not a waiting one.
    held.release();
    auto d = deps();
    d->save = posted_save(held.writer);
    d->check.detect = [] { return Result<CableDetection, Error>(ready_pair()); };
    d->check.verify_isolation = [&](const cables::CableRoutes&) -> Result<void, Error> {
        // The isolation test runs between the two writes, so setting the error here lets the
        // clearing write succeed and makes the write of the result fail.
        std::lock_guard lock(held.m);
        held.error = "disk full";
        return {};
    };
    ASSERT_TRUE(cables::publish_routes({}).has_value());
    run_cable_check(w.as_weak(), d);
    pump_until([&] { return refreshes == 1; });
    EXPECT_FALSE(w.get_start_pending());
    const QString said = QStringLiteral("线路检测已通过，但结果无法保存：设置无法保存（disk full）。请释放磁盘空间或检查数据文件夹后重试。");
    EXPECT_EQ(text(w, "session_error_text"), said);
    EXPECT_EQ(w.get_hifi_cable_detail_text(), said) << "said where the test was started too";
    // The message is said again in English without another check, so the window must keep the
    // failure itself and not just its Chinese text.
    w.set_english_ui(true);
    EXPECT_EQ(text(w, "session_error_text"),
              QStringLiteral("The cable check passed, but its result could not be saved: the settings could not be saved "
                             "(disk full). Free up disk space or check the data folder, then retry."));
    w.set_english_ui(false);
    // The value before the failed write was the cleared one, so that is what memory returns to;
    // keeping the fingerprint would leave memory and file in disagreement.
    EXPECT_EQ(saved_copy().windows_cables_verified, "") << "the old value is back";
    EXPECT_FALSE(cables::current_routes().has_value()) << "routes the file does not hold are not published";
}

TEST_F(CableWindow, ACheckWhoseFirstWriteFailsRunsNoToneAndSaysWhatWasNotWritten) {
    const auto& w = win();
    HeldWriter held;
    // Set before the gate opens, so the very first write, the one that clears the verified state,
    // already fails.
    held.error = "No space left on device (os error 28)";
    held.release();
    auto d = deps();
    d->save = posted_save(held.writer);
    d->check.detect = [] { return Result<CableDetection, Error>(ready_pair()); };
    // Atomic because the callback may run on the check's worker.
    std::atomic<bool> tone = false;
    d->check.verify_isolation = [&](const cables::CableRoutes&) -> Result<void, Error> {
        tone = true;  // a tone would play
        return {};
    };
    run_cable_check(w.as_weak(), d);
    // Waits for the start to be released, which must happen even though the check never got as far
    // as its tones.
    pump_until([&] { return !w.get_start_pending(); });
    EXPECT_FALSE(tone);
    EXPECT_EQ(text(w, "session_error_text"),
              QStringLiteral("线路检测未开始：设置无法保存（No space left on device (os error 28)）。请释放磁盘空间或检查数据文件夹后重试。"));
    w.set_english_ui(true);
    EXPECT_EQ(text(w, "session_error_text"),
              QStringLiteral("The cable check did not start: the settings could not be saved (No space left on device (os "
                             "error 28)). Free up disk space or check the data folder, then retry."));
    w.set_english_ui(false);
}

TEST_F(CableWindow, APreflightPublishesItsRoutesOnlyOnceTheirWriteEnded) {
    const auto& w = win();
    HeldWriter held;
    ASSERT_TRUE(cables::publish_routes({}).has_value());
    auto d = deps();
    d->save = posted_save(held.writer);
    d->preflight = [](const WindowsAudioRoutes&) -> DetectionResult { return ready_pair(); };
    start_clicked(w.as_weak(), d);
    // The preflight is over at this point, but its write still stands at the gate; the checks
    // below look at exactly that gap.
    pump_until([&] { return !w.wizard_controller().audio_setup_running(); });
    EXPECT_TRUE(w.get_audio_preparing());
    EXPECT_EQ(refreshes, 0) << "the hand-over waits for the write";
    // Routes are published after the file holds them, so a reader does not act on routes that a
    // failed write would take back.
    EXPECT_FALSE(cables::current_routes().has_value());

    held.release();
    pump_until([&] { return refreshes == 1; });
    ASSERT_TRUE(cables::current_routes().has_value());
    // hf-in comes from the detected pair, so the published routes are the ones the preflight
    // found.
    EXPECT_EQ(cables::current_routes()->listen_capture_id, "hf-in");
    EXPECT_TRUE(d->attempt->waits_for_devices);
    ASSERT_TRUE(cables::publish_routes({}).has_value());
}

// Each preparation takes the next number, and stops at the top rather than wrap onto numbers
// still in flight; its own result is taken either way.
TEST_F(CableWindow, EachPreparationTakesTheNextNumberUpToTheTop) {
    const auto& w = win();
    auto d = deps();
    d->preflight = [](const WindowsAudioRoutes&) -> DetectionResult { return ready_pair(); };
    const struct {
        std::int32_t before;
        // From 4 the click takes 5, and from one below the top it takes the top. At the top it
        // stays there, since one more would overflow a signed 32-bit number.
        std::int32_t taken;
    } cases[] = {{4, 5}, {INT32_MAX - 1, INT32_MAX}, {INT32_MAX, INT32_MAX}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        // The previous case ended with its start still held for the detection, so the window is
        // put back to how it was before a click.
        w.set_start_pending(false);
        w.set_audio_preparing(false);
        d->attempt->preparation = c.before;
        const int seen = refreshes;
        start_clicked(w.as_weak(), d);
        EXPECT_EQ(d->attempt->preparation, c.taken);
        // In the second and third case this was left true by the one before, so the click itself
        // has to reset it.
        EXPECT_FALSE(d->attempt->waits_for_devices);
        pump_until([&] { return refreshes == seen + 1; });
        EXPECT_TRUE(d->attempt->waits_for_devices);
    }
}

// A preparation cancelled while its routes were being written, with a new one clicked meanwhile:
// only the new one hands over to the detection, and the late write leaves its start pending.
TEST_F(CableWindow, ACancelledPreparationsLateWriteDoesNotHandOver) {
    const auto& w = win();
    HeldWriter held;
    auto d = deps();
    d->save = posted_save(held.writer);
    d->preflight = [](const WindowsAudioRoutes&) -> DetectionResult { return ready_pair(); };
    start_clicked(w.as_weak(), d);
    // The first preflight has finished and its write is waiting, so the cancel below falls into
    // the time when only the write is outstanding.
    pump_until([&] { return !w.wizard_controller().audio_setup_running(); });
    const std::int32_t first = d->attempt->preparation;
    w.session_controller().cancel_audio_preparation();
    EXPECT_FALSE(w.get_audio_preparing());
    // Unlike a cancel during the preflight, no worker is left to wait for, so the start is
    // released at once.
    EXPECT_FALSE(w.get_start_pending()) << "the cancel lets a new click through";
    start_clicked(w.as_weak(), d);
    EXPECT_EQ(d->attempt->preparation, first + 1);
    pump_until([&] { return !w.wizard_controller().audio_setup_running(); });
    EXPECT_EQ(refreshes, 0);

    held.release();
    // Both writes must have landed before the refreshes are judged; otherwise the cancelled one's
    // could still arrive after the check.
    pump_until([&] { return held.count() == 2; });
    pump_until([&] { return refreshes == 1; });
    // One more round of events, to give a second hand-over the chance to show itself.
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 1) << "the cancelled one's write hands nothing over";
    EXPECT_TRUE(d->attempt->waits_for_devices);
    EXPECT_TRUE(w.get_start_pending()) << "the new preparation still holds the start";
    ASSERT_TRUE(cables::publish_routes({}).has_value());
}

TEST_F(CableWindow, APreflightWhoseWriteFailsNamesTheSaveNotTheCable) {
    const auto& w = win();
    HeldWriter held;
    held.error = "No space left on device (os error 28)";
    held.release();
    ASSERT_TRUE(cables::publish_routes({}).has_value());
    auto d = deps();
    d->save = posted_save(held.writer);
    d->preflight = [](const WindowsAudioRoutes&) -> DetectionResult { return ready_pair(); };
    // The second round clicks again with the same dependencies, so a failed save must leave the
    // way free for another attempt.
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english);
        w.set_english_ui(english);
        start_clicked(w.as_weak(), d);
        pump_until([&] { return !w.get_audio_preparing(); });
        EXPECT_FALSE(w.get_start_pending());
        const QString shown = text(w, "session_error_text");
        EXPECT_TRUE(shown.contains(QStringLiteral("No space left on device (os error 28)"))) << shown.toStdString();
        // The general preflight failure text names the Hi-Fi Cable and sends the user to the audio
        // settings, which would be the wrong place for a full disk.
        EXPECT_FALSE(shown.contains(QStringLiteral("Hi-Fi Cable"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(english ? QStringLiteral("the data folder") : QStringLiteral("数据文件夹")))
            << shown.toStdString();
        // The audio status line would bring the sound-settings link beside it: the sound is fine.
        EXPECT_EQ(text(w, "audio_status_text"), QString());
        EXPECT_EQ(refreshes, 0);
        EXPECT_FALSE(cables::current_routes().has_value());
    }
}

TEST_F(CableWindow, RegisteredHandlersAnswerTheWindowsCallbacks) {
    const auto& w = win();
    auto d = deps();
    d->detect = [] { return Result<CableDetection, Error>(detection(Kind::NotInstalled, Kind::Ready)); };
    audio_setup::lock_settings(settings)->listen_source = ListenChoice::system();
    // Registering also runs a detection and shows it before returning, which is why the flags are
    // read straight afterwards with no pumping.
    register_device_window_handlers(w, d);
    EXPECT_TRUE(flag(w, "virtual_driver_missing"));
    EXPECT_TRUE(w.get_hifi_cable_ready());
    // The signals are emitted directly to test the connections themselves; with system sound as
    // the source the start is counted before the emit returns.
    emit w.session_controller().start_requested();
    EXPECT_EQ(starts, 1);
    emit w.wizard_controller().hifi_recommendation_dismissed();
    EXPECT_TRUE(saved_copy().hifi_recommendation_dismissed);
}

}  // namespace
}  // namespace vokari::wiring::device_window
