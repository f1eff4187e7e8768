#pragma once
// Keeps the session records going through a data folder that cannot be written for a while: a
// history whose folder could not be made at start is read once it can be, and a record whose write
// failed (its begin, its captions, its end) is written again. The window's line says so while it
// lasts.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "vokari/archive/shared_history.hpp"
#include "vokari/ui/main_window.hpp"

class QTimer;

namespace vokari::wiring {

class ArchiveKeeper {
public:
    struct Deps {
        ui::MainWindowWeak window;
        archive::SharedHistory history;
        std::filesystem::path folder;
        // Why the folder could not be made at start; empty: it was, and its records are read.
        std::string unopened_reason;
        std::chrono::milliseconds period{3000};
    };
    explicit ArchiveKeeper(Deps deps);
    ~ArchiveKeeper();
    ArchiveKeeper(const ArchiveKeeper&) = delete;
    ArchiveKeeper& operator=(const ArchiveKeeper&) = delete;

    // One look at the history (the timer's; tests call it themselves).
    void look();
    // Whether a read of the folder the start could not make is still under way.
    bool reading_folder() const;

    struct State;

private:
    std::shared_ptr<State> state_;
    std::unique_ptr<QTimer> timer_;
};

}  // namespace vokari::wiring
