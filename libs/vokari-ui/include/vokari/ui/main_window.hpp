#pragma once
// The typed facade through which the application drives the main window.
//
// `MainWindow` is a shared handle to the one top-level window; it lives on the UI thread that made
// it. The program changes states only by telling the window's controllers what happened (their
// typed accessors below), asks them what it needs, and hears the screens' requests through their
// signals; get_<property> and set_<property>, from the interface table, which read and write a
// state straight, are the tests' alone.
// Every other holder keeps a `MainWindowWeak`, which yields the window only on the UI thread and
// only while it lives. Work from other threads reaches the window through post_to_ui().
#include "vokari/core/result.hpp"
#include "vokari/ui/caption_changes.hpp"
#include "vokari/ui/platform_info.hpp"
#include "vokari/ui/window_types.hpp"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <typeinfo>

class QObject;
class QQuickWindow;

namespace vokari::ui {

class Theme;
class MainWindowWeak;
class AccountController;
class ServiceKeysController;
class SessionController;
class WizardController;
class HistoryController;
class DevicesController;
class NavigationController;
class VoicesController;
class SettingsController;
class VenueController;
enum class HandlerGroup : std::uint8_t;

namespace detail {
class WindowCore;
}

class MainWindow {
public:
    // Makes the window: the UI back end on first use, the display typeface, the element tree with
    // every property at its start, the change reactions, and the layers whose conditions hold.
    // Call once, on the thread that will run the UI. The window is not shown yet.
    // `first_states`, when given, sets states before any layer is built, so that a start-up that
    // already knows them does not build the layers of the start values only to drop them.
    static Result<MainWindow> create(const std::function<void(const MainWindow&)>& first_states = {});

    // Where no GPU draws, the window is drawn by Qt Quick's own software renderer: a GL emulated
    // on the processor (llvmpipe) compiles its shaders with LLVM at start and holds tens of
    // megabytes for it, to draw rectangles, text and images. A renderer the user names
    // (QT_QUICK_BACKEND, QSG_RHI_BACKEND) still wins. Call before `create`.
    static void draw_without_gpu();

    MainWindowWeak as_weak() const;

    // Shows the window, runs the UI event loop until it ends, hides the window. After it returns,
    // posted closures are dropped.
    Status run() const;

    // Shrinks the window's preferred size (and with it its minimum) to the available area of its
    // screen, frame included, and centres it there: on a small or scaled screen the control bar
    // with Start must not open below the screen's edge. `run` does this before it shows the window.
    void fit_to_screen() const;

    // The window's one Theme (the application writes only its dark_mode).
    Theme& global_theme() const;

    // The root object, for the screens' tests and the screenshots.
    QQuickWindow* window() const;
    // The window's one session controller: what the program tells it and asks it of the session.
    SessionController& session_controller() const;
    // The window's one controller of the service and key screens.
    ServiceKeysController& service_keys() const;
    // The window's one controller of the account and sign-in screens.
    AccountController& account_controller() const;
    // The window's one controller of the wizard and the setup dialogs.
    WizardController& wizard_controller() const;
    // The window's one history controller: the history page's actions reach the program through
    // its signals.
    HistoryController& history_controller() const;
    // The window's one controller of the language, device and voice pickers: their choices reach
    // the program through its signals.
    DevicesController& devices_controller() const;
    // The window's one navigation controller: the setup tips' end reaches the program through
    // its signal.
    NavigationController& navigation() const;
    // The window's one controller of the custom-voice pages: their buttons reach the program
    // through its signals.
    VoicesController& voices_controller() const;
    // The window's one controller of the settings pages' own requests and the screens' copy to
    // the clipboard.
    SettingsController& settings_controller() const;
    // The window's one controller of the venue screens: their actions reach the program through
    // its signals.
    VenueController& venue_controller() const;
    // The object that holds a state of the interface table by its name: its group's state object,
    // or the root object for the states still on the root (for the screens' tests).
    QObject* state_holder(std::string_view name) const;

    // A new receiver for the program's handlers of `group`, which goes with the window: a later one
    // of the same group deletes it, and with it its connections, as the group's handlers are replaced.
    QObject* fresh_receiver(HandlerGroup group) const;
    // The window's one helper of type `kind`, made by `make` on first use and owned by the window.
    QObject* attached(const std::type_info& kind, const std::function<QObject*()>& make) const;

    // Runs now the window's change reactions that wait for the next turn of the event loop, and
    // those that their writes make wait, as the loop's turns would (for tests that turn no loop).
    void settle_reactions() const;

    // What the platform's facilities are (start-up tells it once); texts that name the system
    // read these, never the Windows layout switch.
    void set_platform_facts(const PlatformFacts& facts) const;
    PlatformFacts platform_facts() const;

#ifdef VOKARI_TEST_SEAMS
    // The tests' way to set any state of the interface table by its name, those the screens only
    // read included (through its typed setter); false for a name no group holds.
    bool write_for_test(std::string_view name, const QVariant& value) const;
#endif

    // The running meeting's captions: applies one caption's changes to the last 200 rows that the
    // live list shows, with their times and the session's title (the first row's hours and
    // minutes); caption_rows then only says whether there are any. `clear_live_captions` empties
    // them for a new start.
    void apply_caption_changes(const CaptionChanges& changes) const;
    void clear_live_captions() const;
    // The rows the live list shows of the running meeting, and their times (one per row, as the
    // list's rows carry them).
    std::vector<CaptionRow> live_captions() const;
    QStringList live_caption_times() const;

#include "vokari/ui/main_window_members.inc"

    friend bool operator==(const MainWindow& a, const MainWindow& b) { return a.core_ == b.core_; }

private:
    friend class MainWindowWeak;
    explicit MainWindow(std::shared_ptr<detail::WindowCore> core) : core_(std::move(core)) {}

    std::shared_ptr<detail::WindowCore> core_;
};

class MainWindowWeak {
public:
    MainWindowWeak() = default;

    // The window, on the thread that made this handle and while the window lives; else nothing.
    std::optional<MainWindow> upgrade() const;

private:
    friend class MainWindow;
    MainWindowWeak(std::thread::id owner, std::weak_ptr<detail::WindowCore> core)
        : owner_(owner), core_(std::move(core)) {}

    std::thread::id owner_;
    std::weak_ptr<detail::WindowCore> core_;
};

// Queues a closure to run on the UI thread, from any thread. Closures posted before the event
// loop starts run when it starts; once the loop has ended they are dropped and false is returned.
bool post_to_ui(std::function<void()> closure);

}  // namespace vokari::ui
