#pragma once
// The start handshake of a follower thread: the starter waits, without a time limit, for the
// thread's first pass; a thread that ends (or fails) before it makes the start fail.
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "vokari/core/result.hpp"

namespace vokari::devices {

// Sent once after the first pass; later sends do nothing. Released unsent, it tells the
// starter that the thread ended early.
class ReadySignal {
public:
    struct State;
    explicit ReadySignal(std::shared_ptr<State> state) : state_(std::move(state)) {}
    ReadySignal(ReadySignal&&) noexcept = default;
    ReadySignal& operator=(ReadySignal&&) noexcept;
    ~ReadySignal();
    void send();

private:
    void finish(bool signalled);
    std::shared_ptr<State> state_;
};

// Starts `body` on a thread named `name` and waits for its ready signal. Errors:
// "<label>: <system error>" when no thread can be made, "<label> exited during initialization"
// when it ends first. A failure of the body after that is logged as "<label> exited: <text>".
Result<std::thread, Error> start_follower(const std::string& name, const std::string& label,
                                          std::function<void(ReadySignal)> body);

// Joins, unless called on the thread itself.
void join_follower(std::thread& thread);

}  // namespace vokari::devices
