#include "vokari/audio/device_news.hpp"

#include <utility>

#include "vokari/platform/sound_server_watch.hpp"

namespace vokari::audio {

DeviceNews sound_server_news() {
    return [](std::function<void()> told) -> std::shared_ptr<void> {
        return platform::SoundServerWatch::start(std::move(told), platform::SoundServerWatch::First::Told);
    };
}

DeviceNews with_board(DeviceNews server, NewsBoard& board) {
    return [server = std::move(server), &board](std::function<void()> told) -> std::shared_ptr<void> {
        auto watch = server ? server(told) : nullptr;
        if (!watch) return nullptr;
        auto listening = board.listen(std::move(told));
        return std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>(std::move(watch),
                                                                                       std::move(listening));
    };
}

}  // namespace vokari::audio
