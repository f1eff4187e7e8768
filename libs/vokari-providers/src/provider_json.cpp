#include "provider_json.hpp"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "vokari/providers/base64.hpp"

namespace vokari::providers::detail {
namespace {

// Nesting is bounded before parsing so that hostile input cannot build huge trees of arrays.
bool depth_within(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool in_string = false, escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

#if defined(__x86_64__) && !defined(__AVX2__)
// Where the processor has AVX2: the bytes from `at` that cannot end or spoil a plain string,
// passed 32 at a time (a speech delta's Base64 is a few thousand of them).
__attribute__((target("avx2"))) const char* skip_plain_run_wide(const char* at, const char* end) {
    const __m256i quote = _mm256_set1_epi8('"'), backslash = _mm256_set1_epi8('\\');
    const __m256i space_below = _mm256_set1_epi8(0x20);
    while (end - at >= 32) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        // Control characters and, compared as negative, every byte outside ASCII are below 0x20.
        const __m256i stop = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(c, quote), _mm256_cmpeq_epi8(c, backslash)),
                                             _mm256_cmpgt_epi8(space_below, c));
        if (_mm256_movemask_epi8(stop) != 0) break;
        at += 32;
    }
    return at;
}

const char* skip_plain_run(const char* at, const char* end) {
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide ? skip_plain_run_wide(at, end) : at;
}
#else
const char* skip_plain_run(const char* at, const char*) { return at; }
#endif

// A strict reader of the plain subset of JSON: ASCII only, strings without escapes, integers of
// at most 18 digits. It answers false for anything else, which then goes to the full parser.
// It notes the last value of the root object's members it is asked for, as the full parser
// keeps the last of repeated members.
class PlainScan {
public:
    struct Member {
        std::string_view name;
        bool present = false;
        bool is_string = false;
        std::string_view text;
    };

    PlainScan(std::string_view text, std::span<Member> wanted)
        : at_(text.data()), end_(text.data() + text.size()), wanted_(wanted) {}

    bool root_object() {
        skip_space();
        if (at_ == end_ || *at_ != '{') return false;
        if (!object(1)) return false;
        skip_space();
        return at_ == end_;
    }

private:
    static constexpr int kDepthLimit = 128;

