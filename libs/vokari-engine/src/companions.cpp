/*
 * Does the side work of a translation session: clock text, caption language facts, chat captions,
 * usage records and the microphone level line. The functions keep their running state in objects
 * the caller passes in, such as the pending usage map and the level state. A chat caption first
 * gets its language facts from the route of its direction. The level meter gathers samples over
 * many calls and answers once per window.
 */
#include "vokari/engine/companions.hpp"

#include <cmath>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <ctime>

#include <fmt/format.h>

#include "vokari/api/languages.hpp"
#include "vokari/core/log.hpp"

namespace vokari::engine {

std::string local_time_text() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the local struct, so concurrent callers do not share the static buffer
    // that localtime uses. The text needs 9 of the 16 bytes, terminator included.
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

CaptionLanguages caption_languages(Direction direction, const api::LanguageDirection& setting) {
    const api::LanguageRoute route = direction == kListen ? setting.listen() : setting.speak();
    CaptionLanguages out;
    out.source = std::string(route.source);
    out.target = std::string(route.target);
    // The comparison is exact, so a source written as "en-US" would not count as English.
    out.source_is_english = route.source == "en";
    out.source_uses_spacing = api::language_uses_word_spacing(route.source);
    out.target_uses_spacing = api::language_uses_word_spacing(route.target);
    return out;
}

void append_chat_caption(chat::ChatTranscript& transcript, Direction direction,
                         const api::LanguageDirection& setting, const CaptionEvent& caption,
                         const std::string& time_text, std::optional<archive::MonoTime> spoken_at) {
    const CaptionLanguages facts = caption_languages(direction, setting);
    chat::ChatCaption piece{caption.text, caption.is_output ? chat::CaptionPart::Translation : chat::CaptionPart::Original,
                            chat::CaptionKind::Delta};
    // Delta is the default kind, and a Partial or Final stage replaces it.
    if (caption.stage == providers::TranscriptStage::Partial) piece.kind = chat::CaptionKind::Partial;
    if (caption.stage == providers::TranscriptStage::Final) piece.kind = chat::CaptionKind::Final;
    transcript.push_caption(direction, facts.source_is_english, facts.source_uses_spacing,
                            facts.target_uses_spacing, std::move(piece), time_text, spoken_at,
                            chat::TurnLanguages{facts.source, facts.target});
}

// The pending entry is removed before the save, so it is used at most once. A second record with
// the same id stops at the lookup, and neither a missing history nor a failed save puts the entry
// back.
void archive_usage(const archive::SharedHistory& history, PendingUsageMap& pending, UsageRecord record) {
    auto entry = pending.find(record.id);
    if (entry == pending.end()) return;
    const PendingUsage settled = std::move(entry->second);
    pending.erase(entry);
    if (!history) return;
    auto guard = archive::lock_history(*history);
    std::optional<std::string_view> context;
    // The view points into settled, which must therefore outlive the put_bill call.
    if (settled.archive_context) context = *settled.archive_context;
    if (auto saved = guard->put_bill(context, std::move(record), settled.personal); !saved) {
        log::err("VOKARI_ARCHIVE usage save failed: " + saved.error().message);
    }
}

namespace {

// Needs whole to be a multiple of 4, as it reads four samples per step. Samples 0, 4, 8 and so on
// share the first sum.
void add_squares(const float* x, std::size_t whole, double sums[4]) {
    for (std::size_t i = 0; i < whole; i += 4) {
        for (std::size_t k = 0; k < 4; ++k) sums[k] += static_cast<double>(x[i + k]) * static_cast<double>(x[i + k]);
    }
}

#if defined(__x86_64__) && !defined(__AVX__)
// The four sums as the four lanes of one vector: the same products added in the same order.
__attribute__((target("avx"))) void add_squares_wide(const float* x, std::size_t whole, double sums[4]) {
    __m256d acc = _mm256_loadu_pd(sums);
    for (std::size_t i = 0; i < whole; i += 4) {
        const __m256d v = _mm256_cvtps_pd(_mm_loadu_ps(x + i));
        acc = _mm256_add_pd(acc, _mm256_mul_pd(v, v));
    }
    _mm256_storeu_pd(sums, acc);
}
#endif

}  // namespace

// The block is added before the window is checked, so the block that ends a window counts towards
// it. Until then the caller gets nullopt and state.level keeps its last value.
std::optional<std::string> mic_level_text(MicLevelState& state, std::span<const float> samples, Clock::time_point now) {
    // Four running sums instead of one: the additions do not wait on each other, and a 48 kHz
    // stereo microphone costs a quarter of the time. The order only moves the last bits.
    double sums[4] = {0.0, 0.0, 0.0, 0.0};
    const std::size_t whole = samples.size() / 4 * 4;
#if defined(__x86_64__) && !defined(__AVX__)
    // Asked once per process. The build does not assume AVX, and running the wide version on a
    // processor without it would be an illegal instruction.
    static const bool wide = __builtin_cpu_supports("avx");
    if (wide) {
        add_squares_wide(samples.data(), whole, sums);
    } else {
        add_squares(samples.data(), whole, sums);
    }
#else
    add_squares(samples.data(), whole, sums);
#endif
    // The one to three samples left over go into the first sum: of 10 samples, 8 are taken in
    // fours and 2 here.
    for (std::size_t i = whole; i < samples.size(); ++i) sums[0] += static_cast<double>(samples[i]) * static_cast<double>(samples[i]);
    state.sum_squares += (sums[0] + sums[1]) + (sums[2] + sums[3]);
    state.count += samples.size();
    if (now - state.window_start < kMicLevelWindow) return std::nullopt;
    // An empty window divides by 1 and gives a mean of 0 rather than dividing by zero.
    const double mean = state.sum_squares / static_cast<double>(state.count == 0 ? 1 : state.count);
    const double rms = std::sqrt(mean);
    float level = 0.0f;
    if (mean > 0.0 && std::isfinite(rms)) {
        // Maps -60..0 dBFS onto 0..1. An rms of 0.1 is -20 dBFS, giving 40 / 60, about 0.67. The
        // guard above keeps log10 away from zero and non-finite values.
        level = static_cast<float>(std::clamp((20.0 * std::log10(rms) + 60.0) / 60.0, 0.0, 1.0));
    }
    state.level = level;
    state.sum_squares = 0.0;
    state.count = 0;
    state.window_start = now;
    // Written as a negated comparison so that NaN also lands here. The limit is -80 dBFS, so
    // between -80 and -60 a number is shown while the level is still 0.
    if (!(rms >= 0.0001)) return std::string("等待麦克风输入");
    double db = std::round(20.0 * std::log10(rms));
    if (db == 0.0) db = 0.0;  // no "-0"
    return fmt::format("麦克风输入 {:.0f} dBFS", db);
}

}  // namespace vokari::engine
