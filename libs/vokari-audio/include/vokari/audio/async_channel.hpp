#pragma once
// A bounded multi-producer channel between tasks of an Asio runtime (and plain threads that
// only try to send). The channel closes for the receiver once every sender has been released
// and everything sent before has been received; it closes for the senders when the receiver is
// released. Instantiated for the audio engine's message types only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

namespace vokari::audio {

enum class TrySend : std::uint8_t { Queued, Full, Closed };

namespace detail {
template <class T>
struct ChannelCore;
template <class T>
struct SenderGuard;
}  // namespace detail

template <class T>
class Receiver;

template <class T>
class Sender {
public:
    Sender() = default;

    // Never waits. The value is moved from only when it was queued.
    TrySend try_send(T& value) const;
    // Waits for room; false (the value dropped) when the receiver is gone.
    boost::asio::awaitable<bool> send(T value) const;
    bool is_closed() const;
    explicit operator bool() const { return guard_ != nullptr; }

private:
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> make_channel(const boost::asio::any_io_executor& executor,
                                                          std::size_t capacity);
    std::shared_ptr<detail::SenderGuard<T>> guard_;
};

template <class T>
class Receiver {
public:
    Receiver() = default;
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& o) noexcept {
        if (this != &o) {
            close();
            core_ = std::move(o.core_);
        }
        return *this;
    }
    ~Receiver() { close(); }

    // The next message, or nothing once the channel is closed and empty.
    boost::asio::awaitable<std::optional<T>> recv();
    // Closes the channel for the senders; what was queued is dropped.
    void close();

private:
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> make_channel(const boost::asio::any_io_executor& executor,
                                                          std::size_t capacity);
    std::shared_ptr<detail::ChannelCore<T>> core_;
};

// capacity 0 is taken as 1.
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(const boost::asio::any_io_executor& executor, std::size_t capacity);

}  // namespace vokari::audio
