/*
 * Turns plain state into what the console shows: texts in Chinese or English, the look and state
 * of the start button, the widths of a row and the place of the ear card. The free functions keep
 * no state between calls, so the same input gives the same answer. session_text, session_icon and
 * session_enabled test engaged, blocked and short venue balance in the same order, which keeps the
 * button's words, icon and clickability in step; a new case belongs in each of them. The
 * ConsoleLogic methods at the end wrap two of the functions in QVariant types.
 */
#include "vokari/ui/console_logic.hpp"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vokari::ui::console_logic {

namespace {

// The Chinese text comes first and the English second; both are plain char pointers, so a swapped
// pair would still compile.
QString pick(bool english, const char* zh, const char* en) {
    return english ? QString::fromUtf8(en) : QString::fromUtf8(zh);
}

// Chinese breaks between any two characters, so a wrapped line could end with its last character
// alone on a line ("试。"): the last two are joined (an invisible word joiner), the punctuation
// after them already keeps to them. Each line of the text on its own.
bool breaks_anywhere(QChar c) {
    const auto script = c.script();
    return script == QChar::Script_Han || script == QChar::Script_Hiragana || script == QChar::Script_Katakana;
}
// Punctuation_Other takes in the full stop, comma, question and exclamation marks, Western and
// full-width alike.
bool closes(QChar c) {
    switch (c.category()) {
        case QChar::Punctuation_Close:
        case QChar::Punctuation_FinalQuote:
        case QChar::Punctuation_Other:
            return true;
        default:
            return false;
    }
}
QString keep_last_characters_together(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // For "再试试。" last moves back from index 3 to 2, past the full stop, and the joiner goes in
        // at 2, between the two 试. An empty line starts at -1 and is left alone by the test below.
        qsizetype last = line.size() - 1;
        while (last > 0 && closes(line[last])) --last;
        // Left as they are: a line with nothing before its last character, one whose last
        // character is of another script, one with a space before it, where a break is welcome,
        // and one already joined, so that a second run adds no second joiner.
        if (last < 1 || !breaks_anywhere(line[last]) || line[last - 1].isSpace() || line[last - 1] == QChar(0x2060))
            continue;
        line.insert(last, QChar(0x2060));
    }
    return lines.join(QLatin1Char('\n'));
}

// Hands `amount` (> 0 grows, < 0 shrinks) to the cells that can still move, by their weights,
// capping each at its limit and passing the rest on.
void share(std::vector<double>& sizes, const std::vector<Cell>& cells, double amount) {
    const bool grow = amount > 0;
    std::vector<bool> open(cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        open[i] = grow ? sizes[i] < cells[i].maximum : sizes[i] > cells[i].minimum;
    double left = std::abs(amount);
    // Each pass either hands out all that is left or closes a cell that met its limit, so the loop
    // ends. With 100 to give to two cells of equal weight, the first with room for 20, the first
    // pass gives 20 and 50 and closes the first; the second pass gives the remaining 30 to the
    // other. The tolerance absorbs rounding residue that would never reach zero exactly.
    while (left > 1e-9) {
        double weights = 0;
        size_t count = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (!open[i]) continue;
            weights += cells[i].stretch;
            ++count;
        }
        if (count == 0) return;
        // Spare width goes to stretching cells only; a shortage is taken from any cell above its
        // minimum (equal shares when none stretches).
        if (weights <= 0 && grow) return;
        double given = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (!open[i]) continue;
            // The portion is measured against what was left when the pass began, not reduced cell
            // by cell, so the order of the cells does not change their shares.
            const double portion = weights > 0 ? left * cells[i].stretch / weights : left / static_cast<double>(count);
            const double room = grow ? cells[i].maximum - sizes[i] : sizes[i] - cells[i].minimum;
            const double step = std::min(portion, room);
            sizes[i] += grow ? step : -step;
            given += step;
            if (step >= room - 1e-9) open[i] = false;
            if (weights > 0 && cells[i].stretch <= 0) open[i] = false;
        }
        // A pass that moved nothing would repeat itself forever.
        if (given <= 1e-9) return;
        left -= given;
    }
}

}  // namespace

