#pragma once
// Carries the main window's signals to the application's handlers: the window's interface
// component makes one and fires it with the callback's number and arguments.
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace vokari::ui {

class CallbackRelay : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using Sink = std::function<void(int callback, const QVariantList& args)>;

    explicit CallbackRelay(QObject* parent = nullptr);

    void set_sink(Sink sink);

    // Without a sink (a window made without the facade) firing does nothing.
    Q_INVOKABLE void fire(int callback, const QVariantList& args);

private:
    Sink sink_;
};

}  // namespace vokari::ui
