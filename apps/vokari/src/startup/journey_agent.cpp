// The journey agent: one JSON request per line on a local socket, one JSON answer per line.
//   {"op":"texts"}                     the texts a user sees now, in reading order
//   {"op":"find","name":N}             the items named N: shown on screen (whole or in part),
//                                      enabled, where
//   {"op":"click","name":N}            a left click at the centre of the first shown, enabled N
//                                      (["within":W]: inside an item named W)
//   {"op":"click_text","text":T}       a left click on the first shown, enabled text reading T
//                                      (["within":N]: inside an item named N)
//   {"op":"key","key":K,"mods":[..]}   one key press ("Return", "Escape", "Tab", a letter...)
//   {"op":"type","text":T}             typed characters, into whatever has the focus
//   {"op":"wheel","name":N,"notches":K} the wheel turned K notches (positive: towards the end)
//                                      with the pointer on the first shown N (["within":W])
//   {"op":"shot","path":P}             the window as a PNG
//   {"op":"focus"}                     the named items from the keyboard focus up to the window
//   {"op":"state","name":N}            the window's state N, as JSON (session_status_text: the
//                                      session controller's status line)
//   {"op":"close"}                     the window's close button
//   {"op":"watch","name":N}            from now on, keep every value the window's state N takes
//   {"op":"watched","name":N}          the values kept since its watch, oldest first
//   {"op":"hold"} / {"op":"release"}   a start's Hi-Fi Cable preparation waits before it asks the
//                                      sound server / goes on; {"op":"held"}: how many wait now
// Input goes through the window's own event delivery (as from the platform), so what a click
// reaches is what a user's click would reach.
#include "startup/journey_agent.hpp"

#ifdef VOKARI_JOURNEY_AGENT

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QKeySequence>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "vokari/core/log.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/state_watch.hpp"

namespace vokari::wiring {

namespace {

using Json = nlohmann::json;

// Shown to a user: visible all the way up, not transparent, and inside the window and every
// clipping ancestor.
bool shown(QQuickItem* item, QQuickWindow* window, QRectF* on_screen = nullptr) {
    if (!item->isVisible() || item->width() <= 0 || item->height() <= 0) return false;
    QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    for (QQuickItem* up = item; up; up = up->parentItem()) {
        if (up->opacity() <= 0.01) return false;
        if (up != item && up->clip()) rect &= up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
    }
    rect &= QRectF(0, 0, window->width(), window->height());
    if (rect.width() < 1 || rect.height() < 1) return false;
    if (on_screen) *on_screen = rect;
    return true;
}

bool enabled(QQuickItem* item) { return item->isEnabled(); }

// The start's preparation waits here while the agent holds it.
struct PreflightHold {
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    int waiting = 0;
};
PreflightHold& preflight_hold() {
    static PreflightHold hold;
    return hold;
}

// A state's value as JSON.
Json json_of(QVariant value) {
    if (value.metaType() == QMetaType::fromType<QJSValue>()) value = value.value<QJSValue>().toVariant();
    const QByteArray json = QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)}).toJson(QJsonDocument::Compact);
    return Json::parse(json.toStdString(), nullptr, false)[0];
}

void collect_named(QQuickItem* item, const QString& name, std::vector<QQuickItem*>& out) {
    if (item->objectName() == name) out.push_back(item);
    for (QQuickItem* child : item->childItems()) collect_named(child, name, out);
}

QString nearest_name(QQuickItem* item) {
    for (QQuickItem* up = item; up; up = up->parentItem())
        if (!up->objectName().isEmpty()) return up->objectName();
    return {};
}

void collect_texts(QQuickItem* item, QQuickWindow* window, Json& out) {
    if (!item->isVisible()) return;
    if (item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) {
        QRectF rect;
        const QString text = item->property("text").toString();
        if (!text.trimmed().isEmpty() && shown(item, window, &rect)) {
            // An elided or cut text shows the user only its start.
            out.push_back(Json{{"text", text.toStdString()},
                               {"truncated", item->property("truncated").toBool()},
                               {"name", nearest_name(item).toStdString()},
                               {"x", static_cast<int>(rect.x())},
                               {"y", static_cast<int>(rect.y())},
                               {"w", static_cast<int>(rect.width())},
                               {"h", static_cast<int>(rect.height())}});
        }
    }
    for (QQuickItem* child : item->childItems()) collect_texts(child, window, out);
}

