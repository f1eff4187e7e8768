#include "vokari/ui/said_text.hpp"

#include "vokari/ui/history_controller.hpp"
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/window_states.hpp"

#include <QObject>
#include <QQuickWindow>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace vokari::ui {
namespace {

QString filled(const char* pattern, const QStringList& args) {
    QString out = QString::fromUtf8(pattern);
    for (qsizetype i = 0; i < args.size(); ++i) out.replace(QStringLiteral("{%1}").arg(i), args[i]);
    return out;
}

WindowStates* states_of(const MainWindow& window) {
    auto* root = qobject_cast<InterfaceWindow*>(window.window());
    return root ? &root->states() : nullptr;
}

// How a line is read and written: through the typed getter and setter of the group that holds
// it, or of the controller that owns it.
struct LineAccess {
    QString (*read)(const MainWindow&);
    void (*write)(const MainWindow&, const QString&);
};

template <auto Group, auto Get, auto Set>
constexpr LineAccess state_line() {
    return {[](const MainWindow& w) {
                const WindowStates* states = states_of(w);
                return states ? ((states->*Group)()->*Get)() : QString();
            },
            [](const MainWindow& w, const QString& text) {
                if (WindowStates* states = states_of(w)) ((states->*Group)()->*Set)(text);
            }};
}

LineAccess access(SaidLine line) {
    switch (line) {
        case SaidLine::AudioStatus:
            return state_line<&WindowStates::devices, &DevicesState::audio_status_text, &DevicesState::set_audio_status_text>();
        case SaidLine::AudioRefresh:
            return state_line<&WindowStates::devices, &DevicesState::audio_refresh_text, &DevicesState::set_audio_refresh_text>();
        case SaidLine::VirtualDriverStatus:
            return state_line<&WindowStates::devices, &DevicesState::virtual_driver_status_text,
                              &DevicesState::set_virtual_driver_status_text>();
        case SaidLine::VirtualDriverDetail:
            return state_line<&WindowStates::devices, &DevicesState::virtual_driver_detail_text,
                              &DevicesState::set_virtual_driver_detail_text>();
        case SaidLine::HifiCableStatus:
            return state_line<&WindowStates::setup, &SetupState::hifi_cable_status_text, &SetupState::set_hifi_cable_status_text>();
        case SaidLine::HifiCableDetail:
            return state_line<&WindowStates::setup, &SetupState::hifi_cable_detail_text, &SetupState::set_hifi_cable_detail_text>();
        case SaidLine::KeyMessage:
            return state_line<&WindowStates::account, &AccountState::key_message_text, &AccountState::set_key_message_text>();
        case SaidLine::SessionStatus:
            return state_line<&WindowStates::session, &SessionState::session_status_text, &SessionState::set_session_status_text>();
        case SaidLine::SessionFailure:
            return {[](const MainWindow& w) {
                        const WindowStates* states = states_of(w);
                        return states ? states->session()->session_error_text() : QString();
                    },
                    [](const MainWindow& w, const QString& text) { w.session_controller().show_failure(text); }};
        case SaidLine::Route:
            return state_line<&WindowStates::session, &SessionState::route_text, &SessionState::set_route_text>();
        case SaidLine::Toast:
            return state_line<&WindowStates::shell, &ShellState::toast_text, &ShellState::set_toast_text>();
        case SaidLine::VenueError:
            return state_line<&WindowStates::venue, &VenueScreenState::venue_error_text, &VenueScreenState::set_venue_error_text>();
        case SaidLine::HistoryStatus:
            return {[](const MainWindow& w) { return w.history_controller().status_text(); },
                    [](const MainWindow& w, const QString& text) { w.history_controller().show_status(text); }};
    }
    return {[](const MainWindow&) { return QString(); }, [](const MainWindow&, const QString&) {}};
}

QString read(const MainWindow& window, SaidLine line) { return access(line).read(window); }
void write(const MainWindow& window, SaidLine line, const QString& text) { access(line).write(window, text); }

// Lives as a child of the window's root object, so it ends with the window.
class SaidTexts : public QObject {
public:
    explicit SaidTexts(const MainWindow& window) : window_(window.as_weak()) {
        if (WindowStates* states = states_of(window))
            connect(states->shell(), &ShellState::english_ui_changed, this, &SaidTexts::say_again);
    }

