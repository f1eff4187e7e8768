#pragma once
// Turns the change signals of window states, which carry no sender's identity, into one call:
// inside the change, or once on the next turn of the event loop for all the changes of a turn.
#include <QObject>

#include <functional>

namespace vokari::ui::detail {

class StateRelay : public QObject {
    Q_OBJECT
public:
    explicit StateRelay(std::function<void()> on_change, bool next_turn = false, QObject* parent = nullptr)
        : QObject(parent), on_change_(std::move(on_change)), next_turn_(next_turn) {}

    // Listens to the change signal of `property` of `holder`; false when it has none.
    bool listen(QObject* holder, const char* property);

public slots:
    void changed();

private:
    std::function<void()> on_change_;
    bool next_turn_;
    bool scheduled_ = false;
};

}  // namespace vokari::ui::detail
