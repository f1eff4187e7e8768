#pragma once
// One venue run on its own thread ("vokari-venue-session"): the venue's devices are checked and
// opened, one capture is fanned out through the venue input gate to one translation session
// per output, and each output's translated speech plays on that output's speaker.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devices/venue_devices.hpp"
#include "venue/venue_rtc.hpp"
#include "vokari/engine/convert.hpp"
#include "vokari/providers/provider.hpp"

namespace vokari::venue {

struct VenueOutputPlan {
    std::string speaker_id;  // a bare endpoint id
    std::string target_language;
};

using ProviderFactory = std::function<providers::ProviderResult<std::unique_ptr<providers::TranslationProvider>>(
    engine::ProviderKind, const providers::ProviderKeys&, const providers::ProviderSessionConfig&)>;

struct VenuePlan {
    std::string input;  // "uid:<id>" or a device name
    std::vector<VenueOutputPlan> outputs;
    std::string source_language;
    engine::ProviderKind kind = engine::ProviderKind::Doubao;
    providers::ProviderKeys keys;
    providers::ProviderSessionConfig config;
    std::uint32_t buffering_ms = 1000;
    ProviderFactory factory;  // empty: runtime::build_provider
    // On the product's service: the node choice, made on the run's thread. Over RTC every output
    // is a venue meeting; through the node's relay every output's session takes its relay record.
    std::function<Result<VenueServiceRoute, Error>()> choose_route;
};

// What a run reports, from its own thread.
struct VenueRunEvents {
    std::function<void(std::size_t output)> output_live;
    std::function<void(std::size_t output, const std::string& text, bool translation, bool final)> caption;
    std::function<void(std::size_t output, const providers::ProviderError& error)> output_failed;
    // The output's service ended its session by itself, with no error and no stop asked; `words`
    // are the ones its line shows. Unset: told as output_failed.
    std::function<void(std::size_t output, const providers::ProviderError& words)> output_ended;
    std::function<void(float level)> level;
    // The run could not start (devices, services); `superseded` when a stop overtook it.
    std::function<void(const Error& failure, bool superseded)> start_failed;
    // The run is over and its devices are closed.
    std::function<void()> ended;
};

class VenueSession {
public:
    // Starts the run's thread; the guard's stop flag and generation are the runner's.
    // VenueThreadStart when the thread does not start.
    static Result<std::unique_ptr<VenueSession>, Error> start(VenuePlan plan, VenueRunEvents events,
                                                                    devices::VenueRunGuard guard);
    ~VenueSession();
    VenueSession(const VenueSession&) = delete;
    VenueSession& operator=(const VenueSession&) = delete;

    // Asks the run to end; its outputs are abandoned where they stand.
    void stop();
    // Stops and waits for the thread.
    void join();

    struct Shared;

private:
    VenueSession() = default;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace vokari::venue