    static SaidTexts& of(const MainWindow& window) {
        return *static_cast<SaidTexts*>(window.attached(typeid(SaidTexts), [&window] { return new SaidTexts(window); }));
    }

    std::uint64_t say(const MainWindow& window, SaidLine line, SaidText text, std::string_view origin) {
        const QString shown = text.in(window.navigation().english_ui());
        write(window, line, shown);
        const std::uint64_t mark = ++marks_;
        kept_[line] = Kept{std::move(text), shown, mark, std::string(origin)};
        return mark;
    }

    std::string said_by(const MainWindow& window, SaidLine line) const {
        const auto it = kept_.find(line);
        if (it == kept_.end() || read(window, line) != it->second.shown) return {};
        return it->second.origin;
    }

    std::optional<SaidText> text_of(const MainWindow& window, SaidLine line) const {
        const auto it = kept_.find(line);
        if (it == kept_.end() || read(window, line) != it->second.shown) return std::nullopt;
        return it->second.text;
    }

    void unsay(const MainWindow& window, SaidLine line, std::uint64_t mark) {
        const auto it = kept_.find(line);
        if (it == kept_.end() || it->second.mark != mark) return;
        if (read(window, line) == it->second.shown) write(window, line, QString());
        kept_.erase(it);
    }

private:
    struct Kept {
        SaidText text;
        QString shown;
        std::uint64_t mark = 0;
        std::string origin;
    };

    void say_again() {
        auto window = window_.upgrade();
        if (!window) return;
        const bool english = window->navigation().english_ui();
        // In the order they were said: a text built of another one reads it said again.
        std::vector<std::map<SaidLine, Kept>::iterator> order;
        for (auto it = kept_.begin(); it != kept_.end(); ++it) order.push_back(it);
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a->second.mark < b->second.mark; });
        std::vector<SaidLine> replaced;
        for (const auto& it : order) {
            // Written over since: what shows now is someone else's.
            if (read(*window, it->first) != it->second.shown) {
                replaced.push_back(it->first);
                continue;
            }
            it->second.shown = it->second.text.in(english);
            write(*window, it->first, it->second.shown);
        }
        for (const SaidLine line : replaced) kept_.erase(line);
    }

    MainWindowWeak window_;
    std::map<SaidLine, Kept> kept_;
    std::uint64_t marks_ = 0;
};

}  // namespace

SaidText::SaidText(const char* zh, const char* en, QStringList args)
    : render([zh, en, args = std::move(args)](bool english) { return filled(english ? en : zh, args); }) {}

std::uint64_t say(const MainWindow& window, SaidLine line, SaidText text, std::string_view origin) {
    return SaidTexts::of(window).say(window, line, std::move(text), origin);
}

std::string said_by(const MainWindow& window, SaidLine line) { return SaidTexts::of(window).said_by(window, line); }

std::optional<SaidText> said_text(const MainWindow& window, SaidLine line) {
    return SaidTexts::of(window).text_of(window, line);
}

void unsay(const MainWindow& window, SaidLine line, std::uint64_t mark) { SaidTexts::of(window).unsay(window, line, mark); }


void show_toast(const MainWindow& window, SaidText text, std::chrono::milliseconds shown_for) {
    const std::uint64_t mark = say(window, SaidLine::Toast, std::move(text));
    QTimer::singleShot(shown_for, window.window(), [weak = window.as_weak(), mark] {
        if (auto w = weak.upgrade()) unsay(*w, SaidLine::Toast, mark);
    });
}

}  // namespace vokari::ui
