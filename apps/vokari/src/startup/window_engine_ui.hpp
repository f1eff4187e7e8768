#pragma once
// The engine's updates for the window: each is posted to the UI thread, where it first checks
// that its generation is still current, then that the window still exists, and only then works.
#include <functional>
#include <memory>

#include "vokari/engine/services.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::wiring {

// Posts `work` to run on the UI thread when every stamp is still current and the window lives.
// A post made before the event loop runs is kept; after it ended, it is dropped.
void post_session_update(ui::MainWindowWeak window, std::vector<engine::GenerationStamp> stamps,
                         std::function<void(const ui::MainWindow&)> work);

class WindowEngineUi final : public engine::EngineUi {
public:
    explicit WindowEngineUi(ui::MainWindowWeak window) : window_(std::move(window)) {}

    // The session's stop step, for a failure that ends the meeting: set once by start-up on the UI
    // thread and run there (empty: nothing to stop).
    void set_meeting_stop(std::function<void()> stop) { *meeting_stop_ = std::move(stop); }
    // The step that ends one direction (true the microphone's) while the other goes on, for a
    // failure of that direction alone; set and run as the stop step.
    void set_direction_stop(std::function<void(bool speak)> stop) { *direction_stop_ = std::move(stop); }

    void refresh(engine::RefreshUpdate update) override;
    void usage_saved(archive::SharedHistory history) override;
    void session_listed(archive::SharedHistory history) override;
    void direction_live(engine::Direction direction, engine::GenerationStamp stamp) override;
    void captions(engine::CaptionsUpdate update) override;
    void microphone_level(engine::MicLevelUpdate update) override;
    void partial_failure(engine::FailureUpdate update) override;
    void total_failure(engine::FailureUpdate update, archive::SharedHistory history) override;
    void access_check_failure(engine::Direction direction, engine::GenerationStamp stamp, std::string text) override;

private:
    ui::MainWindowWeak window_;
    // Shared with the posted work, which runs on the UI thread.
    std::shared_ptr<std::function<void()>> meeting_stop_ = std::make_shared<std::function<void()>>();
    std::shared_ptr<std::function<void(bool)>> direction_stop_ = std::make_shared<std::function<void(bool)>>();
};

}  // namespace vokari::wiring