std::vector<Placed> lay_out_row(double width, double padding_left, double padding_right, double spacing,
                                const std::vector<Cell>& cells) {
    std::vector<Placed> placed(cells.size());
    if (cells.empty()) return placed;
    std::vector<double> sizes(cells.size());
    double used = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        // std::clamp needs its lower bound not above the upper one. A maximum below the minimum is
        // therefore raised to it, and the cell starts at its minimum.
        sizes[i] = std::clamp(cells[i].preferred, cells[i].minimum, std::max(cells[i].minimum, cells[i].maximum));
        used += sizes[i];
    }
    // The width left for the cells themselves: 300 wide with paddings of 10 and two gaps of 10
    // between three cells leaves 260. If they prefer 80 each, the 20 over is shared out. The empty
    // row has returned above, so size() - 1 cannot wrap around.
    const double inner = width - padding_left - padding_right - spacing * static_cast<double>(cells.size() - 1);
    if (inner > used) share(sizes, cells, inner - used);
    else if (inner < used) share(sizes, cells, inner - used);
    // Cells are packed from the left. Width that no cell can take stays free at the right, and a
    // row whose minimums do not fit runs past its right padding.
    double x = padding_left;
    for (size_t i = 0; i < cells.size(); ++i) {
        placed[i] = {x, sizes[i]};
        x += sizes[i] + spacing;
    }
    return placed;
}

QString start_blocker_text(StartBlocker blocker, bool english) {
    switch (blocker) {
        case StartBlocker::StartAllowed: return {};
        case StartBlocker::SignInToStart: return pick(english, "登录后开始翻译", "Sign in to start translation");
        case StartBlocker::UpdateClientFirst:
            return pick(english, "请先升级 Vokari 客户端", "Please update the Vokari client first.");
        case StartBlocker::ServiceNotOpen: return pick(english, "服务暂未开放", "The service is not available yet");
        case StartBlocker::TopUpToStart: return pick(english, "充值后开始翻译", "Top up to start translation");
        case StartBlocker::PersonalKeyToStart:
            return pick(english, "配置个人密钥以开始", "Configure a personal key to start");
        case StartBlocker::AccountCheckFailed:
            return pick(english, "账户校验失败，请重试", "Account verification failed. Try again.");
    }
    // Reached only by a value outside the enumerators. Without a default case, a compiler that
    // checks switches can point out an enumerator added later and not handled here.
    return {};
}

namespace {
// The account's reason shows once the audio is in place, ahead of a failure's restart, which
// would only meet it again; the venue has its own gate.
bool blocked(const SessionState& s) {
    return !s.venue && !s.engaged && s.start_ready && s.blocker != StartBlocker::StartAllowed;
}
}  // namespace

// The balance the venue's top-up card names: the button offers the same top-up, not a start that
// the service would refuse.
bool venue_balance_short(const SessionState& s) {
    // Since blocked() is false for a venue, this is the only way the account's blocker reaches the
    // venue's button. The offered card counts on its own, even when the blocker says something
    // else.
    return s.venue && !s.engaged && s.start_ready && s.signed_in &&
           (s.blocker == StartBlocker::TopUpToStart || s.venue_top_up_offered);
}

QString session_text(const SessionState& s, bool english) {
    if (s.engaged && s.connecting) return pick(english, "取消", "Cancel");
    if (s.engaged) return pick(english, "停止", "Stop");
    // A missing key reads in the button's own short words, not the account's sentence.
    if (blocked(s) && s.blocker == StartBlocker::PersonalKeyToStart) return pick(english, "设置密钥以开始", "Set key to start");
    // Tested before the failure, so a session that failed for want of balance asks for a top-up
    // rather than offering to start again.
    if (blocked(s)) return start_blocker_text(s.blocker, english);
    if (venue_balance_short(s)) return start_blocker_text(StartBlocker::TopUpToStart, english);
    if (s.failed) return pick(english, "重新开始", "Start again");
    if (!s.start_ready) return pick(english, "选择音频来源", "Choose audio");
    if (s.key_ready) return s.venue ? pick(english, "开始口译", "Start interpretation") : pick(english, "开始翻译", "Start");
    return pick(english, "设置密钥以开始", "Set key to start");
}

