#include "vokari/engine/session_builder.hpp"

#include <utility>

namespace vokari::engine {
namespace {

std::shared_ptr<audio::SpeakMonitor> speak_monitor(const SessionOptions& options, const audio::GenerationCell& speak) {
    if (!options.speak_monitor) return nullptr;
    return audio::SpeakMonitor::create(speak, false, 0);
}

}  // namespace

SessionAssembly::SessionAssembly(SessionOptions options)
    : counters{audio::make_generation_cell(0), audio::make_generation_cell(0)},
      queues(options.queues),
      monitor(speak_monitor(options, counters[0])),
      commands(counters, queues, monitor) {
    auto [mic_tx, mic_rx] = make_channel<audio::CaptureBlock>(options.microphone_capacity);
    microphone = mic_tx;
    auto mic_session = options.microphone_session ? std::move(options.microphone_session)
                                                  : audio::make_generation_cell(options.microphone_generation);
    mic_forwarder = std::make_shared<audio::MicForwarder>(std::move(mic_tx), std::move(mic_session),
                                                          options.microphone_generation);

    EngineInputs& in = inputs_.emplace();
    in.account = std::make_shared<LocalAccount>();
    in.monitor = monitor;
    in.queues = queues;
    in.counters = counters;
    in.shutdown = shutdown->subscribe();
    in.microphone = std::move(mic_rx);
    in.capture_sender = capture_sender;
    in.language_direction = std::make_shared<Shared<api::LanguageDirection>>();
    in.personal_mode = std::make_shared<Shared<bool>>(true);
    in.keys = std::make_shared<Shared<providers::ProviderKeys>>();
    in.settings = std::make_shared<FixedSettings>();
}

EngineInputs SessionAssembly::take_inputs() {
    EngineInputs out = std::move(*inputs_);
    inputs_.reset();
    // Subscribed as the loop starts: commands sent before it are read, not taken as a change.
    out.epoch = commands.epoch();
    out.commands = commands.take_commands();
    return out;
}

BusForwarderState SessionAssembly::bus_forwarder() const {
    return BusForwarderState{.stop = std::make_shared<std::atomic<bool>>(false),
                             .openings = std::make_shared<std::atomic<std::uint64_t>>(1),
                             .opening = 1,
                             .context = {.session = audio::make_generation_cell(1),
                                         .expected_generation = 1,
                                         .sender = capture_sender}};
}

}  // namespace vokari::engine
