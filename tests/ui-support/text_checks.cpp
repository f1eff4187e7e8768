#include "text_checks.hpp"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <cstdio>

#include "vokari/ui/theme.hpp"

namespace vokari::ui::gallery {

namespace {

// Names and codes that stay in Latin letters in the Chinese interface: the product, the services
// and meeting apps it works with, the cable's and the systems' names, and the codes people meet in
// the same form everywhere (API key, RTC, Token counts, language codes, units, key caps).
const QStringList kLatinNames = {
    // product, cable and systems
    QStringLiteral("Vokari"), QStringLiteral("Hi"), QStringLiteral("Fi"), QStringLiteral("Cable"), QStringLiteral("VB"),
    QStringLiteral("Windows"), QStringLiteral("Linux"), QStringLiteral("macOS"), QStringLiteral("PulseAudio"),
    QStringLiteral("Audio"), QStringLiteral("Donationware"), QStringLiteral("PipeWire"), QStringLiteral("pulse"),
    QStringLiteral("pavucontrol"), QStringLiteral("pactl"),
    // the cable installer's own program and button names, which the guide quotes as they appear
    QStringLiteral("HiFiCableAsioBridgeSetup"), QStringLiteral("exe"), QStringLiteral("Install"), QStringLiteral("Remove"),
    // services and meeting apps
    QStringLiteral("Qwen"), QStringLiteral("Live"), QStringLiteral("Doubao"), QStringLiteral("OpenAI"),
    QStringLiteral("Realtime"), QStringLiteral("Translate"), QStringLiteral("Gemini"), QStringLiteral("Google"), QStringLiteral("Zoom"),
    QStringLiteral("Teams"), QStringLiteral("Meet"), QStringLiteral("Microsoft"), QStringLiteral("Tencent"),
    QStringLiteral("Feishu"), QStringLiteral("Lark"), QStringLiteral("DingTalk"), QStringLiteral("WeChat"),
    QStringLiteral("Slack"), QStringLiteral("Discord"), QStringLiteral("Skype"), QStringLiteral("Webex"),
    // codes and units
    QStringLiteral("Token"), QStringLiteral("Tokens"), QStringLiteral("Key"), QStringLiteral("Ctrl"),
    QStringLiteral("Shift"), QStringLiteral("Alt"), QStringLiteral("Esc"), QStringLiteral("Enter"),
    QStringLiteral("Space"), QStringLiteral("Tab"), QStringLiteral("ms"), QStringLiteral("kHz"), QStringLiteral("Hz"),
    QStringLiteral("dB"), QStringLiteral("px"), QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB"),
    QStringLiteral("en"), QStringLiteral("zh"), QStringLiteral("ja"), QStringLiteral("ko"), QStringLiteral("fr"),
    QStringLiteral("de"), QStringLiteral("es"), QStringLiteral("ru"), QStringLiteral("pt"), QStringLiteral("it"),
    QStringLiteral("yue"), QStringLiteral("AUTO"),
};

// Phrases that stay whole in either interface: an attribution its licence fixes word for word,
// the landing's brand line and labels, the Windows cable devices and driver as the system lists
// them, the services' voices, and the form Qwen's reference audio must take, as the service names it.
const QStringList kFixedPhrases = {
    QStringLiteral("IP Geolocation by DB-IP"), QStringLiteral("YOUR NEXT CONVERSATION"),
    QStringLiteral("LIVE TRANSLATION"), QStringLiteral("VOICE CONNECTS US"), QStringLiteral("Data URI"),
    QStringLiteral("Hi-Fi Cable Input"), QStringLiteral("Hi-Fi Cable Output"), QStringLiteral("CABLE Output"),
    QStringLiteral("CABLE Input"), QStringLiteral("ASIO Bridge"), QStringLiteral("API key"), QStringLiteral("sudo apt install"),
    QStringLiteral("Tina"), QStringLiteral("Cindy"), QStringLiteral("Ethan"), QStringLiteral("Serena"),
    QStringLiteral("Jada"), QStringLiteral("Dylan")};

bool han(char32_t c) {
    return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3134F);
}

// Languages by their own names, as the language lists show them in either interface.
const QStringList kOwnNames = {QStringLiteral("中文"), QStringLiteral("中"), QStringLiteral("简体中文"), QStringLiteral("繁體中文"),
                               QStringLiteral("粤语"), QStringLiteral("廣東話"), QStringLiteral("日本語"),
                               QStringLiteral("한국어"), QStringLiteral("English"), QStringLiteral("Español"),
                               QStringLiteral("Français"), QStringLiteral("Deutsch"), QStringLiteral("Português"),
                               QStringLiteral("Italiano")};

QString item_path(const QQuickItem* item) {
    QStringList names;
    for (const QQuickItem* i = item; i; i = i->parentItem()) {
        if (!i->objectName().isEmpty()) names.prepend(i->objectName());
    }
    return names.join(QLatin1Char('/'));
}

bool shown(const QQuickItem* item) { return item->isVisible() && item->opacity() > 0.0; }

bool draws_text(const QQuickItem* item) {
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

// Calls `visit(item, text)` for every shown item that draws a text.
template <typename Visit>
void each_text(const QQuickItem* item, const Visit& visit) {
    if (!shown(item)) return;
    const QString text = draws_text(item) ? item->property("text").toString() : QString();
    if (!text.isEmpty()) visit(item, text);
    for (const QQuickItem* child : item->childItems()) each_text(child, visit);
}

QString without(QString text, const QStringList& data) {
    // Longest first: a name that holds a shorter one is taken out whole.
    QStringList own = data;
    std::sort(own.begin(), own.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& d : own) {
        if (!d.isEmpty()) text.remove(d);
    }
    return text;
}

QString finding(const QQuickItem* item, const QString& what, const QString& text) {
    return QStringLiteral("%1: %2: %3").arg(item_path(item), what, text);
}

// The horizontal span of `left`..`right` (scene coordinates) that the clipping parents and the
// window let show, up to a view that scrolls sideways and could bring the rest into sight. Only
// the width counts: fixed line heights let glyphs reach past their box above and below.
std::pair<qreal, qreal> visible_span(const QQuickItem* item, qreal left, qreal right) {
    for (const QQuickItem* i = item; i; i = i->parentItem()) {
        if (i->inherits("QQuickFlickable") && i->property("contentWidth").toReal() > i->width() + 0.5) return {left, right};
        if (i->clip()) {
            const QRectF box = i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
            left = std::max(left, box.left());
            right = std::min(right, box.right());
        }
    }
    if (const QQuickWindow* window = item->window()) {
        left = std::max(left, 0.0);
        right = std::min(right, qreal(window->width()));
    }
    return {left, right};
}

constexpr int kElideNone = 3;  // Text.ElideNone
constexpr int kNoWrap = 0;     // Text.NoWrap
constexpr qreal kSlack = 1.0;  // sub-pixel rounding of the layouts

void clipped(const QQuickItem* item, QStringList& found) {
    if (!shown(item)) return;
    if (item->inherits("QQuickText")) {
        const QString text = item->property("text").toString();
        const int elide = item->property("elide").toInt();
        const int wrap = item->property("wrapMode").toInt();
        if (!text.trimmed().isEmpty() && item->width() > 0 && item->height() > 0) {
            const QRectF drawn = item->mapRectToScene(item->boundingRect());
            const auto [left, right] = visible_span(item, drawn.left(), drawn.right());
            const qreal seen = right - left;
            // A text that shows nowhere is hidden on purpose (a measuring text in an empty clip).
            const bool hidden = seen <= 0;
            if (elide == kElideNone && wrap == kNoWrap && item->implicitWidth() > item->width() + kSlack) {
                found << finding(item, QStringLiteral("wider than its box (%1 > %2 px)")
                                           .arg(item->implicitWidth(), 0, 'f', 0).arg(item->width(), 0, 'f', 0), text);
            } else if (wrap != kNoWrap && item->property("contentWidth").toReal() > item->width() + kSlack) {
                found << finding(item, QStringLiteral("a word wider than its box"), text);
            } else if (elide == kElideNone && item->property("truncated").toBool()) {
                found << finding(item, QStringLiteral("lines cut off"), text);
            } else if (!hidden && seen < drawn.width() - kSlack) {
                found << finding(item, QStringLiteral("cut by its parent (%1 of %2 px shown)")
                                           .arg(seen, 0, 'f', 0).arg(drawn.width(), 0, 'f', 0), text);
            }
        }
    }
    for (const QQuickItem* child : item->childItems()) clipped(child, found);
}

}  // namespace

QStringList han_texts(const QQuickItem* root, const QStringList& user_data) {
    QStringList found;
    const QStringList data = user_data + kOwnNames;
    each_text(root, [&](const QQuickItem* item, const QString& text) {
        const QString rest = without(text, data);
        for (char32_t c : rest.toUcs4()) {
            if (han(c)) {
                found << QStringLiteral("%1: %2").arg(item_path(item), text);
                return;
            }
        }
    });
    return found;
}

QStringList latin_texts(const QQuickItem* root, const QStringList& user_data) {
    static const QRegularExpression address(QStringLiteral(R"(\S*(://|@|/|\\|\.toml|\.srt|\.wav)\S*)"));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]+"));
    static const QRegularExpression service_code(QStringLiteral("^[A-Z0-9_]+: "));
    // Model and field names written in lower case with hyphens or underscores, and ids.
    static const QRegularExpression code(QStringLiteral(R"([A-Za-z0-9.]*[a-z0-9][-_][A-Za-z0-9._-]*)"));
    // A command's settings (name=value) are typed as they stand.
    static const QRegularExpression setting(QStringLiteral(R"(\S+=\S+)"));
    QStringList found;
    const QStringList data = user_data + kOwnNames + kFixedPhrases;
    each_text(root, [&](const QQuickItem* item, const QString& text) {
        // Rich text's markup is not a word the user reads. A service's code in front of its
        // message stays in either language, as the run-time translator keeps it.
        QString rest = without(text, data);
        rest.remove(service_code);
        rest.remove(QRegularExpression(QStringLiteral("<[^>]*>|&[a-z]+;")));
        rest.remove(address);
        rest.remove(setting);
        rest.remove(code);
        QStringList words;
        for (auto m = word.globalMatch(rest); m.hasNext();) {
            const QString w = m.next().captured();
            // Codes are capitals (API, RTC, ID, DPAPI); single letters are labels and symbols; the
            // program's own devices carry its name in front.
            if (w.size() == 1 || kLatinNames.contains(w, Qt::CaseInsensitive) || (w == w.toUpper() && w.size() <= 6) ||
                w.startsWith(QStringLiteral("Vokari")))
                continue;
            words << w;
        }
        if (!words.isEmpty()) found << QStringLiteral("%1: %2 [%3]").arg(item_path(item), text, words.join(QLatin1Char(' ')));
    });
    return found;
}

