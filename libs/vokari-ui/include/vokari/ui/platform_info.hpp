#pragma once
// Facts about the platform that the screens read; the main window keeps `windows_platform` equal
// to its own root property.
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace vokari::ui {

class PlatformInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // True: scroll views use the program's own page scroll bar instead of the toolkit's.
    Q_PROPERTY(bool windows_platform READ windows_platform WRITE set_windows_platform NOTIFY
                   windows_platform_changed)

public:
    explicit PlatformInfo(QObject* parent = nullptr);

    static PlatformInfo* instance(QQmlEngine* engine);

    bool windows_platform() const { return windows_platform_; }
    void set_windows_platform(bool on);

signals:
    void windows_platform_changed();

private:
    // This build shows the Windows device names and behaves as the Windows program does.
    bool windows_platform_ = true;
};

}  // namespace vokari::ui
