#pragma once
// The history page's actions: the one writer of the page's search text, and the way the screens
// open, export and delete a session and open the export's folder. The screens call it and write
// no history state themselves; the application hears each action through its signal, a search
// after the text is written, so a handler reads the state as the controller left it.
//
// Each window holds one, beside its history state (the window's `history_controller`); the
// application reaches it through MainWindow::history_controller.
#include "vokari/ui/history_state.hpp"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui {

class HistoryController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The history state it writes; given once, by the window that holds both.
    Q_PROPERTY(vokari::ui::HistoryState* state READ state WRITE set_state NOTIFY state_changed)
    Q_PROPERTY(QString search_text READ search_text NOTIFY search_text_changed)

public:
    explicit HistoryController(QObject* parent = nullptr) : QObject(parent) {}
    explicit HistoryController(HistoryState& state, QObject* parent = nullptr);

    HistoryState* state() const { return state_; }
    void set_state(HistoryState* state);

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
    void state_changed();
    void search_text_changed();
    void search_requested(const QString& text);
    void open_requested(const QString& id);
    void export_requested(const QString& id);
    void delete_requested(const QString& id);
    void open_folder_requested();

private:
    QPointer<HistoryState> state_;
    QMetaObject::Connection text_follows_;
};

}  // namespace vokari::ui
