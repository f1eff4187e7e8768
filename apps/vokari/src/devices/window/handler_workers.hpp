#pragma once
// The handlers' context gets the program's real workers: the listen-source and catalogue threads,
// the listen-output follower and its queue; and the one reading of the followers' readiness.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "devices/window/audio_catalog.hpp"
#include "shell/handler_context.hpp"
#include "devices/window/listen_source_control.hpp"
#include "devices/listen_output.hpp"
#include "devices/microphone_follower.hpp"
#include "vokari/audio/playback.hpp"
#include "vokari/audio/virtual_mic.hpp"

namespace vokari::wiring {

struct HandlerWorkers {
    std::shared_ptr<ListenSourceControl> source;           // may be empty
    std::shared_ptr<AudioCatalog> catalog;                 // may be empty
    std::shared_ptr<devices::ListenOutputControl> output;  // may be empty
    std::shared_ptr<audio::PlaybackQueue> listen_queue;    // may be empty
    std::function<audio::VirtualMicStatus()> virtual_mic;  // may be empty
    // Without a follower: whether a microphone counts as open.
    bool microphone_open = false;
    std::shared_ptr<devices::MicrophoneFollower> microphone;  // may be empty
    // Whether a session runs: a chosen microphone then counts only once the follower has it.
    std::function<bool()> session_active;
};

void attach_handler_workers(actions::HandlerContext& ctx, const HandlerWorkers& workers);

// The handlers' audio workers over the program's followers; an absent worker reports itself.
std::shared_ptr<actions::AudioWorkers> program_audio_workers(const HandlerWorkers& workers);

// One reading of the followers' readiness into the audio record, judged against its chosen rows.
// `listen_output` is the chosen listen-output preference.
void poll_handler_followers(actions::AudioSelection& audio, const HandlerWorkers& workers,
                            const std::string& listen_output);

}  // namespace vokari::wiring

namespace vokari::wiring::device_startup {

// The handlers' end of the microphone follower: a device key ("uid:..." or "device:...") or
// none to release; its failure's text.
std::function<actions::CommandStatus(std::optional<std::string>)> microphone_command(
    std::shared_ptr<devices::MicrophoneFollower> follower);

}  // namespace vokari::wiring::device_startup
