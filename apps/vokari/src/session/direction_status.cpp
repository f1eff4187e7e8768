/*
 * Turns the two directions' latest recovery records into the text of the session line and a flag
 * that marks it as a warning. Each record is judged by its generation and kind and gives at most
 * one line, and the lines are joined in the order of the array. The caller passes the time in, so
 * the result depends on the arguments alone.
 */
#include "session/direction_status.hpp"

#include <chrono>
#include <vector>

#include <fmt/format.h>

namespace vokari::wiring {

DirectionStatusText direction_status_text(const std::array<engine::DirectionStatusRecord, 2>& records,
                                          const std::array<std::uint64_t, 2>& generations, bool english,
                                          engine::Clock::time_point now) {
    const std::array<const char*, 2> labels = english ? std::array{"Speak", "Listen"} : std::array{"我说", "我听"};
    std::vector<std::string> lines;
    bool warning = false;
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& r = records[i];
        // A record left from an earlier generation of its direction must not speak for the current
        // one.
        if (!r.kind || r.generation != generations[i]) continue;
        const std::string label = labels[i];
        const std::string other = labels[1 - i];
        switch (*r.kind) {
            case engine::StatusKind::Recovered: {
                const auto age = std::chrono::duration_cast<std::chrono::seconds>(now - r.since).count();
                // The cast drops the fraction: at 4.9 s the age is 4 and the line still shows, at
                // 5.0 s it is gone. This break leaves the switch, not the loop.
                if (age > 4) break;
                lines.push_back(label + (english ? " recovered" : "已恢复"));
                break;
            }
            case engine::StatusKind::Retrying:
                lines.push_back(english ? fmt::format("{} connection interrupted, recovering ({}/{})", label,
                                                      r.attempt, r.total)
                                        : fmt::format("{}连接异常，正在恢复（{}/{}）", label, r.attempt, r.total));
                warning = true;
                break;
            case engine::StatusKind::Unavailable: {
                const auto& o = records[1 - i];
                // The other direction counts as running only if its record is current and live. A
                // live one with an empty kind counts too, since an empty optional differs from
                // Unavailable.
                const bool other_runs = o.generation == generations[1 - i] && o.live &&
                                        o.kind != engine::StatusKind::Unavailable;
                if (other_runs) {
                    lines.push_back(english ? fmt::format("{} recovery failed; {} continues", label, other)
                                            : fmt::format("{}恢复失败，{}继续运行", label, other));
                } else {
                    lines.push_back(english ? label + " unavailable; waiting for the other direction"
                                            : label + "准备失败，等待另一方向就绪");
                }
                warning = true;
                break;
            }
        }
    }
    std::string text;
    // The newline goes in front of each line but the first, so the text never ends with one.
    for (const auto& l : lines) text += (text.empty() ? "" : "\n") + l;
    return {text, warning && !text.empty()};
}

}  // namespace vokari::wiring
