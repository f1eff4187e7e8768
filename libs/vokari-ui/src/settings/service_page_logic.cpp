/*
 * Works out what the service page shows: card flags and badges, service names, headings, key texts
 * and the sentence describing the translation route. Each function computes its result from its
 * arguments alone, so the caller has to ask again after any of them changes. Texts that differ by
 * language go through pick, while names that are the same in both are returned directly. A service
 * without a case yields an empty string.
 */
#include "vokari/ui/service_page_logic.hpp"

namespace vokari::ui::service_page {
namespace {

// Both texts must be UTF-8, as they are decoded at run time from plain char literals.
QString pick(bool english, const char* zh, const char* en) {
    return english ? QString::fromUtf8(en) : QString::fromUtf8(zh);
}

}  // namespace

CardState card_state(ServiceProvider service, bool available, bool key, ServiceProvider chosen_service,
                     bool session_active, bool venue_live, bool signed_in, bool english) {
    CardState s;
    // One false condition is enough to disable the card, so a running session or a live venue
    // locks the choice of service.
    s.enabled = available && !session_active && !venue_live && signed_in;
    // Selection does not depend on the session or the sign-in: the chosen card stays marked while
    // it is disabled.
    s.selected = available && chosen_service == service;
    s.badge_green = available && key;
    // Availability is tested before the key. With available false and key true the badge reads
    // "Coming soon" and is not green, in step with badge_green above.
    s.badge_text = !available ? pick(english, "即将上架", "Coming soon")
                   : key      ? pick(english, "密钥已配置", "Key configured")
                              : pick(english, "未配置", "Not set");
    return s;
}

QString short_name(ServiceProvider service, bool english) {
    switch (service) {
    case ServiceProvider::Doubao: return pick(english, "豆包同声传译", "Doubao Interpreter");
    case ServiceProvider::Gemini: return QStringLiteral("Gemini Live");
    case ServiceProvider::OpenAI: return QStringLiteral("OpenAI Realtime");
    case ServiceProvider::Qwen: return pick(english, "千问 Live", "Qwen Live");
    default: return {};
    }
}

QString full_name(ServiceProvider service, bool english) {
    switch (service) {
    case ServiceProvider::Doubao: return pick(english, "豆包同声传译 2.0", "Doubao Simultaneous Interpretation 2.0");
    case ServiceProvider::Gemini: return QStringLiteral("Gemini 3.5 Live Translate");
    case ServiceProvider::OpenAI: return QStringLiteral("OpenAI gpt-realtime-translate");
    case ServiceProvider::Qwen: return pick(english, "千问 qwen3.8-livetranslate", "Qwen qwen3.8-livetranslate");
    default: return {};
    }
}

QString settings_heading(ServiceProvider service, bool english) {
    switch (service) {
    case ServiceProvider::Doubao: return pick(english, "豆包同声传译 设置", "Doubao Interpreter settings");
    case ServiceProvider::Gemini: return pick(english, "Gemini Live 设置", "Gemini Live settings");
    case ServiceProvider::OpenAI: return pick(english, "OpenAI Realtime 设置", "OpenAI Realtime settings");
    case ServiceProvider::Qwen: return pick(english, "千问 Live 设置", "Qwen Live settings");
    default: return {};
    }
}

QString key_status_line(KeyStatus status, bool key, bool english) {
    // A saved status counts only together with a key; without one it falls through to the last
    // line and reads "no key".
    if (status == KeyStatus::KeySavedOnDevice && key) return pick(english, "已保存到本机文件", "Saved on this device");
    // This status is reported whatever key says, so that the failed save is not hidden behind "Key
    // configured".
    if (status == KeyStatus::KeyForThisRun)
        return pick(english, "仅本次运行可用 · 保存失败", "Available for this run only · save failed");
    return key ? pick(english, "密钥已配置", "Key configured") : pick(english, "未配置密钥", "no key");
}

QString key_button_label(bool key, bool english) {
    return key ? pick(english, "更换密钥", "Replace key") : pick(english, "设置密钥", "Set key");
}

// When composed is true the sentence is built from the two names, and pair_index and english are
// ignored. Otherwise the names and english_names are ignored and one of two fixed sentences is
// picked.
QString route_sentence(bool composed, const QString& speak_name, const QString& listen_name, bool english_names,
                       int pair_index, bool english) {
    if (composed) {
        const QString& a = speak_name;
        const QString& b = listen_name;
        // The sentence follows the language the names are written in, which keeps English names
        // out of a Chinese sentence.
        if (english_names)
            return QStringLiteral("I speak ") + a + QStringLiteral("; they speak ") + b +
                   QStringLiteral(". Both directions use translated speech.");
        return QStringLiteral("我说") + a + QStringLiteral("，对方说") + b + QStringLiteral("；双向翻译并播报译声。");
    }
    // Zero means the user speaks Chinese; every other index gives the sentence for an English
    // speaker.
    if (pair_index != 0)
        return pick(english, "我说英语，对方听到中文；对方说中文，我看到英文字幕、听到英文译声",
                    "I speak English and they hear Chinese; they speak Chinese and I get English captions and voice");
    return pick(english, "我说中文，对方听到英语；对方说英语，我看到中文字幕、听到中文译声",
                "I speak Chinese and they hear English; they speak English and I get Chinese captions and voice");
}

}  // namespace vokari::ui::service_page
