#pragma once
// The custom-voice pages' form: what the user types into the training form and the library's
// query, and the switches beside them (prepaid slot or postpaid name, the reference audio's
// language, the retraining consent). The pages call it and write no voice state themselves; the
// application reads the form when it is asked to train or query.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui {

class VoicesState;

class VoicesController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The window whose voices group it writes.
    Q_PROPERTY(QObject* window READ window WRITE set_window NOTIFY window_changed)

public:
    explicit VoicesController(QObject* parent = nullptr);
    explicit VoicesController(VoicesState& voices, QObject* parent = nullptr);

    QObject* window() const { return window_; }
    void set_window(QObject* window);

    // The training form's fields as typed.
    Q_INVOKABLE void edit_display_name(const QString& text);
    Q_INVOKABLE void edit_voice_name(const QString& text);
    Q_INVOKABLE void edit_reference_text(const QString& text);
    Q_INVOKABLE void edit_preview_text(const QString& text);
    // The library query's slot or custom name as typed.
    Q_INVOKABLE void edit_slot_text(const QString& text);
    // Doubao's voice by a postpaid custom name (true) or an existing prepaid slot.
    Q_INVOKABLE void choose_postpaid(bool postpaid);
    // The reference recording is English (true) or Chinese.
    Q_INVOKABLE void choose_english_audio(bool english);
    // The consent to spend a training attempt on an unused voice, given or taken back.
    Q_INVOKABLE void toggle_retrain_confirmed();

signals:
    void window_changed();

private:
    bool ready();

    QPointer<QObject> window_;
    VoicesState* voices_ = nullptr;
};

}  // namespace vokari::ui
