/*
 * Unpacks string-keyed maps into the structs that the window_logic functions take, and returns the
 * label those functions choose. The methods keep no state of their own.
 */
#include "vokari/ui/window_logic_object.hpp"

namespace vokari::ui {

// A key missing from v reads as an invalid QVariant, so its index becomes 0 and its options stay
// invalid, without any error. mode must be the numeric value of a SessionMode.
QString WindowLogic::current_voice_label(int mode, int provider, const QVariantMap& v, bool en) const {
    window_logic::VoiceChoice voices;
    voices.doubao_index = v.value(QStringLiteral("doubao_index")).toInt();
    voices.doubao_options = v.value(QStringLiteral("doubao_options"));
    voices.qwen_index = v.value(QStringLiteral("qwen_index")).toInt();
    voices.qwen_options = v.value(QStringLiteral("qwen_options"));
    voices.venue_index = v.value(QStringLiteral("venue_index")).toInt();
    voices.venue_options = v.value(QStringLiteral("venue_options"));
    return window_logic::current_voice_label(static_cast<SessionMode>(mode), provider, voices, en);
}

namespace {
// Both language labels go through this conversion, so source and target read the same keys with
// the same defaults for absent ones.
window_logic::LanguageChoice language_choice(const QVariantMap& c) {
    window_logic::LanguageChoice choice;
    choice.venue_index = c.value(QStringLiteral("venue_index")).toInt();
    choice.venue_options = c.value(QStringLiteral("venue_options"));
    choice.custom_pair = c.value(QStringLiteral("custom_pair")).toBool();
    choice.picker_rows = c.value(QStringLiteral("picker_rows"));
    choice.picker_row = c.value(QStringLiteral("picker_row")).toInt();
    // An absent pair_index becomes 0 and so selects the LanguagePair whose numeric value is 0.
    choice.pair = static_cast<LanguagePair>(c.value(QStringLiteral("pair_index")).toInt());
    return choice;
}
}  // namespace

QString WindowLogic::source_language_label(int mode, const QVariantMap& choice) const {
    return window_logic::source_language_label(static_cast<SessionMode>(mode), language_choice(choice));
}

QString WindowLogic::target_language_label(int mode, const QVariantMap& choice, bool en) const {
    return window_logic::target_language_label(static_cast<SessionMode>(mode), language_choice(choice), en);
}

}  // namespace vokari::ui
