#pragma once
// The fixed messages of the voice pages by their codes: the reference audio's checks and the
// training page's outcomes. Codes without a message read as empty.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui {

QString reference_message(int code, bool english);
QString creation_message(int code, bool english);

class VoicePageTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit VoicePageTexts(QObject* parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE QString reference(int code, bool english) const { return reference_message(code, english); }
    Q_INVOKABLE QString creation(int code, bool english) const { return creation_message(code, english); }
};

}  // namespace vokari::ui
