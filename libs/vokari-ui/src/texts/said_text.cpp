/*
 * Puts bilingual texts on the window's message lines and says them again when the interface
 * language changes. A say() call renders the text, writes it through the controller that owns the
 * line, and keeps the text with the line's write count and a fresh mark. Change signals raise that
 * count, so a kept text counts as shown only while its stored count still matches. Reading,
 * withdrawing and re-rendering rest on that test, which keeps them off lines that someone else has
 * written since. The mark tells one saying from a later one on the same line.
 */
#include "vokari/ui/said_text.hpp"

#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/history_controller.hpp"
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/service_keys_controller.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/venue_controller.hpp"
#include "vokari/ui/window_states.hpp"
#include "vokari/ui/wizard_controller.hpp"

#include <QObject>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace vokari::ui {
namespace {

// Replaces {0}, {1} and so on by the argument of that index, at each place it occurs, so the two
// languages may order them differently: "{1}: {0}" with the arguments a and b gives "b: a". A
// placeholder without an argument stays in the text.
QString filled(const char* pattern, const QStringList& args) {
    QString out = QString::fromUtf8(pattern);
    for (qsizetype i = 0; i < args.size(); ++i) out.replace(QStringLiteral("{%1}").arg(i), args[i]);
    return out;
}

// Null when the window's root is not an InterfaceWindow; the constructor of SaidTexts then
// connects nothing.
WindowStates* states_of(const MainWindow& window) {
    auto* root = qobject_cast<InterfaceWindow*>(window.window());
    return root ? &root->states() : nullptr;
}

// Each line is written by the controller of the group that holds it.
void write(const MainWindow& window, SaidLine line, const QString& text) {
    // There is no default, so a compiler that warns about unhandled enumerators points here when
    // SaidLine grows. A new line also needs its count_writes() in the SaidTexts constructor:
    // without it a foreign write goes unnoticed, and a language change would write the old text
    // over it.
    switch (line) {
        case SaidLine::AudioStatus: return window.devices_controller().show_audio_status(text);
        case SaidLine::AudioRefresh: return window.devices_controller().show_audio_refresh(text);
        case SaidLine::VirtualDriverStatus: return window.devices_controller().show_virtual_driver_status(text);
        case SaidLine::VirtualDriverDetail: return window.devices_controller().show_virtual_driver_detail(text);
        case SaidLine::HifiCableStatus: return window.wizard_controller().show_hifi_cable_status(text);
        case SaidLine::HifiCableDetail: return window.wizard_controller().show_hifi_cable_detail(text);
        case SaidLine::KeyMessage: return window.service_keys().show_key_message(text);
        case SaidLine::SessionStatus: return window.session_controller().show_status_line(text);
        case SaidLine::SessionFailure: return window.session_controller().show_failure(text);
        case SaidLine::Route: return window.session_controller().show_route(text);
        case SaidLine::Toast: return window.navigation().show_toast(text);
        case SaidLine::VenueError: return window.venue_controller().show_error(text);
        case SaidLine::HistoryStatus: return window.history_controller().show_status(text);
        case SaidLine::VenueRecordError: return window.venue_controller().show_record_error(text);
    }
}

// Lives as a child of the window's root object, so it ends with the window.
class SaidTexts : public QObject {
public:
    explicit SaidTexts(const MainWindow& window) : window_(window.as_weak()) {
        WindowStates* states = states_of(window);
        if (!states) return;
        // With this object as the receiver, Qt drops the connections when it is destroyed, so no
        // slot runs on a dead object.
        connect(states->shell(), &ShellState::english_ui_changed, this, &SaidTexts::say_again);
        // Whoever writes a line, its change signal counts the write: a said text is still on its
        // line while no write came after it, whatever the words.
        count_writes(states->devices(), &DevicesState::audio_status_text_changed, SaidLine::AudioStatus);
        count_writes(states->devices(), &DevicesState::audio_refresh_text_changed, SaidLine::AudioRefresh);
        count_writes(states->devices(), &DevicesState::virtual_driver_status_text_changed, SaidLine::VirtualDriverStatus);
        count_writes(states->devices(), &DevicesState::virtual_driver_detail_text_changed, SaidLine::VirtualDriverDetail);
        count_writes(states->setup(), &SetupState::hifi_cable_status_text_changed, SaidLine::HifiCableStatus);
        count_writes(states->setup(), &SetupState::hifi_cable_detail_text_changed, SaidLine::HifiCableDetail);
        count_writes(&window.service_keys(), &ServiceKeysController::key_message_changed, SaidLine::KeyMessage);
        count_writes(&window.session_controller(), &SessionController::status_text_changed, SaidLine::SessionStatus);
        count_writes(states->session(), &SessionState::session_error_text_changed, SaidLine::SessionFailure);
        count_writes(states->session(), &SessionState::route_text_changed, SaidLine::Route);
        count_writes(states->shell(), &ShellState::toast_text_changed, SaidLine::Toast);
        count_writes(states->venue(), &VenueScreenState::venue_error_text_changed, SaidLine::VenueError);
        count_writes(&window.history_controller(), &HistoryController::status_text_changed, SaidLine::HistoryStatus);
        count_writes(states->venue(), &VenueScreenState::venue_record_error_text_changed, SaidLine::VenueRecordError);
    }

