// One search of the history list over 100, 1,000 and 5,000 sessions of 184 captions each,
// English and Chinese captions mixed as in a meeting; the goal is under 50 ms of work a query
// with 1,000. The `stored` cases search the sessions as the program holds a loaded history:
// captions left in their files, the folded texts searched instead. The program runs a search on
// a worker, never on the window's thread; these figures say how long its rows take to come.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "vokari/archive/rows.hpp"
#include "vokari/archive/search_texts.hpp"

namespace {

using vokari::archive::Caption;
using vokari::archive::Session;

// The test command's one-shot run (VOKARI_BENCH_SMOKE) searches a short history: it checks that
// the bench builds and runs, not how fast.
std::size_t sessions_of(const benchmark::State& state) {
    return std::getenv("VOKARI_BENCH_SMOKE") ? 10 : static_cast<std::size_t>(state.range(0));
}

std::vector<Session> make_history(std::size_t count) {
    std::mt19937 rng(7);
    const char* english[] = {"Meeting", "budget", "Schedule", "design", "Review", "customer", "release", "plan"};
    const char* chinese[] = {"会议", "预算", "日程", "设计", "评审", "客户", "发布", "计划"};
    std::vector<Session> out(count);
    for (std::size_t n = 0; n < out.size(); ++n) {
        Session& s = out[n];
        s.mode = vokari::archive::RecordMode{vokari::api::SessionMode::Meeting, {}};
        s.id = "s" + std::to_string(n);
        s.started_at = *vokari::archive::parse_rfc3339("2025-03-01T08:00:00Z");
        for (int c = 0; c < 184; ++c) {
            std::string en, zh;
            for (int w = 0; w < 12; ++w) {
                en += english[rng() % 8];
                en += ' ';
                zh += chinese[rng() % 8];
            }
            const bool mine = c % 2 == 0;
            s.captions.push_back(Caption{mine, mine ? zh : en, mine ? en : zh, static_cast<std::uint64_t>(c) * 4000});
        }
    }
    return out;
}

const std::vector<Session>& long_history(std::size_t count) {
    static std::map<std::size_t, std::vector<Session>> made;
    auto [at, fresh] = made.try_emplace(count);
    if (fresh) at->second = make_history(count);
    return at->second;
}

struct StoredHistory {
    std::vector<Session> sessions;
    std::shared_ptr<vokari::archive::SearchTexts> texts = std::make_shared<vokari::archive::SearchTexts>();
};

const StoredHistory& stored_history(std::size_t count) {
    static std::map<std::size_t, StoredHistory> made;
    auto [at, fresh] = made.try_emplace(count);
    if (fresh) {
        StoredHistory& stored = at->second;
        stored.sessions = make_history(count);
        for (Session& s : stored.sessions) {
            s.stored_captions = stored.texts->add(s.captions);
            s.stored_captions->texts = stored.texts;
            s.captions.clear();
        }
    }
    return at->second;
}

void search_stored(benchmark::State& state, const char* query) {
    const auto& stored = stored_history(sessions_of(state));
    const auto now = *vokari::archive::parse_rfc3339("2025-03-02T08:00:00Z");
    for (auto _ : state) {
        auto rows = vokari::archive::session_list_rows(stored.sessions, query, false, now);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["file_mb"] = static_cast<double>(stored.texts->file_bytes()) / (1 << 20);
    state.counters["sessions"] = static_cast<double>(stored.sessions.size());
}

void search(benchmark::State& state, const char* query) {
    const auto& sessions = long_history(sessions_of(state));
    const auto now = *vokari::archive::parse_rfc3339("2025-03-02T08:00:00Z");
    for (auto _ : state) {
        auto rows = vokari::archive::session_list_rows(sessions, query, false, now);
        benchmark::DoNotOptimize(rows);
    }
}

}  // namespace

BENCHMARK_CAPTURE(search, no_match, "no such words")->ArgName("sessions")->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, chinese_no_match, "没有这些词")->ArgName("sessions")->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, every_session, "budget")->ArgName("sessions")->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search_stored, no_match, "no such words")->ArgName("sessions")->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search_stored, chinese_no_match, "没有这些词")->ArgName("sessions")->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search_stored, every_session, "budget")->ArgName("sessions")->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
