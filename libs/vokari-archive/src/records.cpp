#include "vokari/archive/records.hpp"

namespace vokari::archive {

namespace {

using Counter = std::optional<double> TokenUsage::*;
constexpr Counter kCounters[] = {
    &TokenUsage::total_tokens,       &TokenUsage::input_tokens,        &TokenUsage::output_tokens,
    &TokenUsage::input_audio_tokens, &TokenUsage::input_text_tokens,   &TokenUsage::input_image_tokens,
    &TokenUsage::output_audio_tokens, &TokenUsage::output_text_tokens,
};

}  // namespace

void TokenUsage::accumulate(const TokenUsage& other) {
    for (Counter c : kCounters) {
        if (other.*c) this->*c = (this->*c).value_or(0.0) + *(other.*c);
    }
}

std::optional<double> TokenUsage::total() const {
    if (total_tokens) return total_tokens;
    if (input_tokens && output_tokens) return *input_tokens + *output_tokens;
    std::optional<double> sum;
    for (Counter c : {&TokenUsage::input_audio_tokens, &TokenUsage::input_text_tokens,
                      &TokenUsage::input_image_tokens, &TokenUsage::output_audio_tokens,
                      &TokenUsage::output_text_tokens}) {
        if (this->*c) sum = sum.value_or(0.0) + *(this->*c);
    }
    return sum;
}

bool is_safe_session_id(std::string_view id) {
    if (id.empty()) return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '.';
        if (!ok) return false;
    }
    return true;
}

}  // namespace vokari::archive
