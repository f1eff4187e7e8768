#pragma once
// Translation of texts that the application builds at run time (written in Chinese) into the
// interface language, through a translator that the application installs.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;

namespace vokari::ui {

class RuntimeTextBridge : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool to_english READ to_english WRITE set_to_english NOTIFY to_english_changed)
    Q_PROPERTY(bool enabled READ enabled WRITE set_enabled NOTIFY enabled_changed)
    // Changes whenever a translation may come out differently. QML does not see what a C++ call
    // reads, so a binding passes it to translate(): `RuntimeTextBridge.translate(t, RuntimeTextBridge.revision)`.
    Q_PROPERTY(int revision READ revision NOTIFY revision_changed)

public:
    // (text, to_english) -> text
    using Translator = std::function<QString(const QString&, bool)>;

    explicit RuntimeTextBridge(QObject* parent = nullptr);

    static RuntimeTextBridge* instance(QQmlEngine* engine);

    bool to_english() const { return to_english_; }
    void set_to_english(bool on);
    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    int revision() const { return revision_; }

    // Installs the application's translator; every binding that used the bridge evaluates again.
    void set_translate_text(Translator translator);

    // The text in the interface language: unchanged while the bridge is not enabled, empty while
    // it is enabled without a translator. `revision` is only there for the binding to depend on.
    Q_INVOKABLE QString translate(const QString& text, int revision = 0) const;

signals:
    void to_english_changed();
    void enabled_changed();
    void revision_changed();

private:
    void bump_revision();

    bool to_english_ = false;
    bool enabled_ = false;
    int revision_ = 0;
    Translator translator_;
};

}  // namespace vokari::ui
