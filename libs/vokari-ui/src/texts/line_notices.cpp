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
#include <utility>
#include <vector>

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
        // Every write of the line, whoever made it: what the notices wrote stays theirs until the
        // next write, whatever its words.
        writes_ = std::make_unique<StateWatch>(window, std::initializer_list<WatchedState>{WatchedState::session_error_text},
                                               StateWatch::Delivery::AtOnce, [this] { ++write_count_; });
    }

    static LineNotices& of(const MainWindow& window) {
        return *static_cast<LineNotices*>(window.attached(typeid(LineNotices), [&window] { return new LineNotices(window); }));
    }

    void hold(const MainWindow& window, std::string_view key, const QString& text, NoticeNews news) {
        const bool line_empty = window.session_controller().error_text().isEmpty();
        const bool line_free = line_empty || shows_held();
        // A condition not held before is news however it is said.
        const bool fresh = !held_.contains(std::string(key));
        auto& entry = held_[std::string(key)];
        // The condition itself changed (its cause, its detail): it is told again.
        const bool changed = entry.text != text;
        if (changed || news == NoticeNews::News) entry = Held{text, ++order_};
        if (news == NoticeNews::News || fresh || (line_free && (changed || line_empty))) show(window);
    }

    void show_alone(const MainWindow& window, std::string_view key, const QString& text) {
        window.session_controller().show_failure(text);
        wrote({std::string(key)});
    }

    void lift(const MainWindow& window, std::string_view key) {
        const auto it = held_.find(std::string(key));
        if (it == held_.end()) return;
        const bool ours = shows_all() || shows_only(it->first);
        held_.erase(it);
        if (ours) show(window);
    }

    void retire(std::string_view key) { held_.erase(std::string(key)); }
    void forget() { held_.clear(); }

    std::vector<QString> texts() const {
        std::vector<QString> out;
        for (const auto* entry : newest_first()) out.push_back(entry->second.text);
        return out;
    }

private:
    struct Held {
        QString text;
        std::uint64_t order = 0;
    };

    std::vector<const std::pair<const std::string, Held>*> newest_first() const {
        std::vector<const std::pair<const std::string, Held>*> order;
        for (const auto& entry : held_) order.push_back(&entry);
        std::sort(order.begin(), order.end(), [](const auto* a, const auto* b) { return a->second.order > b->second.order; });
        return order;
    }
    std::vector<std::string> held_keys() const {
        std::vector<std::string> out;
        for (const auto* entry : newest_first()) out.push_back(entry->first);
        return out;
    }

    // What the line shows, by the conditions' keys, while no one wrote it since.
    bool untouched() const { return write_count_ == written_at_; }
    bool shows_all() const { return untouched() && on_line_ == held_keys(); }
    bool shows_only(const std::string& key) const { return untouched() && on_line_ == std::vector<std::string>{key}; }
    bool shows_held() const {
        return shows_all() || std::any_of(held_.begin(), held_.end(), [&](const auto& entry) { return shows_only(entry.first); });
    }
    void wrote(std::vector<std::string> keys) {
        on_line_ = std::move(keys);
        written_at_ = write_count_;
    }

    // Every condition that holds, the newest first, each on a line of its own: none hides another.
    void show(const MainWindow& window) {
        const auto list = texts();
        window.session_controller().show_failure(QStringList(list.begin(), list.end()).join(QLatin1Char('\n')));
        wrote(held_keys());
    }
    void refill() {
        auto window = window_.upgrade();
        if (!window || !window->session_controller().error_text().isEmpty() || held_.empty()) return;
        show(*window);
    }

    MainWindowWeak window_;
    std::unique_ptr<StateWatch> watch_;
    std::unique_ptr<StateWatch> writes_;
    std::map<std::string, Held> held_;
    std::uint64_t order_ = 0;
    std::vector<std::string> on_line_;
    std::uint64_t write_count_ = 0;
    std::uint64_t written_at_ = 0;
};

}  // namespace

void hold_notice(const MainWindow& window, std::string_view key, const QString& text, NoticeNews news) {
    LineNotices::of(window).hold(window, key, text, news);
}

void show_notice_alone(const MainWindow& window, std::string_view key, const QString& text) {
    LineNotices::of(window).show_alone(window, key, text);
}

void lift_notice(const MainWindow& window, std::string_view key) { LineNotices::of(window).lift(window, key); }

void retire_notice(const MainWindow& window, std::string_view key) { LineNotices::of(window).retire(key); }

std::vector<QString> held_notices(const MainWindow& window) { return LineNotices::of(window).texts(); }

void forget_notices(const MainWindow& window) { LineNotices::of(window).forget(); }

}  // namespace vokari::ui
