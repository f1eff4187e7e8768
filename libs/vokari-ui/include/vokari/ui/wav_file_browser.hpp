#pragma once
// The creation page's WAV file dialog: one folder at a time, its sub-folders and its .wav files,
// listed on the UI thread like any file dialog. Only the chosen file's reading leaves the thread.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui {

class RowListModel;

class WavFileBrowser : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString folder READ folder NOTIFY listing_changed)
    Q_MOC_INCLUDE("in_place_rows.hpp")
    // { name, path, folder: bool } rows: "..", then folders, then WAV files, each sorted by name;
    // each entry told by its path, so listing the folder again touches only what changed on disk.
    Q_PROPERTY(vokari::ui::RowListModel* entries READ entries CONSTANT)

public:
    // Opens at the folder of the file last taken in this run, or at home when there is none or it
    // is gone.
    explicit WavFileBrowser(QObject* parent = nullptr);

    QString folder() const { return folder_; }
    RowListModel* entries() const { return entries_; }

    // Shows `path` when it is a readable folder; false (and no change) otherwise.
    Q_INVOKABLE bool open(const QString& path);
    // Lists the shown folder again, as it is now (when it is gone, the folder of the file last
    // taken, else home): the dialog shows what is on disk each time it opens, not what was there
    // the first time.
    Q_INVOKABLE void reload();
    // The entry at `row` taken: a folder is shown (an empty answer), a file's path is the answer
    // and its folder the one later dialogs start in; a row past the list does nothing.
    Q_INVOKABLE QString open_entry(int row);

signals:
    // A folder was listed (another one, or the same one again).
    void listing_changed();

private:
    QString folder_;
    RowListModel* entries_;
};

}  // namespace vokari::ui
