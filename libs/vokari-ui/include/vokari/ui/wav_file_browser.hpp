#pragma once
// The creation page's WAV file dialog: one folder at a time, its sub-folders and its .wav files,
// listed on the UI thread like any file dialog. Only the chosen file's reading leaves the thread.
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui {

class WavFileBrowser : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString folder READ folder NOTIFY listing_changed)
    // { name, path, folder: bool } rows: "..", then folders, then WAV files, each sorted by name.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY listing_changed)

public:
    explicit WavFileBrowser(QObject* parent = nullptr);

    QString folder() const { return folder_; }
    QVariantList entries() const { return entries_; }

    // Shows `path` when it is a readable folder; false (and no change) otherwise.
    Q_INVOKABLE bool open(const QString& path);
    // Lists the shown folder again, as it is now (the home folder when it is gone): the dialog
    // shows what is on disk each time it opens, not what was there the first time.
    Q_INVOKABLE void reload();

signals:
    void listing_changed();

private:
    QString folder_;
    QVariantList entries_;
};

}  // namespace vokari::ui
