#pragma once
// The window's own reactions to changes of its states: closing what a change leaves without a
// purpose, seeding a picker's highlight as it opens, handing the keyboard back, and telling the
// application through the window's controllers.
// They run as deferred reactions do: on the next turn, once per distinct value. The pickers'
// the session's, the voice pages' and the meeting app setup's own reactions are their
// controllers'.
#include "vokari/ui/deferred_reactions.hpp"
#include "vokari/ui/window_state_groups.hpp"

#include <QObject>

#include <memory>

namespace vokari::ui {

class MainWindow;

// What the reactions reach beyond the state groups: the window's key scopes, its functions and
// the controllers that tell the application.
class WindowReactionPort {
public:
    virtual ~WindowReactionPort() = default;

    enum class KeyScope { Window, ServicePicker };
    virtual void focus(KeyScope scope) = 0;

    virtual void cancel_audio_preparation() = 0;
    virtual void reload_support_qr() = 0;
    virtual void load_sign_in_options() = 0;
};

class WindowReactions : public QObject {
public:
    // The states' values now are the ones the reactions start from: nothing runs for them.
    WindowReactions(const WindowActionStates& states, std::unique_ptr<WindowReactionPort> port,
                    const PeerControllers& peers, QObject* parent = nullptr);
    // The window's reactions, reaching it through a weak handle.
    explicit WindowReactions(const MainWindow& window);
    ~WindowReactions() override;

    // The reactions, waiting or not.
    DeferredReactions& queue() { return queue_; }
    void settle() { queue_.settle(); }
    int waiting() const { return queue_.waiting(); }

private:
    void install();

    WindowActionStates states_;
    std::unique_ptr<WindowReactionPort> port_;
    PeerControllers peers_;
    DeferredReactions queue_;
};

}  // namespace vokari::ui
