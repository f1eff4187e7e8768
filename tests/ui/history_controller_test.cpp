// The history page's controller without a window: it alone writes the search text, the
// application hears each search after the text is written, and each action reaches the window's
// signal of it.
#include "vokari/ui/history_controller.hpp"
#include "vokari/ui/history_state.hpp"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace vokari::ui {
namespace {

// A window object as the controller finds it: its history group and its signals.
class SearchWindow : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* history READ history CONSTANT)

public:
    QObject* history() { return &state; }
    HistoryState state;

signals:
    void search_sessions(const QString& query);
    void open_archive_session(const QString& id);
    void export_archive_session(const QString& id);
    void delete_archive_session(const QString& id);
    void open_exported_folder();
};

struct SearchStep {
    const char* name;
    QString start;
    bool clear;
    QString typed;
    QString shown;
    int text_changes;
};

// A search rebuilds the lists whether or not the text changed; only a change is announced.
TEST(HistoryControllerTest, SearchWritesTheTextThenAsksForTheLists) {
    const std::vector<SearchStep> steps = {
        {"first letters", "", false, "top", "top", 1},
        {"a keystroke that changes nothing", "topic", false, "topic", "topic", 0},
        {"text deleted to nothing", "t", false, "", "", 1},
        {"clear", "roadmap 2027", true, "", "", 1},
        {"clear with nothing typed", "", true, "", "", 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        HistoryState state;
        state.set_session_search_text(step.start);
        HistoryController controller(state);
        QSignalSpy changes(&controller, &HistoryController::search_text_changed);
        std::vector<QString> seen_at_request;
        QObject::connect(&controller, &HistoryController::search_requested, [&](const QString& text) {
            EXPECT_EQ(text, step.shown);
            seen_at_request.push_back(state.session_search_text());
        });

        if (step.clear)
            controller.clear_search();
        else
            controller.search(step.typed);

        EXPECT_EQ(controller.search_text(), step.shown);
        EXPECT_EQ(state.session_search_text(), step.shown);
        EXPECT_EQ(changes.count(), step.text_changes);
        EXPECT_EQ(seen_at_request, std::vector<QString>{step.shown});
    }
}

TEST(HistoryControllerTest, ReadsTheTextTheStateHolds) {
    HistoryState state;
    HistoryController controller(state);
    QSignalSpy changes(&controller, &HistoryController::search_text_changed);
    state.set_session_search_text(QStringLiteral("meeting 12 "));
    EXPECT_EQ(controller.search_text(), "meeting 12 ");
    EXPECT_EQ(changes.count(), 1);
}

TEST(HistoryControllerTest, TheWindowsControllerFiresItsSearchSignal) {
    SearchWindow window;
    QSignalSpy fired(&window, &SearchWindow::search_sessions);
    HistoryController controller(static_cast<QObject*>(&window));
    controller.search(QStringLiteral("roadmap"));
    controller.clear_search();
    ASSERT_EQ(fired.count(), 2);
    EXPECT_EQ(fired.at(0).at(0).toString(), "roadmap");
    EXPECT_EQ(fired.at(1).at(0).toString(), "");
    EXPECT_EQ(window.state.session_search_text(), "");

    // The scripts' entry does the same on the window it is given.
    HistoryActionsObject().search(&window, QStringLiteral("topic"));
    ASSERT_EQ(fired.count(), 3);
    EXPECT_EQ(window.state.session_search_text(), "topic");
}

// Each action fires its own signal of the window once, with the session it names, and no other.
TEST(HistoryControllerTest, EachActionReachesTheWindowsSignalOfIt) {
    struct Case {
        const char* signal;
        std::function<void(HistoryController&)> act;
        QString id;
    };
    const std::vector<Case> cases = {
        {"open_archive_session", [](HistoryController& c) { c.open_session(QStringLiteral("s-7")); }, "s-7"},
        {"export_archive_session", [](HistoryController& c) { c.export_session(QStringLiteral("s-8")); }, "s-8"},
        {"delete_archive_session", [](HistoryController& c) { c.delete_session(QStringLiteral("s-9")); }, "s-9"},
        {"open_exported_folder", [](HistoryController& c) { c.open_exported_folder(); }, ""},
    };
    const std::vector<const char*> names = {"search_sessions", "open_archive_session", "export_archive_session",
                                            "delete_archive_session", "open_exported_folder"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        SearchWindow window;
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const char* name : names) {
            const QByteArray signature = QByteArray("2") + name +
                                         (std::string_view(name) == "open_exported_folder" ? "()" : "(QString)");
            spies.push_back(std::make_unique<QSignalSpy>(&window, signature.constData()));
        }
        HistoryController controller(static_cast<QObject*>(&window));
        c.act(controller);
        for (std::size_t i = 0; i < names.size(); ++i) {
            const bool mine = std::string_view(names[i]) == c.signal;
            ASSERT_EQ(spies[i]->count(), mine ? 1 : 0) << names[i];
            if (mine && !c.id.isEmpty()) {
                EXPECT_EQ(spies[i]->at(0).at(0).toString(), c.id);
            }
        }
        EXPECT_EQ(window.state.session_search_text(), "");
    }
}

TEST(HistoryControllerTest, AWindowWithoutTheHistoryGroupIsLeftAlone) {
    QObject bare;
    HistoryController controller(&bare);
    QSignalSpy requests(&controller, &HistoryController::search_requested);
    QSignalSpy opens(&controller, &HistoryController::open_requested);
    controller.search(QStringLiteral("topic"));
    controller.open_session(QStringLiteral("s-1"));
    EXPECT_EQ(controller.search_text(), "");
    EXPECT_EQ(requests.count(), 0);
    EXPECT_EQ(opens.count(), 0);
}

}  // namespace
}  // namespace vokari::ui

#include "history_controller_test.moc"
