#include "vokari/ui/said_text.hpp"

#include "vokari/ui/main_window.hpp"
#include "vokari/ui/state_watch.hpp"
#include "vokari/ui/window_states.hpp"

#include <QObject>
#include <QQuickWindow>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vokari::ui {
namespace {

QString filled(const char* pattern, const QStringList& args) {
    QString out = QString::fromUtf8(pattern);
    for (qsizetype i = 0; i < args.size(); ++i) out.replace(QStringLiteral("{%1}").arg(i), args[i]);
    return out;
}

// Lives as a child of the window's root object, so it ends with the window.
class SaidTexts : public QObject {
public:
    explicit SaidTexts(const MainWindow& window) : window_(window.as_weak()) {
        setObjectName(QStringLiteral("vokari_said_texts"));
        watch_ = std::make_unique<StateWatch>(window, std::initializer_list<std::string_view>{"english_ui"},
                                              StateWatch::Delivery::AtOnce, [this] { say_again(); });
    }

    static SaidTexts& of(const MainWindow& window) {
        QQuickWindow* root = window.window();
        auto* held = root->findChild<SaidTexts*>(QStringLiteral("vokari_said_texts"), Qt::FindDirectChildrenOnly);
        if (!held) {
            held = new SaidTexts(window);
            held->setParent(root);
        }
        return *held;
    }

    std::uint64_t say(const MainWindow& window, SaidLine line, SaidText text, std::string_view origin) {
        const std::string name = line.name;
        lines_[name] = std::move(line);
        return say(window, std::string_view(name), std::move(text), origin);
    }

    std::uint64_t say(const MainWindow& window, std::string_view name, SaidText text, std::string_view origin) {
        const QString shown = text.in(window.get_english_ui());
        write(window, name, shown);
        const std::uint64_t mark = ++marks_;
        kept_[std::string(name)] = Kept{std::move(text), shown, mark, std::string(origin)};
        return mark;
    }

    std::string said_by(const MainWindow& window, std::string_view name) const {
        const auto it = kept_.find(std::string(name));
        if (it == kept_.end() || read(window, name) != it->second.shown) return {};
        return it->second.origin;
    }

    std::optional<SaidText> text_of(const MainWindow& window, std::string_view name) const {
        const auto it = kept_.find(std::string(name));
        if (it == kept_.end() || read(window, name) != it->second.shown) return std::nullopt;
        return it->second.text;
    }

    void unsay(const MainWindow& window, std::string_view name, std::uint64_t mark) {
        const auto it = kept_.find(std::string(name));
        if (it == kept_.end() || it->second.mark != mark) return;
        if (read(window, name) == it->second.shown) write(window, name, QString());
        kept_.erase(it);
    }

    void forget(std::string_view name) { kept_.erase(std::string(name)); }

private:
    struct Kept {
        SaidText text;
        QString shown;
        std::uint64_t mark = 0;
        std::string origin;
    };

    QString read(const MainWindow& window, std::string_view name) const {
        const std::string property(name);
        if (const auto line = lines_.find(property); line != lines_.end()) return line->second.read();
        QObject* holder = window.state_holder(name);
        return holder ? holder->property(property.c_str()).toString() : QString();
    }

    void write(const MainWindow& window, std::string_view name, const QString& text) const {
        const std::string property(name);
        if (const auto line = lines_.find(property); line != lines_.end()) return line->second.write(text);
        QObject* holder = window.state_holder(name);
        if (holder && !write_read_only_state(holder, property, text)) holder->setProperty(property.c_str(), text);
    }

    void say_again() {
        auto window = window_.upgrade();
        if (!window) return;
        const bool english = window->get_english_ui();
        // In the order they were said: a text built of another one reads it said again.
        std::vector<std::map<std::string, Kept>::iterator> order;
        for (auto it = kept_.begin(); it != kept_.end(); ++it) order.push_back(it);
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a->second.mark < b->second.mark; });
        std::vector<std::string> replaced;
        for (const auto& it : order) {
            // Written over since: what shows now is someone else's.
            if (read(*window, it->first) != it->second.shown) {
                replaced.push_back(it->first);
                continue;
            }
            it->second.shown = it->second.text.in(english);
            write(*window, it->first, it->second.shown);
        }
        for (const auto& name : replaced) kept_.erase(name);
    }

    MainWindowWeak window_;
    std::unique_ptr<StateWatch> watch_;
    std::map<std::string, Kept> kept_;
    std::map<std::string, SaidLine> lines_;
    std::uint64_t marks_ = 0;
};

}  // namespace

SaidText::SaidText(const char* zh, const char* en, QStringList args)
    : render([zh, en, args = std::move(args)](bool english) { return filled(english ? en : zh, args); }) {}

std::uint64_t say(const MainWindow& window, std::string_view name, SaidText text, std::string_view origin) {
    return SaidTexts::of(window).say(window, name, std::move(text), origin);
}

std::uint64_t say(const MainWindow& window, SaidLine line, SaidText text, std::string_view origin) {
    return SaidTexts::of(window).say(window, std::move(line), std::move(text), origin);
}

std::string said_by(const MainWindow& window, std::string_view name) { return SaidTexts::of(window).said_by(window, name); }

std::optional<SaidText> said_text(const MainWindow& window, std::string_view name) {
    return SaidTexts::of(window).text_of(window, name);
}

void unsay(const MainWindow& window, std::string_view name, std::uint64_t mark) {
    SaidTexts::of(window).unsay(window, name, mark);
}

void forget_said(const MainWindow& window, std::string_view name) { SaidTexts::of(window).forget(name); }

void show_toast(const MainWindow& window, SaidText text, std::chrono::milliseconds shown_for) {
    const std::uint64_t mark = say(window, "toast_text", std::move(text));
    QTimer::singleShot(shown_for, window.window(), [weak = window.as_weak(), mark] {
        if (auto w = weak.upgrade()) unsay(*w, "toast_text", mark);
    });
}

}  // namespace vokari::ui
