#pragma once
// Facts about the platform that the screens read; the main window keeps `windows_platform` equal
// to its own root property. `windows_platform` is a layout switch (Linux runs the Windows screens
// on stand-ins); what the system itself does is in `PlatformFacts`, which texts read instead.
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace vokari::ui {

// What the platform's own facilities are, so that each text names what is true where it runs.
struct PlatformFacts {
    enum class KeyProtection : int { WindowsDpapi, UserKeyFile };
    enum class CableInstaller : int { WindowsDriverSetup, SoundServerModules };
    enum class SoundSettings : int { WindowsSettings, Pavucontrol };
    KeyProtection key_protection = KeyProtection::WindowsDpapi;
    CableInstaller cable_installer = CableInstaller::WindowsDriverSetup;
    SoundSettings sound_settings = SoundSettings::WindowsSettings;
    bool sound_settings_installed = true;  // the settings panel's program is there to be opened
    bool operator==(const PlatformFacts&) const = default;
};

class PlatformInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // True: scroll views use the program's own page scroll bar instead of the toolkit's.
    Q_PROPERTY(bool windows_platform READ windows_platform WRITE follow_windows_platform NOTIFY
                   windows_platform_changed)
    // The platform's facts, by the values of the enums below.
    Q_PROPERTY(int key_protection READ key_protection NOTIFY facts_changed)
    Q_PROPERTY(int cable_installer READ cable_installer NOTIFY facts_changed)
    Q_PROPERTY(int sound_settings READ sound_settings NOTIFY facts_changed)
    Q_PROPERTY(bool sound_settings_installed READ sound_settings_installed NOTIFY facts_changed)

public:
    enum KeyProtection { WindowsDpapi = int(PlatformFacts::KeyProtection::WindowsDpapi),
                         UserKeyFile = int(PlatformFacts::KeyProtection::UserKeyFile) };
    Q_ENUM(KeyProtection)
    enum CableInstaller { WindowsDriverSetup = int(PlatformFacts::CableInstaller::WindowsDriverSetup),
                          SoundServerModules = int(PlatformFacts::CableInstaller::SoundServerModules) };
    Q_ENUM(CableInstaller)
    enum SoundSettings { WindowsSettings = int(PlatformFacts::SoundSettings::WindowsSettings),
                         Pavucontrol = int(PlatformFacts::SoundSettings::Pavucontrol) };
    Q_ENUM(SoundSettings)

    explicit PlatformInfo(QObject* parent = nullptr);

    static PlatformInfo* instance(QQmlEngine* engine);

    bool windows_platform() const { return windows_platform_; }
    // Takes the shell's windows_platform, which this copy follows (the main window hands it on).
    void follow_windows_platform(bool on);

    const PlatformFacts& facts() const { return facts_; }
    void set_facts(const PlatformFacts& facts);
    int key_protection() const { return int(facts_.key_protection); }
    int cable_installer() const { return int(facts_.cable_installer); }
    int sound_settings() const { return int(facts_.sound_settings); }
    bool sound_settings_installed() const { return facts_.sound_settings_installed; }

signals:
    void windows_platform_changed();
    void facts_changed();

private:
    // This build shows the Windows device names and behaves as the Windows program does.
    bool windows_platform_ = true;
    PlatformFacts facts_;
};

}  // namespace vokari::ui
