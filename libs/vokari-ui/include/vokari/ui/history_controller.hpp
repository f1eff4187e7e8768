#pragma once
// The history page's actions: the one writer of the page's search text. The screens call it and
// write no history state themselves; the application hears each search through
// `search_requested`, after the text is written, so a handler reads the state as the controller
// left it.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui {

class HistoryState;

class HistoryController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString search_text READ search_text NOTIFY search_text_changed)

public:
    explicit HistoryController(HistoryState& state, QObject* parent = nullptr);
    // The controller of a window object (the main window, or a stand-in with its history group and
    // its search signal): each search also fires the window's search_sessions. Without the group
    // every action does nothing.
    explicit HistoryController(QObject* window, QObject* parent = nullptr);

    QString search_text() const;

    // Filters the session lists by `text` as typed; the lists are rebuilt even when the text is
    // unchanged, as a keystroke that changes nothing still asks for them.
    Q_INVOKABLE void search(const QString& text);
    // Shows every session again.
    Q_INVOKABLE void clear_search();

signals:
    void search_text_changed();
    void search_requested(const QString& text);

private:
    HistoryState* state_ = nullptr;
};

// The history actions as the window's scripts call them, each on the window object it is given.
class HistoryActionsObject : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(HistoryActions)
    QML_SINGLETON

public:
    explicit HistoryActionsObject(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE void search(QObject* window, const QString& text) const;
    Q_INVOKABLE void clear_search(QObject* window) const;
};

}  // namespace vokari::ui
