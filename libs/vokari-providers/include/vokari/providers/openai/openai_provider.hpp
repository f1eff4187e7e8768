/*
 * Holds one session's key, address override and managed route, and overrides only start(); sending
 * and closing come from ProviderBase, reconnect() from TranslationProvider.
 */
#pragma once
// The OpenAI realtime translation adapter.
#include <optional>
#include <string>

#include "vokari/providers/provider_base.hpp"

namespace vokari::providers {

class OpenAiProvider final : public detail::ProviderBase {
public:
    OpenAiProvider(std::optional<std::string> api_key, std::optional<std::string> endpoint_override,
                   ProviderTimings timings = {});

    // Replaces the whole route, and an empty optional clears it. No lock guards the member, so
    // call this from the task that drives the provider.
    void set_managed_route(std::optional<ManagedRoute> route) { managed_route_ = std::move(route); }

    boost::asio::awaitable<ProviderResult<SessionAudioFormat>> start(ProviderStartRequest request,
                                                                     EventSender events) override;

private:
    // Absent differs from empty; a missing key is reported by start(), not at construction.
    std::optional<std::string> api_key_;
    std::optional<std::string> endpoint_override_;
    std::optional<ManagedRoute> managed_route_;
};

}  // namespace vokari::providers