// Texts reading `text`, each with the item that shows it.
void collect_text_items(QQuickItem* item, const QString& text, std::vector<QQuickItem*>& out) {
    if (!item->isVisible()) return;
    if ((item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) &&
        item->property("text").toString().trimmed() == text.trimmed())
        out.push_back(item);
    for (QQuickItem* child : item->childItems()) collect_text_items(child, text, out);
}

Qt::Key key_of(const std::string& name) {
    static const std::pair<const char*, Qt::Key> named[] = {
        {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter},   {"Escape", Qt::Key_Escape},
        {"Tab", Qt::Key_Tab},       {"Backspace", Qt::Key_Backspace}, {"Space", Qt::Key_Space},
        {"Down", Qt::Key_Down},     {"Up", Qt::Key_Up},           {"Left", Qt::Key_Left},
        {"Right", Qt::Key_Right}};
    for (const auto& [text, key] : named)
        if (name == text) return key;
    const QKeySequence sequence(QString::fromStdString(name));
    return sequence.isEmpty() ? Qt::Key_unknown : sequence[0].key();
}

class Agent : public QObject {
public:
    Agent(ui::MainWindowWeak window, const QString& path) : window_(std::move(window)) {
        QLocalServer::removeServer(path);
        if (!server_.listen(path)) {
            log::err("VOKARI_JOURNEY_AGENT listen failed: " + server_.errorString().toStdString());
            return;
        }
        connect(&server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] { serve(socket); });
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        log::out("VOKARI_JOURNEY_AGENT listening=" + path.toStdString());
    }

