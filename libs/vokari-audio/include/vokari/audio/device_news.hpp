#pragma once
// What tells a device follower that what it would find may have changed, so that it sleeps until
// then rather than looking on a clock. Started with the follower's wake, a source tells it until
// its handle is released; a null handle means no such news here (Windows has none from the sound
// server), and the follower looks again each interval instead.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vokari::audio {

using DeviceNews = std::function<std::shared_ptr<void>(std::function<void()> told)>;

// The sound server's devices and its default ones; it also tells once when the watch is in
// effect, so that a change between the follower's first look and then is not missed.
DeviceNews sound_server_news();

// The program's own news (a setting that changes which device is meant): each listener is told
// until its handle is released. In the header: the cable routes, which tell it, are also built
// without the audio engine.
class NewsBoard {
public:
    std::shared_ptr<void> listen(std::function<void()> told) {
        auto listener = std::make_shared<Listener>(Listener{std::move(told)});
        std::lock_guard lock(mutex_);
        std::erase_if(listeners_, [](const std::weak_ptr<Listener>& l) { return l.expired(); });
        listeners_.push_back(listener);
        return listener;
    }
    void tell() const {
        std::vector<std::shared_ptr<Listener>> live;
        {
            std::lock_guard lock(mutex_);
            for (const auto& l : listeners_) {
                if (auto held = l.lock()) live.push_back(std::move(held));
            }
        }
        for (const auto& l : live) l->told();
    }

private:
    struct Listener {
        std::function<void()> told;
    };
    mutable std::mutex mutex_;
    std::vector<std::weak_ptr<Listener>> listeners_;
};

// The server's news together with the board's; without the server's there is none (the follower
// keeps its interval, which also catches what the board tells).
DeviceNews with_board(DeviceNews server, NewsBoard& board);

}  // namespace vokari::audio
