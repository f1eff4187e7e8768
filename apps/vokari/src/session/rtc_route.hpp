#pragma once
// Which managed starts may run over RTC, as the start click's prefetch and the engine's node
// choice both ask it.

namespace vokari::account {

// Only Doubao (0) and Qwen (3), and only with an RTC installation that can carry a meeting.
inline bool rtc_capable_start(int provider, bool rtc_installed) {
    return rtc_installed && (provider == 0 || provider == 3);
}

}  // namespace vokari::account
