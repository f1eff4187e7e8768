#pragma once
// The service and key screens' actions: the key dialog's entry, check and save (the Qwen
// workspace first, then the key), its guide, the service picker and the key row of the service
// page. The screens call it and write no key or service state themselves. Each request signal
// fires after the states it depends on are written, and a handler that answers at once (writing
// the save's outcome into the account group before it returns) is read as soon as it returns.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui {

class AccountState;
class GeneralState;
class LabelListModel;
class ServiceRowModel;
class ServicePageState;

class ServiceKeysController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("label_list_model.hpp")
    Q_MOC_INCLUDE("service_row_model.hpp")
    // The window whose account, general and service page groups it writes; the
    // application hears its requests through its signals (MainWindow::service_keys).
    Q_PROPERTY(QObject* window READ window WRITE set_window NOTIFY window_changed)
    // A Save of the Qwen key dialog waits for the workspace's outcome; a second Save does nothing.
    Q_PROPERTY(bool awaiting_workspace READ awaiting_workspace NOTIFY awaiting_workspace_changed)
    // The node picker's rows: the automatic choice as the account names it, then the fixed nodes,
    // in the interface language.
    Q_PROPERTY(vokari::ui::LabelListModel* node_rows READ node_rows CONSTANT)
    // The services in the picker's and the service page's order: Qwen, Doubao, Gemini, OpenAI.
    Q_PROPERTY(vokari::ui::ServiceRowModel* service_rows READ service_rows CONSTANT)

public:
    explicit ServiceKeysController(QObject* parent = nullptr);
    // Without a window: the requests are only signalled.
    ServiceKeysController(AccountState& account, GeneralState& general, ServicePageState& service_page,
                          QObject* parent = nullptr);

    QObject* window() const { return window_; }
    void set_window(QObject* window);
    bool awaiting_workspace() const { return awaiting_workspace_; }
    LabelListModel* node_rows() const { return node_rows_; }
    ServiceRowModel* service_rows() const { return service_rows_; }

    // The key row's button: the dialog for the chosen service, with the stored workspace.
    Q_INVOKABLE void open_key_dialog();
    // The dialog came up: no message of an earlier one, no Save of it still waiting.
    Q_INVOKABLE void begin_key_dialog();
    // What the user typed into the key field, or the workspace field; either clears the message.
    Q_INVOKABLE void edit_key(const QString& text);
    Q_INVOKABLE void edit_workspace(const QString& text);
    // Save (or Return in the key field): checks the trimmed key, saves the Qwen workspace first,
    // then the key, and closes the dialog once the key was stored; else the dialog stays with its
    // message.
    Q_INVOKABLE void submit_key();
    // Cancel or a click outside: the dialog goes and the typed key with it.
    Q_INVOKABLE void close_key_dialog();
    // The dialog went however it closed: the typed key leaves the window's state, and a
    // workspace outcome still to come continues nothing.
    Q_INVOKABLE void forget_typed_key();
    // The web guide to the keys of `service`; the dialog's or the card's earlier failure goes.
    Q_INVOKABLE void open_key_guide(int service);
    // The guide card's failure (its text and the address not opened) goes.
    Q_INVOKABLE void forget_guide_failure();

    // The service page's workspace field: every edit is kept in the window and handed over at
    // once; once saved, the entry goes and the field shows the stored id again
    // (workspace_entry_taken).
    Q_INVOKABLE void edit_workspace_entry(const QString& text);
    // A field made afresh while an earlier field's entry is still being saved takes its outcome.
    Q_INVOKABLE void follow_workspace_entry();

    // The managed service's node picker: the highlight one row down or up (kept on the rows), and
    // the picker closed without a choice.
    Q_INVOKABLE void step_node_highlight(bool down);
    Q_INVOKABLE void dismiss_node_picker();

    // The service picker: closes it; or opens the service page of the settings in its place.
    Q_INVOKABLE void close_service_picker();
    Q_INVOKABLE void open_service_settings();

    // The account page's billing switch, handed on as chosen: the program refuses a change while
    // one may not be made.
    Q_INVOKABLE void request_service_mode(bool managed);
    // What the window's shared actions chose, their states written: handed on to the program.
    void request_service_provider(int provider);
    void request_service_node(int node);

    // The message the dialog shows after a failed check or save (stored in Chinese, shown in the
    // interface language by the dialog).
    static const QString& incomplete_key_message();
    static const QString& invalid_workspace_message();
    static const QString& workspace_failed_message();
    static const QString& key_failed_message();

signals:
    void window_changed();
    void awaiting_workspace_changed();
    // The dialog's key for `service` (0 Doubao, 3 Qwen), trimmed: the handler stores it and
    // writes the save's outcome (key_save_state) before it returns.
    void key_save_requested(int service, const QString& key);
    // The Qwen workspace id as typed: the handler normalises it and writes workspace_save_state
    // (0 saved, 1 invalid, 2 the settings could not be saved).
    void workspace_save_requested(const QString& text);
    // The web guide to the keys of `service` (0 Doubao, 3 Qwen, any other without a service).
    void key_guide_requested(int service);
    void workspace_entry_taken();
    // The service's mode (true the managed service, false the user's own keys), the meeting's
    // service (0 Doubao to 3 Qwen) and the managed service's node (0 automatic, 1 Shanghai,
    // 2 Singapore): the program stores them, or puts the window back where it refuses.
    void service_mode_requested(bool managed);
    void service_provider_requested(int provider);
    void service_node_requested(int node);

private:
    bool ready();
    void attach(AccountState* account, GeneralState* general, ServicePageState* service_page);
    void set_awaiting(bool awaiting);
    bool qwen() const;
    void fail(const QString& message);
    void take_workspace_outcome();
    void store_key();
    void take_entry_outcome();
    void show_node_rows();

    QPointer<QObject> window_;
    QPointer<AccountState> account_;
    QPointer<GeneralState> general_;
    QPointer<ServicePageState> service_page_;
    LabelListModel* node_rows_;
    ServiceRowModel* service_rows_;
    bool awaiting_workspace_ = false;
    bool handing_over_ = false;
    // The service page's entry was handed over and its outcome has not come yet.
    bool entry_pending_ = false;
};

}  // namespace vokari::ui
