#pragma once
// The fixed messages of the voice pages by their codes: the reference audio's checks and the
// training page's outcomes. Codes without a message read as empty.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui {

QString reference_message(int code, bool english);
QString creation_message(int code, bool english);
// What is known of the voice in the chosen Doubao slot (2 ready, 3 training, 4 failed, else none).
QString training_state_message(int state, bool english);

class VoicePageTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit VoicePageTexts(QObject* parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE QString reference(int code, bool english) const { return reference_message(code, english); }
    Q_INVOKABLE QString creation(int code, bool english) const { return creation_message(code, english); }
    Q_INVOKABLE QString training_state(int state, bool english) const { return training_state_message(state, english); }
};

}  // namespace vokari::ui