    // Built on first use. Writes made before that are not counted, which does no harm: counts are
    // only compared with a value taken later.
    static SaidTexts& of(const MainWindow& window) {
        return *static_cast<SaidTexts*>(window.attached(typeid(SaidTexts), [&window] { return new SaidTexts(window); }));
    }

    // The line is written before its count is read, because the write itself raises the count
    // through the change signal. If the count goes from 4 to 5 here, 5 is stored, and the next
    // foreign write makes it 6 and ends the claim. Storing first would make our own write look
    // foreign. A newer text replaces the kept one of its line, so the older mark stops matching.
    // Marks start at 1.
    std::uint64_t say(const MainWindow& window, SaidLine line, SaidText text, std::string_view origin) {
        write(window, line, text.in(window.navigation().english_ui()));
        const std::uint64_t mark = ++marks_;
        kept_[line] = Kept{std::move(text), writes_[line], mark, std::string(origin)};
        return mark;
    }

    // Empty both when nothing was said on the line and when it was written over since.
    std::string said_by(SaidLine line) const {
        const Kept* kept = still_shown(line);
        return kept ? kept->origin : std::string();
    }

    std::optional<SaidText> text_of(SaidLine line) const {
        const Kept* kept = still_shown(line);
        return kept ? std::optional<SaidText>(kept->text) : std::nullopt;
    }

    // Does nothing when the mark is not that of the line's kept text, so a late call can't remove
    // a newer one. A text already written over is forgotten, but the line is left as it is.
    void unsay(const MainWindow& window, SaidLine line, std::uint64_t mark) {
        const auto it = kept_.find(line);
        if (it == kept_.end() || it->second.mark != mark) return;
        // Asked before the erase, since still_shown() looks the text up in kept_.
        const bool shown = still_shown(line) != nullptr;
        kept_.erase(it);
        if (shown) write(window, line, QString());
    }

private:
    struct Kept {
        SaidText text;
        // The line's count of writes just after this text went in.
        std::uint64_t written = 0;
        std::uint64_t mark = 0;
        // An owned copy, as the view passed to say() need not outlive the call.
        std::string origin;
    };

    template <typename Holder>
    void count_writes(Holder* holder, void (Holder::*changed)(), SaidLine line) {
        connect(holder, changed, this, [this, line] { ++writes_[line]; });
    }

    // The pointer leads into kept_ and holds only until that entry is erased or replaced.
    const Kept* still_shown(SaidLine line) const {
        const auto it = kept_.find(line);
        if (it == kept_.end()) return nullptr;
        const auto count = writes_.find(line);
        const std::uint64_t writes = count == writes_.end() ? 0 : count->second;
        return writes == it->second.written ? &it->second : nullptr;
    }

    // Renders each text still on its line in the new language. Marks stay the same, so a toast's
    // timer can still withdraw its text after the switch.
    void say_again() {
        auto window = window_.upgrade();
        if (!window) return;
        const bool english = window->navigation().english_ui();
        // In the order they were said: a text built of another one reads it said again.
        std::vector<std::map<SaidLine, Kept>::iterator> order;
        for (auto it = kept_.begin(); it != kept_.end(); ++it) order.push_back(it);
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a->second.mark < b->second.mark; });
        // Erased only after the loop: the sorted list holds iterators into kept_, and they must
        // stay valid while it is walked.
        std::vector<SaidLine> replaced;
        for (const auto& it : order) {
            // Written over since: what shows now is someone else's.
            if (!still_shown(it->first)) {
                replaced.push_back(it->first);
                continue;
            }
            write(*window, it->first, it->second.text.in(english));
            // Our own write has raised the count, so it is taken anew; otherwise the text would
            // pass for overwritten at the next language change.
            it->second.written = writes_[it->first];
        }
        for (const SaidLine line : replaced) kept_.erase(line);
    }

    MainWindowWeak window_;
    std::map<SaidLine, Kept> kept_;
    std::map<SaidLine, std::uint64_t> writes_;
    std::uint64_t marks_ = 0;
};

}  // namespace

// Keeps the two pointers, not copies of the characters, so both patterns must outlive each copy of
// the text, as string literals do. The arguments are owned by the closure.
SaidText::SaidText(const char* zh, const char* en, QStringList args)
    : render([zh, en, args = std::move(args)](bool english) { return filled(english ? en : zh, args); }) {}

std::uint64_t say(const MainWindow& window, SaidLine line, SaidText text, std::string_view origin) {
    return SaidTexts::of(window).say(window, line, std::move(text), origin);
}

std::string said_by(const MainWindow& window, SaidLine line) { return SaidTexts::of(window).said_by(line); }

std::optional<SaidText> said_text(const MainWindow& window, SaidLine line) {
    return SaidTexts::of(window).text_of(line);
}

void unsay(const MainWindow& window, SaidLine line, std::uint64_t mark) { SaidTexts::of(window).unsay(window, line, mark); }


void show_toast(const MainWindow& window, SaidText text, std::chrono::milliseconds shown_for) {
    const std::uint64_t mark = say(window, SaidLine::Toast, std::move(text));
    // The timer clears only its own toast: if toast 7 is followed by toast 8 before its time is
    // up, its call finds mark 8 and leaves the line alone. With the window's object as context,
    // the timer does not fire once that is gone.
    QTimer::singleShot(shown_for, window.window(), [weak = window.as_weak(), mark] {
        if (auto w = weak.upgrade()) unsay(*w, SaidLine::Toast, mark);
    });
}

}  // namespace vokari::ui