private:
    void serve(QLocalSocket* socket) {
        while (!settling_ && socket->canReadLine()) {
            const QByteArray line = socket->readLine();
            const Json request = Json::parse(line.toStdString(), nullptr, false);
            Json answer;
            bool input = false;
            // A member of the wrong type (a number for a text) is a bad request, not the end of
            // the program under test.
            try {
                answer = handle(request);
                const std::string op = request.is_object() ? request.value("op", "") : "";
                input = op == "click" || op == "click_text" || op == "key" || op == "type" || op == "wheel";
            } catch (const Json::exception&) {
                answer = fail("bad request");
            }
            if (input && answer.value("ok", false)) {
                answer_once_settled(socket, std::move(answer));
                return;
            }
            write(socket, answer);
        }
    }

    static void write(QLocalSocket* socket, const Json& answer) {
        socket->write(QByteArray::fromStdString(answer.dump() + "\n"));
        socket->flush();
    }

    // An input's answer waits until what the input set off on the window's loop has run and the
    // window has drawn the result twice (a list or positioner places new children one frame late),
    // so that the next look sees the reaction. A window that draws nothing (hidden, minimised)
    // answers after a second.
    void answer_once_settled(QLocalSocket* socket, Json answer) {
        auto w = window_.upgrade();
        QQuickWindow* window = w ? w->window() : nullptr;
        settling_ = true;
        QPointer<QLocalSocket> target(socket);
        auto state = std::make_shared<Settling>();
        auto finish = [this, target, state, answer = std::move(answer)] {
            if (state->done) return;
            state->done = true;
            QObject::disconnect(state->frames);
            settling_ = false;
            if (!target) return;
            write(target, answer);
            serve(target);
        };
        QTimer::singleShot(1000, this, finish);
        if (!window) return;
        QPointer<QQuickWindow> drawn(window);
        QTimer::singleShot(0, this, [this, drawn, state, finish] {
            if (!drawn || state->done) return;
            state->frames = connect(drawn, &QQuickWindow::frameSwapped, this, [drawn, state, finish] {
                if (++state->frames_seen >= 2) return finish();
                if (drawn) drawn->update();
            }, Qt::QueuedConnection);
            drawn->update();
        });
    }

    struct Settling {
        bool done = false;
        int frames_seen = 0;
        QMetaObject::Connection frames;
    };

    // Where a request looks: the whole window, or the items named by its "within".
    static std::vector<QQuickItem*> scopes_of(const Json& request, QQuickWindow* window) {
        if (!request.contains("within")) return {window->contentItem()};
        std::vector<QQuickItem*> scopes;
        collect_named(window->contentItem(), QString::fromStdString(request.value("within", "")), scopes);
        // A popup's content is drawn in the window's overlay, outside the item that declares it:
        // what a user sees of a named screen includes its popups.
        const std::size_t named = scopes.size();
        for (std::size_t i = 0; i < named; ++i) {
            for (QObject* child : scopes[i]->findChildren<QObject*>()) {
                if (!child->inherits("QQuickPopup")) continue;
                if (auto* content = child->property("contentItem").value<QQuickItem*>()) scopes.push_back(content);
            }
        }
        return scopes;
    }

    // A user's click on the first of the items that is shown and enabled.
    static Json click_first(const std::vector<QQuickItem*>& items, QQuickWindow* window) {
        if (items.empty()) return fail("not found");
        bool any_shown = false;
        for (QQuickItem* item : items) {
            QRectF rect;
            if (!shown(item, window, &rect)) continue;
            any_shown = true;
            if (!enabled(item)) continue;
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, rect.center().toPoint());
            return Json{{"ok", true}};
        }
        return fail(any_shown ? "disabled" : "not shown");
    }

    // One notch at a time with the pointer resting on the first shown item, stamped later each
    // time as the system stamps them (a view takes its speed from the stamps).
    static Json wheel_on(const std::vector<QQuickItem*>& items, QQuickWindow* window, int notches) {
        for (QQuickItem* item : items) {
            QRectF rect;
            if (!shown(item, window, &rect)) continue;
            const QPointF at = rect.center();
            static const auto began = std::chrono::steady_clock::now();
            static std::uint64_t last = 0;
            for (int i = 0; i < std::abs(notches); ++i) {
                QWheelEvent event(at, window->mapToGlobal(at), QPoint(), QPoint(0, notches > 0 ? -120 : 120),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                last = std::max<std::uint64_t>(
                    last + 1, 1000 + std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - began).count());
                event.setTimestamp(last);
                QCoreApplication::sendEvent(window, &event);
            }
            return Json{{"ok", true}};
        }
        return fail(items.empty() ? "not found" : "not shown");
    }

    Json handle(const Json& request) {
        if (!request.is_object() || !request.contains("op")) return fail("bad request");
        auto w = window_.upgrade();
        if (!w) return fail("no window");
        QQuickWindow* window = w->window();
        const std::string op = request.value("op", "");
        if (op == "texts") {
            Json texts = Json::array();
            collect_texts(window->contentItem(), window, texts);
            return Json{{"ok", true}, {"texts", texts}};
        }
        if (op == "find" || op == "click" || op == "wheel") {
            std::vector<QQuickItem*> items;
            for (QQuickItem* scope : scopes_of(request, window))
                collect_named(scope, QString::fromStdString(request.value("name", "")), items);
            if (op == "find") {
                Json found = Json::array();
                for (QQuickItem* item : items) {
                    QRectF rect;
                    const bool on_screen = shown(item, window, &rect);
                    const QRectF full = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                    const bool whole = on_screen && rect.width() >= full.width() - 1 && rect.height() >= full.height() - 1;
                    found.push_back(Json{{"shown", on_screen}, {"whole", whole}, {"enabled", enabled(item)},
                                         {"x", static_cast<int>(rect.x())}, {"y", static_cast<int>(rect.y())},
                                         {"w", static_cast<int>(rect.width())}, {"h", static_cast<int>(rect.height())}});
                }
                return Json{{"ok", true}, {"items", found}};
            }
            if (op == "wheel") return wheel_on(items, window, request.value("notches", 1));
            return click_first(items, window);
        }
        if (op == "click_text") {
            std::vector<QQuickItem*> items;
            for (QQuickItem* scope : scopes_of(request, window))
                collect_text_items(scope, QString::fromStdString(request.value("text", "")), items);
            return click_first(items, window);
        }
        if (op == "key") {
            const Qt::Key key = key_of(request.value("key", ""));
            if (key == Qt::Key_unknown) return fail("unknown key");
            Qt::KeyboardModifiers mods;
            for (const auto& m : request.value("mods", Json::array())) {
                const std::string mod = m.is_string() ? m.get<std::string>() : "";
                if (mod == "ctrl") mods |= Qt::ControlModifier;
                if (mod == "shift") mods |= Qt::ShiftModifier;
                if (mod == "alt") mods |= Qt::AltModifier;
            }
            QTest::keyClick(window, key, mods);
            return Json{{"ok", true}};
        }
        if (op == "type") {
            const QString text = QString::fromStdString(request.value("text", ""));
            for (const QChar c : text) {
                if (c.unicode() > 0x7e || c.unicode() < 0x20) return fail("only printable ASCII can be typed");
                QTest::keyClick(window, c.toLatin1());
            }
            return Json{{"ok", true}};
        }
        if (op == "focus") {
            Json names = Json::array();
            for (QQuickItem* up = window->activeFocusItem(); up; up = up->parentItem())
                if (!up->objectName().isEmpty()) names.push_back(up->objectName().toStdString());
            return Json{{"ok", true}, {"names", names}};
        }
        if (op == "state") {
            const std::string name = request.value("name", "");
            if (name == status_line) return Json{{"ok", true}, {"value", w->session_controller().status_text().toStdString()}};
            QObject* holder = w->state_holder(name);
            if (!holder) return fail("no such state");
            return Json{{"ok", true}, {"value", json_of(holder->property(name.c_str()))}};
        }
        if (op == "watch") return watch(*w, request.value("name", ""));
        if (op == "watched") {
            const auto found = watches_.find(request.value("name", ""));
            if (found == watches_.end()) return fail("not watched");
            return Json{{"ok", true}, {"values", *found->second.seen}};
        }
        if (op == "hold" || op == "release") {
            auto& hold = preflight_hold();
            {
                const std::lock_guard lock(hold.mutex);
                hold.held = op == "hold";
            }
            hold.changed.notify_all();
            return Json{{"ok", true}};
        }
        if (op == "held") {
            auto& hold = preflight_hold();
            const std::lock_guard lock(hold.mutex);
            return Json{{"ok", true}, {"waiting", hold.waiting}};
        }
        if (op == "shot") {
            const QImage image = window->grabWindow();
            if (image.isNull() || !image.save(QString::fromStdString(request.value("path", "")), "PNG"))
                return fail("screenshot failed");
            return Json{{"ok", true}};
        }
        if (op == "close") {
            // After this answer is written: the event loop ends with the window.
            QTimer::singleShot(0, window, [window] { window->close(); });
            return Json{{"ok", true}};
        }
        return fail("unknown op");
    }

    static Json fail(const std::string& why) { return Json{{"ok", false}, {"error", why}}; }

    // Every value, at the write that makes it, however briefly it stands.
    Json watch(const ui::MainWindow& w, const std::string& name) {
        auto seen = std::make_shared<Json>(Json::array());
        if (name == status_line) {
            // The status line is the session controller's, not a state of the window.
            auto context = std::make_unique<QObject>();
            const ui::SessionController* session = &w.session_controller();
            auto record = [seen, session] { seen->push_back(session->status_text().toStdString()); };
            QObject::connect(session, &ui::SessionController::status_text_changed, context.get(), record);
            record();
            watches_[name] = Watch{nullptr, seen, std::move(context)};
            return Json{{"ok", true}};
        }
        QObject* holder = w.state_holder(name);
        if (!holder) return fail("no such state");
        auto record = [seen, weak = w.as_weak(), name] {
            auto win = weak.upgrade();
            QObject* at = win ? win->state_holder(name) : nullptr;
            if (at) seen->push_back(json_of(at->property(name.c_str())));
        };
        auto watch = std::make_unique<ui::StateWatch>(w, std::initializer_list<std::string_view>{name},
                                                      ui::StateWatch::Delivery::AtOnce, record);
        if (!watch->complete()) return fail("no such state");
        record();
        watches_[name] = Watch{std::move(watch), seen, nullptr};
        return Json{{"ok", true}};
    }

    static constexpr std::string_view status_line = "session_status_text";

    struct Watch {
        std::unique_ptr<ui::StateWatch> watch;
        std::shared_ptr<Json> seen;
        // What a line held by a controller is followed with, ended with the watch.
        std::unique_ptr<QObject> context;
    };

    ui::MainWindowWeak window_;
    std::map<std::string, Watch> watches_;
    QLocalServer server_;
    bool settling_ = false;
};

}  // namespace

std::function<Result<cables::CableDetection, Error>(const WindowsAudioRoutes&)> journey_audio_preflight() {
    return [](const WindowsAudioRoutes& routes) {
        auto& hold = preflight_hold();
        {
            std::unique_lock lock(hold.mutex);
            if (hold.held) {
                ++hold.waiting;
                hold.changed.wait(lock, [&hold] { return !hold.held; });
                --hold.waiting;
            }
        }
        return audio_setup::run_audio_preflight(routes);
    };
}

void start_journey_agent(const ui::MainWindow& window) {
    const char* path = std::getenv("VOKARI_JOURNEY_SOCKET");
    if (!path || !*path) return;
    // Lives as long as the window's QObject tree.
    auto* agent = new Agent(window.as_weak(), QString::fromUtf8(path));
    agent->setParent(window.window());
}

}  // namespace vokari::wiring

#else

namespace vokari::wiring {

void start_journey_agent(const ui::MainWindow&) {}

std::function<Result<cables::CableDetection, Error>(const WindowsAudioRoutes&)> journey_audio_preflight() {
    return {};
}

}  // namespace vokari::wiring

#endif
