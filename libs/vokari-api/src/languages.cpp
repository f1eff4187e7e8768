/*
 * Holds the catalogue of speech languages and answers which of them each provider can translate.
 * Names and lookups come from one constant table, while support questions go through a list of
 * source codes and a list of target codes per provider. The pair checks build on those lists, and
 * the two-way check runs the pair check once in each direction. The data is constant and static,
 * so returned spans and pointers stay valid and there is no state to set up.
 */
#include "vokari/api/languages.hpp"

#include <algorithm>
#include <array>

namespace vokari::api {
namespace {

// Row order carries meaning: the Gemini list is cut from the front, so a row inserted before "zu"
// would push "zu" out of it. Add languages that Gemini lacks after that row. The columns are the
// code, the language's own name, the Chinese name and the English name. The array size must follow
// the number of rows: too many rows fail to compile.
constexpr std::array<SpeechLanguage, 89> kCatalogue{{
    {"en", "English", "英语", "English"},
    {"zh-Hans", "简体中文", "中文（简体）", "Chinese (Simplified)"},
    {"zh-Hant", "繁體中文", "中文（繁体）", "Chinese (Traditional)"},
    {"af", "Afrikaans", "南非荷兰语", "Afrikaans"},
    {"ak", "Akan", "阿肯语", "Akan"},
    {"sq", "shqip", "阿尔巴尼亚语", "Albanian"},
    {"am", "አማርኛ", "阿姆哈拉语", "Amharic"},
    {"ar", "العربية", "阿拉伯语", "Arabic"},
    {"hy", "հայերեն", "亚美尼亚语", "Armenian"},
    {"az", "azərbaycan", "阿塞拜疆语", "Azerbaijani"},
    {"eu", "euskara", "巴斯克语", "Basque"},
    {"be", "беларуская", "白俄罗斯语", "Belarusian"},
    {"bn", "বাংলা", "孟加拉语", "Bangla"},
    {"bg", "български", "保加利亚语", "Bulgarian"},
    {"my", "မြန်မာ", "缅甸语", "Burmese"},
    {"ca", "català", "加泰罗尼亚语", "Catalan"},
    {"hr", "hrvatski", "克罗地亚语", "Croatian"},
    {"cs", "čeština", "捷克语", "Czech"},
    {"da", "dansk", "丹麦语", "Danish"},
    {"nl", "Nederlands", "荷兰语", "Dutch"},
    {"et", "eesti", "爱沙尼亚语", "Estonian"},
    {"fil", "Filipino", "菲律宾语", "Filipino"},
    {"fi", "suomi", "芬兰语", "Finnish"},
    {"fr", "français", "法语", "French"},
    {"gl", "galego", "加利西亚语", "Galician"},
    {"ka", "ქართული", "格鲁吉亚语", "Georgian"},
    {"de", "Deutsch", "德语", "German"},
    {"el", "Ελληνικά", "希腊语", "Greek"},
    {"gu", "ગુજરાતી", "古吉拉特语", "Gujarati"},
    {"ha", "Hausa", "豪萨语", "Hausa"},
    {"he", "עברית", "希伯来语", "Hebrew"},
    {"hi", "हिन्दी", "印地语", "Hindi"},
    {"hu", "magyar", "匈牙利语", "Hungarian"},
    {"is", "íslenska", "冰岛语", "Icelandic"},
    {"id", "Indonesia", "印度尼西亚语", "Indonesian"},
    {"it", "italiano", "意大利语", "Italian"},
    {"ja", "日本語", "日语", "Japanese"},
    {"jv", "Jawa", "爪哇语", "Javanese"},
    {"kn", "ಕನ್ನಡ", "卡纳达语", "Kannada"},
    {"kk", "қазақ тілі", "哈萨克语", "Kazakh"},
    {"km", "ខ្មែរ", "高棉语", "Khmer"},
    {"rw", "Ikinyarwanda", "卢旺达语", "Kinyarwanda"},
    {"ko", "한국어", "韩语", "Korean"},
    {"lo", "ລາວ", "老挝语", "Lao"},
    {"lv", "latviešu", "拉脱维亚语", "Latvian"},
    {"lt", "lietuvių", "立陶宛语", "Lithuanian"},
    {"mk", "македонски", "马其顿语", "Macedonian"},
    {"ms", "Melayu", "马来语", "Malay"},
    {"ml", "മലയാളം", "马拉雅拉姆语", "Malayalam"},
    {"mr", "मराठी", "马拉地语", "Marathi"},
    {"mn", "монгол", "蒙古语", "Mongolian"},
    {"ne", "नेपाली", "尼泊尔语", "Nepali"},
    {"no", "norsk", "挪威语", "Norwegian"},
    {"nb", "norsk bokmål", "书面挪威语", "Norwegian Bokmål"},
    {"fa", "فارسی", "波斯语", "Persian"},
    {"pl", "polski", "波兰语", "Polish"},
    {"pt-BR", "português (Brasil)", "巴西葡萄牙语", "Brazilian Portuguese"},
    {"pt-PT", "português europeu", "欧洲葡萄牙语", "European Portuguese"},
    {"pa", "ਪੰਜਾਬੀ", "旁遮普语", "Punjabi"},
    {"ro", "română", "罗马尼亚语", "Romanian"},
    {"ru", "русский", "俄语", "Russian"},
    {"sr", "српски", "塞尔维亚语", "Serbian"},
    {"sd", "سنڌي", "信德语", "Sindhi"},
    {"si", "සිංහල", "僧伽罗语", "Sinhala"},
    {"sk", "slovenčina", "斯洛伐克语", "Slovak"},
    {"sl", "slovenščina", "斯洛文尼亚语", "Slovenian"},
    {"es", "español", "西班牙语", "Spanish"},
    {"su", "Basa Sunda", "巽他语", "Sundanese"},
    {"sw", "Kiswahili", "斯瓦希里语", "Swahili"},
    {"sv", "svenska", "瑞典语", "Swedish"},
    {"ta", "தமிழ்", "泰米尔语", "Tamil"},
    {"te", "తెలుగు", "泰卢固语", "Telugu"},
    {"th", "ไทย", "泰语", "Thai"},
    {"tr", "Türkçe", "土耳其语", "Turkish"},
    {"uk", "українська", "乌克兰语", "Ukrainian"},
    {"ur", "اردو", "乌尔都语", "Urdu"},
    {"uz", "o‘zbek", "乌兹别克语", "Uzbek"},
    {"vi", "Tiếng Việt", "越南语", "Vietnamese"},
    {"zu", "isiZulu", "祖鲁语", "Zulu"},
    {"zh", "中文", "中文", "Chinese"},
    {"pt", "português", "葡萄牙语", "Portuguese"},
    {"yue", "粵語", "粤语", "Cantonese"},
    {"ast", "asturianu", "阿斯图里亚斯语", "Asturian"},
    {"bs", "bosanski", "波斯尼亚语", "Bosnian"},
    {"ceb", "Cebuano", "宿务语", "Cebuano"},
    {"ky", "кыргызча", "吉尔吉斯语", "Kyrgyz"},
    {"tg", "тоҷикӣ", "塔吉克语", "Tajik"},
    {"yue-CN", "粵語", "粤语", "Cantonese"},
    {"sh-CN", "上海话", "上海话", "Shanghainese"},
}};

// Gemini translates the first 79 catalogue rows, en through zu.
constexpr std::size_t kGeminiCount = 79;

// Copies the codes at compile time, which keeps the Gemini list in step with the catalogue and
// gives it the same element type as the other provider lists. Plain "zh" and "pt" are rows 80 and
// 81 and so fall outside it.
constexpr std::array<std::string_view, kGeminiCount> make_gemini_codes() {
    std::array<std::string_view, kGeminiCount> codes{};
    for (std::size_t i = 0; i < kGeminiCount; ++i) codes[i] = kCatalogue[i].code;
    return codes;
}
constexpr auto kGemini = make_gemini_codes();

constexpr std::array<std::string_view, 2> kDoubao{"zh", "en"};
constexpr std::array<std::string_view, 13> kOpenAI{"en", "zh", "es", "pt", "fr", "ja", "ru",
                                                   "de", "ko", "hi", "id", "vi", "it"};
// The first 29 Qwen source codes are also its target codes.
constexpr std::array<std::string_view, 60> kQwenSources{
    "zh", "en", "ar",  "de", "fr", "es", "pt", "id", "it",  "ko", "ru", "th", "vi",  "ja", "tr",
    "hi", "ms", "nl",  "ur", "nb", "sv", "da", "he", "fi",  "pl", "is", "cs", "fil", "fa", "yue",
    "el", "af", "ast", "be", "bg", "bn", "bs", "ca", "ceb", "et", "gl", "gu", "hr",  "hu", "jv",
    "kk", "kn", "ky",  "lv", "mk", "ml", "mr", "pa", "ro",  "sk", "sl", "sw", "tg",  "az", "uk"};
// Counts from the front of kQwenSources, so "fa" is the last target and "yue", the 30th entry, is
// a source only. Inserting or moving a code among the first 29 changes the targets too.
constexpr std::size_t kQwenTargetCount = 29;

// Matches whole codes, case included, so "zh-hans" is not found where "zh-Hans" is listed.
bool contains(std::span<const std::string_view> list, std::string_view code) {
    return std::find(list.begin(), list.end(), code) != list.end();
}

// Gemini names plain Chinese and Portuguese by their long forms.
std::string_view gemini_long_form(std::string_view code) {
    if (code == "zh") return "zh-Hans";
    if (code == "pt") return "pt-BR";
    // Other codes pass through unchanged, known or not; the list check that follows decides on
    // them.
    return code;
}

}  // namespace

std::span<const SpeechLanguage> speech_languages() { return kCatalogue; }

// Scans for an exact match and returns a pointer into the static table, or null for an unknown
// code, which callers must test for. Regional forms are separate rows: "yue" and "yue-CN" are
// found independently, though they share their names.
const SpeechLanguage* find_speech_language(std::string_view code) {
    for (const SpeechLanguage& entry : kCatalogue) {
        if (entry.code == code) return &entry;
    }
    return nullptr;
}

std::string language_or_code(std::string_view code, bool english) {
    const SpeechLanguage* entry = find_speech_language(code);
    // An unknown code is shown as itself, so the result is empty only if the code was.
    if (entry == nullptr) return std::string(code);
    return std::string(english ? entry->english_name : entry->chinese_name);
}

std::span<const std::string_view> service_source_languages(ProviderKind kind) {
    switch (kind) {
        case ProviderKind::Doubao: return kDoubao;
        case ProviderKind::Gemini: return kGemini;
        case ProviderKind::OpenAI: return kOpenAI;
        case ProviderKind::Qwen: return kQwenSources;
    }
    // A kind outside the cases gets an empty list, which makes the support checks below answer
    // false for it.
    return {};
}

std::span<const std::string_view> service_target_languages(ProviderKind kind) {
    // Qwen is the one provider whose targets are narrower than its sources; the others use a
    // single list for both.
    if (kind == ProviderKind::Qwen) return std::span<const std::string_view>(kQwenSources).first(kQwenTargetCount);
    return service_source_languages(kind);
}

bool supports_language_pair(ProviderKind kind, std::string_view source, std::string_view target) {
    if (kind == ProviderKind::Gemini) {
        // The long forms must be in place before the equality test. For Gemini, "zh" to "zh-Hans"
        // becomes the same code twice and is refused, while "zh" to "zh-Hant" stays a valid pair.
        // Other providers get no such mapping, so Qwen refuses "zh-Hans" because its list holds
        // only "zh".
        source = gemini_long_form(source);
        target = gemini_long_form(target);
    }
    if (source == target) return false;
    return contains(service_source_languages(kind), source) && contains(service_target_languages(kind), target);
}

// The unnamed bool has no influence: both values give the answer of the three-argument form.
bool supports_language_pair(ProviderKind kind, bool, std::string_view source, std::string_view target) {
    return supports_language_pair(kind, source, target);
}

// Both orders must pass, since one can hold without the other: Qwen takes "yue" to "en", but "yue"
// is not among its targets, so this returns false for the two.
bool supports_both_directions(ProviderKind kind, std::string_view a, std::string_view b) {
    return supports_language_pair(kind, a, b) && supports_language_pair(kind, b, a);
}

// As with the pair check, the bool is ignored.
bool supports_both_directions(ProviderKind kind, bool, std::string_view a, std::string_view b) {
    return supports_both_directions(kind, a, b);
}

bool language_uses_word_spacing(std::string_view code) {
    // Lists short and long Chinese codes side by side because no mapping between them happens
    // here. Codes absent from the list count as spaced, which covers "ko" as well as unknown or
    // empty codes.
    static constexpr std::array<std::string_view, 11> kUnspaced{"zh",  "ja",    "th",     "lo",      "km",     "my",
                                                                "yue", "sh-CN", "yue-CN", "zh-Hans", "zh-Hant"};
    return !contains(kUnspaced, code);
}

}  // namespace vokari::api