QStringList clipped_texts(const QQuickItem* root) {
    QStringList found;
    clipped(root, found);
    return found;
}

int check_texts(const MainWindow& w, const QString& prefix, const std::vector<Scene>& scenes, int settle_ms,
                const QStringList& user_data, QSize smallest,
                const std::function<void(const Scene&, const QString&)>& also) {
    QQuickWindow* window = w.window();
    int failures = 0;
    for (const auto& scene : scenes) {
        for (bool dark : {false, true}) {
            const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
            const QString where = QStringLiteral("%1-%2-%3").arg(prefix, scene.name, theme);
            const QStringList data = scene.user_data + user_data;
            const auto report = [&](const QString& lang, const QStringList& found) {
                for (const QString& f : found) {
                    std::printf("%s-%s: %s\n", qPrintable(where), qPrintable(lang), qPrintable(f));
                    ++failures;
                }
            };
            w.global_theme().set_dark_mode(dark);
            if (!smallest.isEmpty()) window->resize(smallest);
            w.set_english_ui(false);
            scene.apply();
            settle(settle_ms);
            // A scene shot below the smallest window shows what no user sees: its cuts do not count.
            const auto cuts = [&] {
                const bool below = window->width() < smallest.width() || window->height() < smallest.height();
                return below ? QStringList() : clipped_texts(window->contentItem());
            };
            report(QStringLiteral("zh"), latin_texts(window->contentItem(), data) + cuts());
            if (also) also(scene, theme + QStringLiteral("-zh"));
            // Switched as a user switches, then written again as the program writes at the switch:
            // what does not follow the switch shows.
            w.set_english_ui(true);
            settle(settle_ms);
            scene.apply();
            settle(settle_ms);
            report(QStringLiteral("en"), han_texts(window->contentItem(), data) + cuts());
            if (also) also(scene, theme + QStringLiteral("-en"));
        }
    }
    std::printf("%d cut or wrong-language texts over %zu scenes\n", failures, scenes.size());
    return failures == 0 ? 0 : 1;
}

}  // namespace vokari::ui::gallery
