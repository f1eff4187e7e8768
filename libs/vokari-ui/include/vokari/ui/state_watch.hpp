#pragma once
// Tells a holder of the window when some of the window's states change, from the states' own
// change signals; it stops with the watch. UI thread only.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "vokari/ui/window_types.hpp"

namespace vokari::ui {

class MainWindow;

namespace detail {
class StateRelay;
}

class StateWatch {
public:
    enum class Delivery {
        // Inside the write that changed the state.
        AtOnce,
        // Once, on the next turn of the event loop, for all the changes of this turn: the window's
        // own reactions and derived states have settled by then.
        NextTurn,
    };

    // Follows each state through its state object's change signal.
    StateWatch(const MainWindow& window, std::initializer_list<WatchedState> states, Delivery delivery,
               std::function<void()> changed);
    // The same by the states' table names, for the tests' agents; a name that is not a state of the
    // window with a change signal is reported and ignored.
    StateWatch(const MainWindow& window, std::initializer_list<std::string_view> states, Delivery delivery,
               std::function<void()> changed);
    ~StateWatch();
    StateWatch(const StateWatch&) = delete;
    StateWatch& operator=(const StateWatch&) = delete;

    // Delivers as a change of a watched state would.
    void deliver();

    // Whether every named state was found.
    bool complete() const { return complete_; }

private:
    std::unique_ptr<detail::StateRelay> relay_;
    bool complete_ = true;
};

}  // namespace vokari::ui
