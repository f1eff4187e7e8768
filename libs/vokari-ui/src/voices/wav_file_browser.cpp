#include "vokari/ui/wav_file_browser.hpp"

#include "in_place_rows.hpp"

#include <QDir>
#include <QFileInfo>
#include <QVariantMap>

namespace vokari::ui {

namespace {

// The folder of the file last taken in this run, as a file dialog remembers it: every dialog made
// later starts there while it is still on disk. Dialogs live on the UI thread only.
QString& last_taken_folder() {
    static QString folder;
    return folder;
}

}  // namespace

WavFileBrowser::WavFileBrowser(QObject* parent) : QObject(parent), entries_(new RowListModel(this)) {
    entries_->set_roles({QStringLiteral("name"), QStringLiteral("path"), QStringLiteral("folder")});
    entries_->set_key(QStringLiteral("path"));
    if (!open(last_taken_folder())) open(QDir::homePath());
}

bool WavFileBrowser::open(const QString& path) {
    QDir dir(path);
    if (path.isEmpty() || !dir.exists() || !dir.isReadable()) return false;
    const QString canonical = dir.canonicalPath();
    QVariantList rows;
    auto row = [](const QString& name, const QString& at, bool is_folder) {
        return QVariantMap{{"name", name}, {"path", at}, {"folder", is_folder}};
    };
    QDir shown(canonical);
    if (shown.cdUp()) rows.push_back(row(QStringLiteral(".."), shown.path(), true));
    const QDir listing(canonical);
    const auto folders = listing.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& f : folders) rows.push_back(row(f.fileName(), f.absoluteFilePath(), true));
    const auto files = listing.entryInfoList({QStringLiteral("*.wav"), QStringLiteral("*.WAV")}, QDir::Files | QDir::Readable,
                                             QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& f : files) rows.push_back(row(f.fileName(), f.absoluteFilePath(), false));
    folder_ = canonical;
    entries_->set_rows(QVariant(rows));
    emit listing_changed();
    return true;
}

void WavFileBrowser::reload() {
    if (!open(folder_) && !open(last_taken_folder())) open(QDir::homePath());
}

QString WavFileBrowser::open_entry(int row) {
    const QVariantMap entry = entries_->get(row);
    const QString path = entry.value(QStringLiteral("path")).toString();
    if (!entry.value(QStringLiteral("folder")).toBool()) {
        if (!path.isEmpty()) last_taken_folder() = folder_;
        return path;
    }
    open(path);
    return {};
}

}  // namespace vokari::ui
