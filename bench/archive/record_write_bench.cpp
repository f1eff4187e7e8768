// One write of a running session's record after a caption changed, over records of 100, 1,000
// and 5,000 captions (an hour of a busy meeting comes to a few thousand): the record serialised
// whole, as each write did before, beside the writes that serialise only the captions changed
// since the last one. `serialise` is the bytes alone; `write` adds their file's replacement
// through its temporary file, as the caption writer does every 2 s.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "vokari/archive/records.hpp"
#include "vokari/core/app_paths.hpp"

namespace {

using vokari::archive::Caption;
using vokari::archive::CaptionsJson;
using vokari::archive::Session;
namespace fs = std::filesystem;

// The test command's one-shot run (VOKARI_BENCH_SMOKE) writes a short record: it checks that the
// bench builds and runs, not how fast.
std::size_t captions_of(const benchmark::State& state) {
    return std::getenv("VOKARI_BENCH_SMOKE") ? 10 : static_cast<std::size_t>(state.range(0));
}

Session running_session(std::size_t captions) {
    Session s;
    s.mode = vokari::archive::RecordMode{vokari::api::SessionMode::Meeting, {}};
    s.id = "20250301T080000.000Z-0123456789abcdef0123456789abcdef";
    s.started_at = *vokari::archive::parse_rfc3339("2025-03-01T08:00:00Z");
    s.provider = "qwen";
    s.direction = "both";
    for (std::size_t c = 0; c < captions; ++c) {
        const bool mine = c % 2 == 0;
        const std::string zh = "我们下周把预算和发布计划再评审一次，客户那边也要确认日程" + std::to_string(c);
        const std::string en = "Let us review the budget and the release plan again next week " + std::to_string(c);
        s.captions.push_back(Caption{mine, mine ? zh : en, mine ? en : zh, c * 4000});
    }
    return s;
}

// The caption in progress changes, as each new word of its translation comes.
void next_word(Session& s, std::size_t n) {
    Caption& last = s.captions.back();
    last.translation.resize(last.translation.size() - (n % 2));
    last.translation += n % 2 ? "." : "!";
}

template <bool kept, bool to_disk>
void record_write(benchmark::State& state) {
    Session s = running_session(captions_of(state));
    CaptionsJson cache;
    const fs::path folder = fs::temp_directory_path() / ("vokari-record-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path target = folder / (s.id + ".json");
    const fs::path temp = folder / (s.id + ".json.tmp");
    std::size_t n = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        next_word(s, n++);
        cache.changed_from(s.captions.size() - 1);
        std::string json = kept ? s.to_json(cache) : s.to_json();
        bytes = json.size();
        if (to_disk) {
            auto saved = vokari::app_paths::replace_file_via(target, temp, vokari::app_paths::ExistingTemp::Reuse, json);
            if (!saved) state.SkipWithError("the record could not be written");
        }
        benchmark::DoNotOptimize(json);
    }
    state.counters["record_kB"] = static_cast<double>(bytes) / 1000.0;
    std::error_code ec;
    fs::remove_all(folder, ec);
}

void whole_serialise(benchmark::State& s) { record_write<false, false>(s); }
void kept_serialise(benchmark::State& s) { record_write<true, false>(s); }
void whole_write(benchmark::State& s) { record_write<false, true>(s); }
void kept_write(benchmark::State& s) { record_write<true, true>(s); }

BENCHMARK(whole_serialise)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(kept_serialise)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(whole_write)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(kept_write)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
