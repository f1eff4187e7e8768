#pragma once
// The window's own reactions to changes of its states: closing what a change leaves without a
// purpose, seeding a picker's highlight as it opens, handing the keyboard back, and telling the
// application through the window's controllers.
//
// Each reaction follows one state's change signal and runs after the write, on the next turn of
// the event loop, reading the states as the turn left them; it runs only when the value differs
// from the one it last ran for, so a value that flips and flips back within one turn runs nothing.
// A reaction's own writes are followed the same way.
#include "vokari/ui/window_state_groups.hpp"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace vokari::ui {

class MainWindow;

// What the reactions reach beyond the state groups: the window's key scopes, its functions and
// the controllers that tell the application.
class WindowReactionPort {
public:
    virtual ~WindowReactionPort() = default;

    enum class KeyScope { Window, DevicePicker, ServicePicker, ListOverlay };
    virtual void focus(KeyScope scope) = 0;
    virtual void sync_language_picker_selection() = 0;

    virtual void cancel_audio_preparation() = 0;
    virtual void reload_support_qr() = 0;
    virtual void load_sign_in_options() = 0;
    virtual void finish_archive_session() = 0;
    virtual void set_monitor_volume(int volume) = 0;
    virtual void session_mode_changed(int mode) = 0;
    virtual void refresh_account_profile() = 0;
    virtual void create_voice() = 0;
    virtual void request_voice_query() = 0;
    virtual void start_reference_reading() = 0;
    virtual void clear_reference_audio() = 0;
};

class WindowReactions : public QObject {
public:
    // The states' values now are the ones the reactions start from: nothing runs for them.
    WindowReactions(const WindowActionStates& states, std::unique_ptr<WindowReactionPort> port,
                    const PeerControllers& peers, QObject* parent = nullptr);
    // The window's reactions, reaching it through a weak handle.
    explicit WindowReactions(const MainWindow& window);
    ~WindowReactions() override;

    // Runs now, in the order they were made, the reactions that wait for the next turn, and then
    // those that their writes make wait, until none waits. Nothing when called from a reaction.
    void settle();

    // How many reactions wait for the next turn.
    int waiting() const;

private:
    struct Reaction {
        std::function<void()> run_if_changed;
        bool waiting = false;
    };

    template <class Holder, class T>
    void react(Holder* holder, void (Holder::*changed)(), T (Holder::*read)() const, std::function<void(T now)> reaction);
    void install();
    void mark(std::size_t index);
    void run(std::size_t index);

    WindowActionStates states_;
    std::unique_ptr<WindowReactionPort> port_;
    PeerControllers peers_;
    std::vector<Reaction> reactions_;
    bool settling_ = false;
};

}  // namespace vokari::ui
