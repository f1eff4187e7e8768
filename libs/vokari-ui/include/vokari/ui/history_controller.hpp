#pragma once
// The history page's actions: the one writer of the page's search text, and the way the screens
// open, export and delete a session and open the export's folder. The screens call it and write
// no history state themselves; the application hears each action through its signal, a search
// after the text is written, so a handler reads the state as the controller left it.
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
    // its signals): each action also fires the window's signal of it (search_sessions,
    // open_archive_session, export_archive_session, delete_archive_session, open_exported_folder).
    // Without the group every action does nothing.
    explicit HistoryController(QObject* window, QObject* parent = nullptr);

    QString search_text() const;

    // Filters the session lists by `text` as typed; the lists are rebuilt even when the text is
    // unchanged, as a keystroke that changes nothing still asks for them.
    Q_INVOKABLE void search(const QString& text);
    // Shows every session again.
    Q_INVOKABLE void clear_search();
    // The session `id` of the history.
    Q_INVOKABLE void open_session(const QString& id);
    Q_INVOKABLE void export_session(const QString& id);
    Q_INVOKABLE void delete_session(const QString& id);
    // The folder the last export wrote to, in the desktop's file manager.
    Q_INVOKABLE void open_exported_folder();

signals:
    void search_text_changed();
    void search_requested(const QString& text);
    void open_requested(const QString& id);
    void export_requested(const QString& id);
    void delete_requested(const QString& id);
    void open_folder_requested();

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
    Q_INVOKABLE void open_session(QObject* window, const QString& id) const;
    Q_INVOKABLE void export_session(QObject* window, const QString& id) const;
    Q_INVOKABLE void delete_session(QObject* window, const QString& id) const;
    Q_INVOKABLE void open_exported_folder(QObject* window) const;
};

}  // namespace vokari::ui
