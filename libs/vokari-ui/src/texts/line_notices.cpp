#include "vokari/ui/line_notices.hpp"

#include "vokari/ui/main_window.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/state_watch.hpp"

#include <QObject>
#include <QQuickWindow>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace vokari::ui {
namespace {

// Lives as a child of the window's root object, so it ends with the window.
class LineNotices : public QObject {
public:
    explicit LineNotices(const MainWindow& window) : window_(window.as_weak()) {
        // On the next turn: a handler that clears the line and writes its own text in one go
        // keeps its text.
        watch_ = std::make_unique<StateWatch>(window, std::initializer_list<WatchedState>{WatchedState::session_error_text},
                                              StateWatch::Delivery::NextTurn, [this] { refill(); });
    }

    static LineNotices& of(const MainWindow& window) {
        return *static_cast<LineNotices*>(window.attached(typeid(LineNotices), [&window] { return new LineNotices(window); }));
    }

    void hold(const MainWindow& window, std::string_view key, const QString& text, NoticeNews news) {
        const QString shown = window.session_controller().error_text();
        const bool line_free = shown.isEmpty() || holds(shown);
        // A condition not held before is news however it is said.
        const bool fresh = !held_.contains(std::string(key));
        auto& entry = held_[std::string(key)];
        const bool changed = entry.text != text;
        if (changed || news == NoticeNews::News) entry = Held{text, ++order_};
        if (news == NoticeNews::News || fresh || (line_free && (changed || shown.isEmpty())))
            window.session_controller().show_failure(all_held());
    }

    void lift(const MainWindow& window, std::string_view key) {
        const auto it = held_.find(std::string(key));
        if (it == held_.end()) return;
        const QString shown = window.session_controller().error_text();
        const bool ours = shown == it->second.text || shown == all_held();
        held_.erase(it);
        if (ours) window.session_controller().show_failure(all_held());
    }

    void retire(std::string_view key) { held_.erase(std::string(key)); }
    void forget() { held_.clear(); }

    std::vector<QString> texts() const {
        std::vector<const Held*> order;
        for (const auto& [key, entry] : held_) order.push_back(&entry);
        std::sort(order.begin(), order.end(), [](const Held* a, const Held* b) { return a->order > b->order; });
        std::vector<QString> out;
        for (const Held* entry : order) out.push_back(entry->text);
        return out;
    }

private:
    struct Held {
        QString text;
        std::uint64_t order = 0;
    };

    bool holds(const QString& text) const {
        return text == all_held() ||
               std::any_of(held_.begin(), held_.end(), [&](const auto& entry) { return entry.second.text == text; });
    }
    // Every condition that holds, the newest first, each on a line of its own: none hides another.
    QString all_held() const {
        const auto list = texts();
        return QStringList(list.begin(), list.end()).join(QLatin1Char('\n'));
    }
    void refill() {
        auto window = window_.upgrade();
        if (!window || !window->session_controller().error_text().isEmpty()) return;
        if (const QString next = all_held(); !next.isEmpty()) window->session_controller().show_failure(next);
    }

    MainWindowWeak window_;
    std::unique_ptr<StateWatch> watch_;
    std::map<std::string, Held> held_;
    std::uint64_t order_ = 0;
};

}  // namespace

void hold_notice(const MainWindow& window, std::string_view key, const QString& text, NoticeNews news) {
    LineNotices::of(window).hold(window, key, text, news);
}

void lift_notice(const MainWindow& window, std::string_view key) { LineNotices::of(window).lift(window, key); }

void retire_notice(const MainWindow& window, std::string_view key) { LineNotices::of(window).retire(key); }

std::vector<QString> held_notices(const MainWindow& window) { return LineNotices::of(window).texts(); }

void forget_notices(const MainWindow& window) { LineNotices::of(window).forget(); }

}  // namespace vokari::ui
