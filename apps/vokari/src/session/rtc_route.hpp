#pragma once
// Which managed starts may run over RTC, as the start click's prefetch and the engine's node
// choice both ask it.

#include "vokari/api/languages.hpp"

namespace vokari::account {

// Only Doubao and Qwen, and only with an RTC installation that can carry a meeting.
inline bool rtc_capable_start(api::ProviderKind provider, bool rtc_installed) {
    return rtc_installed && (provider == api::ProviderKind::Doubao || provider == api::ProviderKind::Qwen);
}

}  // namespace vokari::account