QString session_icon(const SessionState& s) {
    if (s.engaged && s.connecting) return QStringLiteral("close");
    if (s.engaged) return QStringLiteral("stop");
    // Must stay ahead of the failure, as in session_text; otherwise the refresh icon would stand
    // beside a text such as the top-up one.
    if (blocked(s) || venue_balance_short(s)) return QStringLiteral("play");
    if (s.failed) return QStringLiteral("refresh");
    return QStringLiteral("play");
}

QString session_variant(const SessionState& s) {
    if (s.engaged && s.connecting) return QStringLiteral("secondary");
    if (s.engaged) return QStringLiteral("dark");
    return QStringLiteral("primary");
}

bool session_enabled(const SessionState& s) {
    if (s.engaged) return true;
    // A click takes the user to the remedy (sign-in, recharge, key, update) or retries the check;
    // a service that is not open has none.
    if (blocked(s)) return s.blocker != StartBlocker::ServiceNotOpen;
    if (venue_balance_short(s)) return true;
    if (!s.start_ready) return false;
    // Outside a venue a missing key does not disable the button: it then reads "Set key to start"
    // and stays clickable.
    if (!s.venue) return true;
    // The venue's own gates, in order: signed out is off, a managed account is on without any look
    // at keys, a missing own key leaves the button on, and a key in place waits for
    // venue_own_key_start_ready.
    if (!s.signed_in) return false;
    if (s.managed) return true;
    if (!s.venue_key_ready) return true;
    return s.venue_own_key_start_ready;
}

bool session_busy(const SessionState& s) { return s.venue && !s.engaged && !s.signed_in; }

// A venue button waiting for sign-in is disabled but busy, and keeps full opacity; only one that
// is neither enabled nor busy, such as a button without an audio source, fades to 0.45.
double session_opacity(const SessionState& s) { return session_enabled(s) || session_busy(s) ? 1.0 : 0.45; }

QString capture_notice_text(CaptureNotice notice, bool english) {
    switch (notice) {
        case CaptureNotice::NoCaptureNotice: return {};
        case CaptureNotice::ProcessCaptureNotice:
            return pick(english, "这个进程的全部声音都会送给所选供应商，不只是当前标签。会议原文若仍从耳机播出，会和译语叠在一起。",
                        "All sound of this process goes to the selected provider, not only the current tab. If the "
                        "meeting's original audio still plays in your headphones, it overlaps the translation.");
        case CaptureNotice::SystemCaptureNotice:
            return pick(english, "本机正在播放的所有应用，都会送给所选供应商。",
                        "Everything playing on this computer goes to the selected provider.");
    }
    return {};
}

// The first text that applies wins: a notice or error, then the venue's status or the capture
// notice, then the plain description. The raw text decides whether there is a message, while the
// shown text is what the user reads, so the two have to be passed in matching pairs.
QString mode_hint_text(bool venue, const QString& venue_notice_raw, const QString& venue_notice_shown,
                       const QString& venue_status, const QString& error_raw, const QString& error_shown,
                       bool input_ready, bool listen_ready, bool english, CaptureNotice capture) {
    if (venue) {
        if (!venue_notice_raw.isEmpty()) return keep_last_characters_together(venue_notice_shown);
        if (!venue_status.isEmpty()) return venue_status;
        return pick(english, "现场发言翻译为目标语言，通过所选扬声器播报",
                    "Translate venue speech into the target language and play it through your speaker");
    }
    if (!error_raw.isEmpty()) return keep_last_characters_together(error_shown);
    if (capture != CaptureNotice::NoCaptureNotice) return keep_last_characters_together(capture_notice_text(capture, english));
    if (input_ready && listen_ready) return pick(english, "一个服务，同时翻译我说与我听", "One service translating both directions");
    if (input_ready) return pick(english, "仅翻译我的语音", "Translating my voice only");
    if (listen_ready) return pick(english, "仅翻译对方音频", "Translating their audio only");
    return pick(english, "请检查音频设备", "Check audio devices");
}

// Follows the raw texts that mode_hint_text tests, so the two must change together. A capture
// notice or a missing device changes the hint without making it an alert.
bool mode_hint_alert(bool venue, const QString& venue_notice_raw, const QString& venue_status, const QString& error_raw) {
    return venue ? !venue_notice_raw.isEmpty() || !venue_status.isEmpty() : !error_raw.isEmpty();
}

