/*
 * Builds the display rows for the usage of bills made with the user's own key, in Chinese or
 * English. For each session the bills are grouped by direction and model, and each group is summed
 * into one row of ready-made texts. The summing function leaves the row's id empty; the grouping
 * function fills it in and caps the number of rows.
 */
#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "civil.hpp"
#include "numbers.hpp"
#include "text.hpp"
#include "vokari/archive/rows.hpp"

namespace vokari::archive {

namespace {

std::string_view pick(bool english, std::string_view zh, std::string_view en) { return english ? en : zh; }

// An absent count is worded as not reported, so it can't be mistaken for a real zero.
std::string count_text(const std::optional<double>& v, bool english) {
    return v ? numbers::plain(*v) : std::string(pick(english, "未返回", "Not reported"));
}

}  // namespace

// The group must not be empty, and its bills must share direction and model, because both are read
// from the first bill alone.
UsageRow usage_text(std::span<const ArchivedBill* const> group, const Session& session, bool english) {
    const ArchivedBill& first = *group.front();
    const std::string_view route = first.direction == "speak" ? pick(english, "我说", "Speak") : pick(english, "我听", "Listen");

    std::uint64_t connected = 0;
    TokenUsage counts;
    std::optional<double> total;
    bool unconfirmed = false;
    bool missing_tokens = false;
    for (const ArchivedBill* b : group) {
        // The sum sticks at the largest 64-bit value instead of wrapping round to a small
        // duration.
        connected = connected > std::numeric_limits<std::uint64_t>::max() - b->connected_ms
                        ? std::numeric_limits<std::uint64_t>::max()
                        : connected + b->connected_ms;
        if (b->tokens) {
            counts.accumulate(*b->tokens);
            // The total stays empty until some bill reports one, which keeps "nothing reported"
            // apart from a reported 0.
            if (const auto t = b->tokens->total()) total = total.value_or(0.0) + *t;
        } else {
            missing_tokens = true;
        }
        // One unfinished or failed bill is enough to mark the whole group as unconfirmed.
        if (!b->finalized || b->error) unconfirmed = true;
    }
    // Milliseconds to minutes with two decimals: 90,000 ms reads as 1.50.
    const std::string minutes = fmt::format("{:.2f} {}", static_cast<double>(connected) / 60000.0,
                                            pick(english, "分钟", "minutes"));

    std::string_view status;
    // The order sets which status wins: an unconfirmed bill outranks missing totals, and a group
    // where only some bills lack tokens counts as partial, not as unreported.
    if (unconfirmed) {
        status = pick(english, "部分用量，未取得完整确认", "Partial usage; final confirmation unavailable");
    } else if (!total) {
        status = pick(english, "服务商未返回 Token 用量", "Provider did not return token usage");
    } else if (missing_tokens) {
        status = pick(english, "部分用量，未取得完整确认", "Partial usage; final confirmation unavailable");
    } else {
        status = pick(english, "服务商已确认", "Provider confirmed");
    }

    UsageRow row;
    row.detail_text = fmt::format("{} · {} · {}", first.model, minutes, status);
    if (group.size() >= 2) row.detail_text += fmt::format(" · {} {}", group.size(), pick(english, "段连接", "connections"));
    // The token lines appear only when a total is known; single counts within them may still read
    // as not reported.
    if (total) {
        const std::string_view text_word = pick(english, "文本", "text");
        row.detail_text += fmt::format("\n{}: {} · {}: {}", pick(english, "输入", "Input"),
                                       count_text(counts.input_tokens, english), pick(english, "输出", "Output"),
                                       count_text(counts.output_tokens, english));
        row.detail_text += fmt::format("\n{}: {} / {}: {} · {}: {} / {}: {}", pick(english, "输入音频", "Input audio"),
                                       count_text(counts.input_audio_tokens, english), text_word,
                                       count_text(counts.input_text_tokens, english),
                                       pick(english, "输出音频", "Output audio"),
                                       count_text(counts.output_audio_tokens, english), text_word,
                                       count_text(counts.output_text_tokens, english));
    }

    // The match ignores ASCII case and may sit anywhere in the model name. Only the summary uses
    // the short service name; other models keep their full name there, and the detail text always
    // shows the model itself.
    const std::string model_lower = text::ascii_lower(first.model);
    std::string service = first.model;
    if (model_lower.find("qwen") != std::string::npos) {
        service = pick(english, "千问", "Qwen");
    } else if (model_lower.find("doubao") != std::string::npos) {
        service = pick(english, "豆包", "Doubao");
    }
    row.summary_text = fmt::format("{} · {} · {}", service, minutes, status);

    const civil::DateTime start = civil::local_date_time(session.started_at.unix_seconds);
    row.time_text = fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} · {}", start.date.year, start.date.month,
                                start.date.day, start.hour, start.minute, start.second, route);
    row.total_text = count_text(total, english) + " Token";
    return row;
}

std::vector<UsageRow> usage_rows(std::span<const Session> sessions, bool english) {
    std::vector<UsageRow> rows;
    for (const Session& s : sessions) {
        // Groups of own-key bills by route and model, in the order of their first bills.
        std::vector<std::vector<const ArchivedBill*>> groups;
        for (const ArchivedBill& b : s.bills) {
            if (!b.personal_api) continue;
            // A group's first bill stands for its key, so comparing with the front is enough. The
            // search is linear, and new groups go at the end, which keeps the order of first
            // bills.
            auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& grp) {
                return grp.front()->direction == b.direction && grp.front()->model == b.model;
            });
            if (g == groups.end()) {
                // The groups hold pointers into the session's own bills, so nothing is copied and
                // they are valid only while the sessions are.
                groups.push_back({&b});
            } else {
                g->push_back(&b);
            }
        }
        for (const auto& g : groups) {
            // Checked before a row is built; at the limit the remaining groups and all later
            // sessions are left out, so earlier sessions take precedence.
            if (rows.size() >= kMaxUsageRows) return rows;
            UsageRow row = usage_text(g, s, english);
            // Session id, direction and model together tell a session's rows apart, since each
            // such pair forms just one group.
            row.id = s.id + '/' + g.front()->direction + '/' + g.front()->model;
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

}  // namespace vokari::archive
