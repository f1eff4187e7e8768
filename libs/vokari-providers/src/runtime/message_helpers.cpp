/*
 * Picks small facts out of provider messages, cuts a byte stream into equal chunks and reads API
 * keys from the environment. The two JSON readers answer unusable input with an empty optional.
 * PcmChunker keeps leftover bytes in pending_ between calls and counts in taken_ the bytes already
 * handed out, which the following append drops.
 */
#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "vokari/core/utf8.hpp"
#include "vokari/platform/fs.hpp"
#include "vokari/providers/runtime.hpp"

namespace vokari::providers::runtime {

std::optional<std::string> json_message_type(std::string_view text) {
    // With exceptions off, malformed text gives a discarded value, which is not an object, so the
    // next test refuses it as well.
    auto value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!value.is_object()) return std::nullopt;
    auto it = value.find("type");
    if (it == value.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<std::string> read_request_id(const nlohmann::json* value, std::string_view api_key) {
    if (!value) return std::nullopt;
    std::string text;
    if (value->is_string())
        text = value->get<std::string>();
    else if (value->is_number())
        text = value->dump();
    else
        return std::nullopt;
    if (text.empty() || text.size() > 80) return std::nullopt;
    // An empty key is contained in every text, so it refuses every identifier.
    if (text.find(api_key) != std::string::npos) return std::nullopt;
    // Numbers are checked in their JSON text: 42 passes, while 1e+30 fails on the plus sign.
    bool ok = std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
    });
    if (!ok) return std::nullopt;
    return text;
}

std::string utf8_lossy(std::string_view bytes) { return utf8::replace_invalid(bytes); }

// Copies each chunk, so the result stays valid after later calls. Bytes short of a full chunk wait
// in pending_.
std::vector<std::vector<std::uint8_t>> PcmChunker::push(std::span<const std::uint8_t> bytes) {
    append(bytes);
    std::vector<std::vector<std::uint8_t>> chunks;
    while (auto chunk = next()) chunks.emplace_back(chunk->begin(), chunk->end());
    return chunks;
}

void PcmChunker::append(std::span<const std::uint8_t> bytes) {
    // The chunks handed out are gone: their bytes make room before the new ones go in.
    if (taken_ != 0) {
        // With a chunk size of 4 and 10 bytes pending, two next calls bring taken_ to 8; this
        // erases those 8 and keeps the last 2.
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(taken_));
        taken_ = 0;
    }
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
}

// The span points into pending_ without a copy, so use it before the next append, which may move
// or erase those bytes.
std::optional<std::span<const std::uint8_t>> PcmChunker::next() {
    if (pending_.size() - taken_ < chunk_size_) return std::nullopt;
    const std::span<const std::uint8_t> chunk(pending_.data() + taken_, chunk_size_);
    taken_ += chunk_size_;
    return chunk;
}

// A plain substring search, with no JSON parsing, so the text may stand anywhere in close_message.
Pacing pacing_for(std::string_view close_message) {
    if (close_message.find("session.close") != std::string_view::npos) return Pacing{9600, std::chrono::milliseconds(200)};
    return Pacing{3200, std::chrono::milliseconds(100)};
}

namespace {

// Set, valid Unicode and not empty; taken as it stands, spaces included.
std::optional<std::string> usable_env(const char* name) {
    auto value = platform::env_var(name);
    if (!value || value->empty() || !utf8::valid(*value)) return std::nullopt;
    return value;
}

// A first variable that is set but empty or invalid UTF-8 also falls through to the second.
std::optional<std::string> first_usable(const char* first, const char* second) {
    if (auto v = usable_env(first)) return v;
    if (second) return usable_env(second);
    return std::nullopt;
}

}  // namespace

EnvironmentKeys provider_keys_from_env(
    const std::function<std::optional<std::string>(std::string_view)>& normalize_workspace_id) {
    EnvironmentKeys keys;
    keys.doubao = first_usable("VOKARI_DOUBAO_API_KEY", "DOUBAO_TRANSLATE_API_KEY");
    keys.gemini = first_usable("VOKARI_GEMINI_API_KEY", "GEMINI_TRANSLATE_API_KEY");
    keys.openai = first_usable("VOKARI_OPENAI_API_KEY", nullptr);
    keys.qwen = first_usable("VOKARI_DASHSCOPE_API_KEY", "QIANWEN_TRANSLATE_API_KEY");
    if (auto ws = usable_env("VOKARI_QWEN_WORKSPACE_ID")) {
        std::optional<std::string> id;
        // An empty std::function would throw when called. If the normalizer is absent or refuses
        // the text, the raw value is kept.
        if (normalize_workspace_id) id = normalize_workspace_id(*ws);
        keys.qwen_workspace_id = id ? std::move(id) : std::move(ws);
    }
    return keys;
}

}  // namespace vokari::providers::runtime
