/*
 * Builds small values for the window from arguments alone: a queue line for one direction, a clock
 * reading in milliseconds and a guide address, with no shared state and no order of calls.
 */
#include "session/session_texts.hpp"

#include <fmt/format.h>

namespace vokari::app {

std::string queue_status_text(bool listen, bool route_available, std::optional<std::uint64_t> buffered_ms,
                              bool english) {
    std::string_view label = english ? (listen ? "Listen queued" : "Speak queued") : (listen ? "我听待播" : "我说待播");
    std::string detail;
    // The route is asked first, so a known amount still reads as disconnected without one. An
    // absent amount means switching, while 0 ms is an amount and shows as 0.00.
    if (!route_available) {
        detail = english ? "disconnected" : "未连接";
    } else if (!buffered_ms) {
        detail = english ? "switching" : "切换中";
    } else {
        detail = fmt::format("{:.2f}{}", static_cast<double>(*buffered_ms) / 1000.0, english ? " s" : " 秒");
    }
    return fmt::format("{}{}{}", label, english ? ": " : "：", detail);
}

std::int64_t unix_time_ms(std::chrono::system_clock::time_point now) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    return ms < 0 ? 0 : ms;
}

std::optional<std::string> api_keys_guide_url(std::string_view base, api::ProviderKind service, bool english) {
    if (!base.starts_with("https://") && !base.starts_with("http://")) return std::nullopt;
    // Only an origin or a plain path: a query or fragment of its own would swallow ours.
    if (base.find_first_of("?# \t\r\n") != std::string_view::npos) return std::nullopt;
    while (base.ends_with('/')) base.remove_suffix(1);
    std::string url = fmt::format("{}/guides/api-keys?lang={}", base, english ? "en" : "zh");
    // The fragment goes last, since a query written after # would belong to the fragment.
    if (service == api::ProviderKind::Doubao) url += "#doubao";
    if (service == api::ProviderKind::Qwen) url += "#qwen";
    return url;
}

}  // namespace vokari::app
