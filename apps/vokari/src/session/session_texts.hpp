#pragma once
// Small texts of the live session that handlers and UI timers build: the queued-audio line of a
// direction and the address of the API-key guide.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vokari/api/languages.hpp"

namespace vokari::app {

// "我说待播：1.23 秒", "Listen queued: disconnected", ...: built in the interface language
// directly, not through the run-time text table.
std::string queue_status_text(bool listen, bool route_available, std::optional<std::uint64_t> buffered_ms,
                              bool english);

// Milliseconds since the Unix epoch of a wall-clock reading; 0 before the epoch.
std::int64_t unix_time_ms(std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// "{base}/guides/api-keys?lang=en#doubao": the guide for a service, at its own part for Doubao and
// Qwen; nothing when the base address is not an http(s) address.
std::optional<std::string> api_keys_guide_url(std::string_view base, api::ProviderKind service, bool english);

}  // namespace vokari::app
