/*
 * Builds, parses, writes and reverses the pair of translation routes used for speaking and
 * listening. Text enters through parse, which splits it and hands the codes to from_pair or
 * from_split; these look each code up in the language catalogue and refuse unknown ones. Chinese
 * and English as a simple pair get two kinds of their own, other pairs store one route, and a
 * split stores two. The accessors derive the listen route from the speak route unless the
 * direction is split.
 */
#include "vokari/api/language_direction.hpp"

#include "vokari/api/languages.hpp"

namespace vokari::api {
namespace {

constexpr std::string_view kArrow = "->";

// Cuts at the first arrow and returns views into the given text. Empty sides pass here: "->ja"
// yields an empty source, which is left to the catalogue lookup to refuse.
std::optional<LanguageRoute> split_route(std::string_view text) {
    std::size_t arrow = text.find(kArrow);
    if (arrow == std::string_view::npos) return std::nullopt;
    return LanguageRoute{text.substr(0, arrow), text.substr(arrow + kArrow.size())};
}

// The catalogue's own static text for `code`, so a direction never points into a caller's buffer.
std::optional<std::string_view> catalogue_code(std::string_view code) {
    const SpeechLanguage* entry = find_speech_language(code);
    if (entry == nullptr) return std::nullopt;
    return entry->code;
}

std::string route_text(LanguageRoute route) {
    std::string text;
    text.reserve(route.source.size() + kArrow.size() + route.target.size());
    text.append(route.source).append(kArrow).append(route.target);
    return text;
}

}  // namespace

LanguageDirection LanguageDirection::en_zh() { return LanguageDirection(Kind::EnZh, {}, {}); }

std::optional<LanguageDirection> LanguageDirection::from_pair(std::string_view source, std::string_view target) {
    auto s = catalogue_code(source);
    if (!s) return std::nullopt;
    auto t = catalogue_code(target);
    if (!t) return std::nullopt;
    // Compares exact codes, so "zh" and "zh-Hans" count as two languages here.
    if (*s == *t) return std::nullopt;
    // Folding these two pairs into their own kinds gives each one a single form: "zh->en" parses
    // to the same direction as "zh-en" and is written back as "zh-en".
    if (*s == "zh" && *t == "en") return zh_en();
    if (*s == "en" && *t == "zh") return en_zh();
    return LanguageDirection(Kind::Pair, {*s, *t}, {});
}

std::optional<LanguageDirection> LanguageDirection::from_split(std::string_view speak_source,
                                                               std::string_view speak_target,
                                                               std::string_view listen_source,
                                                               std::string_view listen_target) {
    auto ss = catalogue_code(speak_source);
    auto st = catalogue_code(speak_target);
    auto ls = catalogue_code(listen_source);
    auto lt = catalogue_code(listen_target);
    // Only unknown codes are refused. A route may have equal source and target, and
    // "zh->en|en->zh" stays a Split instead of becoming ZhEn.
    if (!ss || !st || !ls || !lt) return std::nullopt;
    return LanguageDirection(Kind::Split, {*ss, *st}, {*ls, *lt});
}

std::optional<LanguageDirection> LanguageDirection::parse(std::string_view text) {
    std::size_t bar = text.find('|');
    if (bar != std::string_view::npos) {
        // Everything after the first bar is the listen part, so a second bar lands inside a code.
        auto speak = split_route(text.substr(0, bar));
        auto listen = split_route(text.substr(bar + 1));
        if (!speak || !listen) return std::nullopt;
        return from_split(speak->source, speak->target, listen->source, listen->target);
    }
    // The short names hold a bare hyphen and no "->", so they have to be matched before
    // split_route, which would reject them.
    if (text == "zh-en") return zh_en();
    if (text == "en-zh") return en_zh();
    auto route = split_route(text);
    if (!route) return std::nullopt;
    return from_pair(route->source, route->target);
}

std::string LanguageDirection::to_text() const {
    switch (kind_) {
        case Kind::ZhEn: return "zh-en";
        case Kind::EnZh: return "en-zh";
        case Kind::Pair: return route_text(first_);
        case Kind::Split: return route_text(first_) + "|" + route_text(second_);
    }
    return "zh-en";
}

// The result's speak route is this direction's listen route and the other way round; swapping
// twice restores the start.
LanguageDirection LanguageDirection::swapped() const {
    switch (kind_) {
        case Kind::ZhEn: return en_zh();
        case Kind::EnZh: return zh_en();
        // A valid pair reversed is valid again: both codes are known and distinct, and never zh with en.
        case Kind::Pair: return LanguageDirection(Kind::Pair, {first_.target, first_.source}, {});
        // The two routes trade places but are not reversed: "en->ja|ko->fr" becomes
        // "ko->fr|en->ja".
        case Kind::Split: return LanguageDirection(Kind::Split, second_, first_);
    }
    return *this;
}

// The views refer to literals or catalogue text, so they stay valid after this object is gone.
LanguageRoute LanguageDirection::speak() const {
    switch (kind_) {
        case Kind::ZhEn: return {"zh", "en"};
        case Kind::EnZh: return {"en", "zh"};
        case Kind::Pair: return first_;
        case Kind::Split: return first_;
    }
    return {"zh", "en"};
}

LanguageRoute LanguageDirection::listen() const {
    switch (kind_) {
        case Kind::ZhEn: return {"en", "zh"};
        case Kind::EnZh: return {"zh", "en"};
        // A pair listens in the opposite direction: "en->ja" for speaking gives ja to en here.
        case Kind::Pair: return {first_.target, first_.source};
        case Kind::Split: return second_;
    }
    return {"en", "zh"};
}

}  // namespace vokari::api