QString monitor_status_text(bool enabled, int volume, bool english) {
    if (!enabled) return pick(english, "耳返已关闭", "Translated monitoring is off");
    return pick(english, "耳返已开启，混入音量 {}%", "Translated monitoring is on, mix volume {}%")
        .replace(QStringLiteral("{}"), QString::number(volume));
}

// 2.5 gives 3 and -2.5 gives -3. NaN gives 0, and values beyond the range of int, infinities
// included, stop at its ends, because casting them directly would be undefined behaviour.
int round_percent(double value) {
    if (std::isnan(value)) return 0;
    const double rounded = std::round(value);  // halves away from zero
    if (rounded >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

std::optional<double> parse_number(const QString& text) {
    bool ok = false;
    // Reads the C locale's format whatever the system uses: " 1.5 " parses, while "1,5" and an
    // empty text give no value.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// The 32 is the margin of 16 that ear_card_x keeps on either side: a window of 300 gives a card of
// 268, and one of 352 or more the full 320.
double ear_card_width(double window_width) { return std::clamp(window_width - 32, 0.0, 320.0); }

double ear_card_x(double window_width, double card_width, double anchor_x, double anchor_width) {
    // Lines up the right edges of card and anchor, then keeps the card within the window. With a
    // window of 800, a card of 320 and an anchor at 700 that is 40 wide, min(464, 420) gives 420.
    // The left margin is applied last, so it wins when both cannot hold.
    return std::max(std::min(window_width - card_width - 16, anchor_x + anchor_width - card_width), 16.0);
}

// Sits 12 above the anchor. With too little room there the card stays at 16 and may cover the
// anchor: an anchor at 200 and a height of 300 give -112, raised to 16.
double ear_card_y(double anchor_y, double card_height) { return std::max(anchor_y - card_height - 12, 16.0); }

QString routes_title(bool venue, bool english) {
    return venue ? pick(english, "口译方向", "Direction") : pick(english, "虚拟声卡", "Virtual devices");
}

QString routes_status_text(bool venue, bool windows, bool cable_missing, const QString& source, const QString& target,
                           bool on_linux, bool english) {
    if (venue) return source + QStringLiteral(" → ") + target;
    if (windows && cable_missing) return pick(english, "内置音频组件尚未安装", "Bundled audio component is not installed");
    // Linux runs the Windows routes on its own sound server: the text names no system there.
    if (windows && on_linux) return pick(english, "双向音频路由已就绪", "Two-way audio routes ready");
    if (windows) return pick(english, "双向 Windows 音频路由已就绪", "Two-way Windows audio routes ready");
    if (cable_missing) return pick(english, "未安装，会议里无法听到译声", "Not installed; the meeting can't hear translations");
    return QStringLiteral("VokariVirtualMic · VokariMeetingBus");
}

bool routes_status_secondary(bool venue, bool cable_missing, bool cables_unchecked) {
    return !venue && (cable_missing || cables_unchecked);
}

bool routes_ok(bool venue, bool venue_routes_ready, bool cable_missing, bool cables_unchecked) {
    // Outside a venue this is the exact opposite of routes_status_secondary. A venue looks at its
    // own routes alone, whatever the state of the cables.
    return venue ? venue_routes_ready : !cable_missing && !cables_unchecked;
}

QString intro_text(bool venue, bool several_outputs, bool english) {
    if (!venue)
        return pick(english, "Vokari 会同时翻译你说的话和对方的声音，字幕按发言顺序出现在这里。",
                    "Vokari translates you and the other side at the same time. Captions appear here in speaking order.");
    if (!several_outputs)
        return pick(english, "Vokari 会翻译现场发言，通过所选扬声器播报译声，字幕按发言顺序出现在这里。",
                    "Translate venue speech and play it through your speaker. Captions appear in speaking order.");
    return pick(english, "同一路输入将翻译到各路目标语言，通过各自的扬声器播放。字幕按输出语言分组显示。",
                "One input is translated into each target language and played on its own speaker. Captions are grouped "
                "by output language.");
}

QString meeting_note_text(bool venue, bool windows, bool cable_missing, bool english) {
    if (venue)
        return pick(english, "现场话筒或调音台接入采集设备，译声从所选扬声器播报",
                    "Connect the venue microphone or mixer to capture; translated speech plays through your speaker");
    // A missing cable changes this note on Windows routes only; elsewhere routes_status_text is
    // what reports it.
    if (windows && cable_missing)
        return pick(english, "安装内置音频组件，即可把译声送进会议",
                    "Install the bundled audio component to send translated speech into calls");
    return pick(english, "在会议软件（Zoom、腾讯会议等）的音频设置里选择",
                "In your meeting app's audio settings (Zoom, Tencent Meeting, etc.), choose");
}

QString meeting_mic_title(bool venue, bool windows, bool english_ui, bool english) {
    if (venue) return pick(english, "采集设备", "Capture device");
    // The two language flags can differ: the Windows titles follow english_ui, the others english.
    // meeting_speaker_title makes the same choice.
    if (windows) return pick(english_ui, "会议麦克风", "Meeting mic");
    return pick(english, "麦克风", "Microphone");
}

QString meeting_speaker_title(bool venue, bool windows, bool english_ui, bool english) {
    if (venue) return pick(english, "播报扬声器", "Playback speaker");
    if (windows) return pick(english_ui, "会议扬声器", "Meeting speaker");
    return pick(english, "扬声器", "Speaker");
}

QString route_label(bool managed, const QString& node_label, bool english_ui) {
    if (managed) return pick(english_ui, "线路：", "Route: ") + node_label;
    return pick(english_ui, "个人 API · 直连", "Personal API · direct");
}

bool set_key_button_shown(bool signed_in, bool managed, bool venue, bool personal_key_ready, bool venue_key_ready,
                          ServiceProvider venue_provider, WorkspaceSaveState workspace_state) {
    // Comes before the key checks, so a signed-out or managed user never sees the button, even
    // with no key stored.
    if (!signed_in || managed) return false;
    // A venue on Qwen also needs its workspace saved.
    if (venue)
        return !venue_key_ready ||
               (venue_provider == ServiceProvider::Qwen && workspace_state != WorkspaceSaveState::Saved);
    return !personal_key_ready;
}

QString rate_text(const QString& price, bool english) {
    if (price.isEmpty()) return pick(english, "待定", "Pending");
    return pick(english, "%1 / 分钟", "%1 / min").arg(price);
}

}  // namespace vokari::ui::console_logic

namespace vokari::ui {

QVariantList ConsoleLogic::lay_out_row(double width, double padding_left, double padding_right, double spacing,
                                       const QVariantList& cells) const {
    std::vector<console_logic::Cell> list;
    list.reserve(static_cast<size_t>(cells.size()));
    // Each cell is a list of minimum, preferred, maximum and stretch, in that order. A missing
    // entry reads as 0, so leaving out the maximum pins a cell to its minimum rather than freeing
    // it.
    for (const QVariant& c : cells) {
        const QVariantList v = c.toList();
        console_logic::Cell cell;
        cell.minimum = v.value(0).toDouble();
        cell.preferred = v.value(1).toDouble();
        const double maximum = v.value(2).toDouble();
        // A negative maximum stands for no limit; 1e9 is far beyond any row yet still finite for
        // the arithmetic in share.
        cell.maximum = maximum < 0 ? 1e9 : maximum;
        cell.stretch = v.value(3).toDouble();
        list.push_back(cell);
    }
    QVariantList out;
    // The answer is one flat list: cell i has its x at index 2i and its width at 2i + 1.
    for (const auto& p : console_logic::lay_out_row(width, padding_left, padding_right, spacing, list)) {
        out.append(p.x);
        out.append(p.width);
    }
    return out;
}

SessionButton console_logic::session_button(const SessionState& s, bool english) {
    // Filled by position, so the order has to match the fields of SessionButton. Text, icon and
    // variant are all strings, and a swap among them could go unnoticed by the compiler.
    return {session_text(s, english), session_icon(s), session_variant(s),
            session_enabled(s),       session_busy(s), session_opacity(s)};
}

QVariant ConsoleLogic::parse_number(const QString& text) const {
    const auto value = console_logic::parse_number(text);
    // No number becomes an invalid QVariant, which QML sees as undefined, so it stays distinct
    // from a typed 0.
    return value ? QVariant(*value) : QVariant();
}

}  // namespace vokari::ui