    void skip_space() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\n' || *at_ == '\r')) ++at_;
    }

    // Whether any of the eight bytes of `w` ends or spoils a plain string: a quote, a backslash,
    // a control character or a byte outside ASCII.
    static bool stops_plain_run(std::uint64_t w) {
        constexpr std::uint64_t kOnes = 0x0101010101010101u;
        constexpr std::uint64_t kHigh = 0x8080808080808080u;
        auto has_zero = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHigh) != 0; };
        return (w & kHigh) != 0 || has_zero(w ^ (kOnes * '"')) || has_zero(w ^ (kOnes * '\\')) ||
               (((w - kOnes * 0x20) & ~w & kHigh) != 0);
    }

    bool string(std::string_view& out) {
        ++at_;  // the opening quote
        const char* begin = at_;
        // A speech delta's Base64 is a few thousand plain bytes: they are passed in runs, then
        // eight at a time.
        at_ = skip_plain_run(at_, end_);
        while (end_ - at_ >= 8) {
            std::uint64_t w;
            std::memcpy(&w, at_, sizeof w);
            if (stops_plain_run(w)) break;
            at_ += 8;
        }
        while (at_ != end_) {
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                out = std::string_view(begin, static_cast<std::size_t>(at_ - begin));
                ++at_;
                return true;
            }
            if (c == '\\' || c < 0x20 || c >= 0x80) return false;
            ++at_;
        }
        return false;
    }

    bool digits(int& count) {
        while (at_ != end_ && *at_ >= '0' && *at_ <= '9') {
            ++at_;
            ++count;
        }
        return count <= 18;
    }

    bool number() {
        if (*at_ == '-') ++at_;
        if (at_ == end_) return false;
        int count = 0;
        if (*at_ == '0') {
            ++at_;
            count = 1;
            if (at_ != end_ && *at_ >= '0' && *at_ <= '9') return false;
        } else if (*at_ >= '1' && *at_ <= '9') {
            if (!digits(count)) return false;
        } else {
            return false;
        }
        // Fractions and exponents can overflow, which the full parser refuses: left to it.
        return at_ == end_ || (*at_ != '.' && *at_ != 'e' && *at_ != 'E');
    }

    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    // A value at `depth` (1 inside the root object); `member` is the wanted member it is, if any.
    bool value(int depth, Member* member) {
        skip_space();
        if (at_ == end_) return false;
        bool is_string = false;
        std::string_view text;
        switch (*at_) {
            case '{':
                if (!object(depth + 1)) return false;
                break;
            case '[':
                if (!array(depth + 1)) return false;
                break;
            case '"':
                if (!string(text)) return false;
                is_string = true;
                break;
            case 't':
                if (!literal("true")) return false;
                break;
            case 'f':
                if (!literal("false")) return false;
                break;
            case 'n':
                if (!literal("null")) return false;
                break;
            default:
                if (!number()) return false;
        }
        if (member) {
            member->present = true;
            member->is_string = is_string;
            member->text = text;
        }
        return true;
    }

    bool object(int depth) {
        if (depth > kDepthLimit) return false;
        ++at_;  // '{'
        skip_space();
        if (at_ != end_ && *at_ == '}') {
            ++at_;
            return true;
        }
        for (;;) {
            skip_space();
            if (at_ == end_ || *at_ != '"') return false;
            std::string_view name;
            if (!string(name)) return false;
            skip_space();
            if (at_ == end_ || *at_ != ':') return false;
            ++at_;
            Member* member = nullptr;
            if (depth == 1) {
                for (auto& m : wanted_) {
                    if (m.name == name) member = &m;
                }
            }
            if (!value(depth, member)) return false;
            skip_space();
            if (at_ == end_) return false;
            if (*at_ == '}') {
                ++at_;
                return true;
            }
            if (*at_ != ',') return false;
            ++at_;
        }
    }

    bool array(int depth) {
        if (depth > kDepthLimit) return false;
        ++at_;  // '['
        skip_space();
        if (at_ != end_ && *at_ == ']') {
            ++at_;
            return true;
        }
        for (;;) {
            if (!value(depth, nullptr)) return false;
            skip_space();
            if (at_ == end_) return false;
            if (*at_ == ']') {
                ++at_;
                return true;
            }
            if (*at_ != ',') return false;
            ++at_;
        }
    }

    const char* at_;
    const char* end_;
    std::span<Member> wanted_;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> plain_audio_delta(std::string_view text, std::string_view audio_type) {
    std::array<PlainScan::Member, 2> members{{{"type"}, {"delta"}}};
    PlainScan scan(text, members);
    if (!scan.root_object()) return std::nullopt;
    const auto& type = members[0];
    const auto& delta = members[1];
    if (!type.is_string || type.text != audio_type) return std::nullopt;
    if (!delta.is_string) return std::vector<std::uint8_t>{};
    auto pcm = base64::decode(delta.text);
    return pcm ? std::move(*pcm) : std::vector<std::uint8_t>{};
}

std::optional<Json> parse_json(std::string_view text) {
    if (!depth_within(text, 128)) return std::nullopt;
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

const Json* find_path(const Json& root, std::initializer_list<std::string_view> path) {
    const Json* at = &root;
    for (std::string_view step : path) {
        if (at->is_object()) {
            auto it = at->find(step);
            if (it == at->end()) return nullptr;
            at = &*it;
        } else if (at->is_array()) {
            std::size_t index = 0;
            if (step.empty()) return nullptr;
            for (char c : step) {
                if (c < '0' || c > '9') return nullptr;
                index = index * 10 + static_cast<std::size_t>(c - '0');
                if (index > at->size()) return nullptr;
            }
            if (index >= at->size()) return nullptr;
            at = &(*at)[index];
        } else {
            return nullptr;
        }
    }
    return at;
}

const std::string* find_string(const Json& root, std::initializer_list<std::string_view> path) {
    const Json* v = find_path(root, path);
    return v && v->is_string() ? v->get_ptr<const std::string*>() : nullptr;
}

std::string dump_compact(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string with_base64(std::string_view head, std::span<const std::uint8_t> bytes, std::string_view tail) {
    std::string out;
    out.reserve(head.size() + (bytes.size() + 2) / 3 * 4 + tail.size());
    out.append(head);
    base64::append_encoded(out, bytes);
    out.append(tail);
    return out;
}

}  // namespace vokari::providers::detail
