#pragma once
// The history page's actions: the one writer of the page's search text, and the way the screens
// open, export and delete a session and open the export's folder. The screens call it and write
// no history state themselves; the application hears each action through its signal, a search
// after the text is written, so a handler reads the state as the controller left it.
//
// Each window holds one (the window's `history_controller`); the application reaches it through
// MainWindow::history_controller.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui {

class HistoryController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The session lists' search text as typed.
    Q_PROPERTY(QString search_text READ search_text NOTIFY search_text_changed)
    // The SubRip file the last export wrote, while the record view offers to open its folder;
    // empty when none.
    Q_PROPERTY(QString exported_file READ exported_file NOTIFY exported_file_changed)

public:
    explicit HistoryController(QObject* parent = nullptr) : QObject(parent) {}

    QString search_text() const { return search_text_; }
    // Shows `text` as the search without asking for the lists: for a window whose lists come
    // with it (a test's start, a screenshot).
    void set_search_text(const QString& text);
    QString exported_file() const { return exported_file_; }
    // The application's: an export that wrote `path`, or (empty) another record opened or deleted.
    void set_exported_file(const QString& path);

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
    void exported_file_changed();
    void search_requested(const QString& text);
    void open_requested(const QString& id);
    void export_requested(const QString& id);
    void delete_requested(const QString& id);
    void open_folder_requested();

private:
    QString search_text_;
    QString exported_file_;
};

}  // namespace vokari::ui
