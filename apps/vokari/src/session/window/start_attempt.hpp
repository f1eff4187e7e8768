#pragma once
// What a start that waits for its audio was based on, taken at the click: the deferred start goes
// ahead only if none of it changed meanwhile. Shared by the start click, the audio preparation and
// the device catalogue's deferred start; UI thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "vokari/api/languages.hpp"
#include "vokari/engine/services.hpp"

namespace vokari::wiring {

// The service the start runs on, as the service choice holds it: the one record each start step
// reads, so a step never goes by what the window shows of it.
using ProviderSource = std::shared_ptr<const engine::Shared<api::ProviderKind>>;

struct StartAttempt {
    api::ProviderKind provider = api::ProviderKind::Doubao;
    bool managed = true;
    std::string route;  // the audio preferences, as described at the click
    // The number of the audio preparation: each click that prepares takes the next (it stops at
    // its top rather than wrap onto numbers still in flight), so a result for an older one is
    // dropped.
    std::int32_t preparation = 0;
    // The preparation's routes are in place and the start waits for the device scan they asked for.
    bool waits_for_devices = false;
};

}  // namespace vokari::wiring
