#pragma once
// The translation-direction setting: "zh-en", "en-zh", "src->dst" or "a->b|c->d".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vokari::api {

// A source and a target code, both static catalogue texts.
struct LanguageRoute {
    std::string_view source;
    std::string_view target;
    bool operator==(const LanguageRoute&) const = default;
};

class LanguageDirection {
public:
    enum class Kind : std::uint8_t { ZhEn, EnZh, Pair, Split };

    // The settings' default, zh-en.
    LanguageDirection() = default;

    static LanguageDirection zh_en() { return LanguageDirection(); }
    static LanguageDirection en_zh();

    static std::optional<LanguageDirection> parse(std::string_view text);
    static std::optional<LanguageDirection> from_pair(std::string_view source, std::string_view target);
    static std::optional<LanguageDirection> from_split(std::string_view speak_source, std::string_view speak_target,
                                                       std::string_view listen_source, std::string_view listen_target);

    std::string to_text() const;
    LanguageDirection swapped() const;

    Kind kind() const { return kind_; }
    // What the speak route translates (microphone to meeting) and what the listen route does.
    LanguageRoute speak() const;
    LanguageRoute listen() const;

    bool operator==(const LanguageDirection&) const = default;

private:
    LanguageDirection(Kind kind, LanguageRoute first, LanguageRoute second)
        : kind_(kind), first_(first), second_(second) {}

    Kind kind_ = Kind::ZhEn;
    // Pair: first holds source and target. Split: first the speak route, second the listen route.
    LanguageRoute first_{};
    LanguageRoute second_{};
};

}  // namespace vokari::api
