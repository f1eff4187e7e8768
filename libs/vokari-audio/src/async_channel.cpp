// The bounded async channel on Asio's concurrent channel. Asio's close() discards what is still
// buffered, so the end of the stream travels in band: the last sender to go sets a flag and
// pushes an empty wake-up message, and the receiver reports the end only once nothing is left.
// Asio's cancel path builds default messages that GCC 12 takes for uninitialised reads.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "vokari/audio/async_channel.hpp"

#include <atomic>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "vokari/audio/capture.hpp"
#include "vokari/audio/monitor.hpp"
#include "vokari/audio/worker.hpp"

namespace vokari::audio {

namespace detail {

template <class T>
struct ChannelCore {
    using Message = std::optional<T>;  // empty: the wake-up of the last sender leaving
    using Channel = boost::asio::experimental::concurrent_channel<void(boost::system::error_code, Message)>;

    ChannelCore(const boost::asio::any_io_executor& executor, std::size_t capacity) : channel(executor, capacity) {}

    Channel channel;
    std::atomic<bool> senders_gone{false};
};

template <class T>
struct SenderGuard {
    explicit SenderGuard(std::shared_ptr<ChannelCore<T>> c) : core(std::move(c)) {}
    ~SenderGuard() {
        core->senders_gone.store(true, std::memory_order_seq_cst);
        // Fails only when the buffer is full, and then the receiver checks the flag once it
        // has drained the buffer.
        core->channel.try_send(boost::system::error_code{}, typename ChannelCore<T>::Message{});
    }
    std::shared_ptr<ChannelCore<T>> core;
};

}  // namespace detail

template <class T>
TrySend Sender<T>::try_send(T& value) const {
    if (!guard_) return TrySend::Closed;
    auto& channel = guard_->core->channel;
    typename detail::ChannelCore<T>::Message message(std::in_place, std::move(value));
    if (channel.try_send(boost::system::error_code{}, std::move(message))) return TrySend::Queued;
    // A refused message is left untouched by the channel: hand it back.
    value = std::move(*message);
    return channel.is_open() ? TrySend::Full : TrySend::Closed;
}

namespace {

// The coroutines take their state as parameters, which live in the coroutine frame: a handle
// released before the coroutine first runs cannot leave it dangling.
template <class T>
boost::asio::awaitable<bool> send_through(std::shared_ptr<detail::SenderGuard<T>> guard, T value) {
    if (!guard) co_return false;
    auto [ec] = co_await guard->core->channel.async_send(
        boost::system::error_code{}, typename detail::ChannelCore<T>::Message(std::in_place, std::move(value)),
        boost::asio::as_tuple(boost::asio::use_awaitable));
    co_return !ec;
}

template <class T>
boost::asio::awaitable<std::optional<T>> receive_from(std::shared_ptr<detail::ChannelCore<T>> core) {
    using Message = typename detail::ChannelCore<T>::Message;
    if (!core) co_return std::nullopt;
    for (;;) {
        Message got;
        auto take = [&got](boost::system::error_code ec, Message m) {
            if (!ec) got = std::move(m);
        };
        if (core->channel.try_receive(take)) {
            if (got) co_return std::move(got);
            continue;
        }
        if (core->senders_gone.load(std::memory_order_seq_cst)) {
            // Whatever was sent before the last sender left is visible now.
            if (core->channel.try_receive(take)) {
                if (got) co_return std::move(got);
                continue;
            }
            co_return std::nullopt;
        }
        auto [ec, message] = co_await core->channel.async_receive(boost::asio::as_tuple(boost::asio::use_awaitable));
        if (ec) co_return std::nullopt;
        if (message) co_return std::move(message);
    }
}

}  // namespace

template <class T>
boost::asio::awaitable<bool> Sender<T>::send(T value) const {
    // The guard copy keeps this sender counted while the send waits.
    return send_through<T>(guard_, std::move(value));
}

template <class T>
bool Sender<T>::is_closed() const {
    return !guard_ || !guard_->core->channel.is_open();
}

template <class T>
boost::asio::awaitable<std::optional<T>> Receiver<T>::recv() {
    return receive_from<T>(core_);
}

template <class T>
void Receiver<T>::close() {
    if (core_) {
        core_->channel.close();
        core_.reset();
    }
}

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(const boost::asio::any_io_executor& executor, std::size_t capacity) {
    auto core = std::make_shared<detail::ChannelCore<T>>(executor, capacity == 0 ? 1 : capacity);
    Sender<T> sender;
    sender.guard_ = std::make_shared<detail::SenderGuard<T>>(core);
    Receiver<T> receiver;
    receiver.core_ = std::move(core);
    return {std::move(sender), std::move(receiver)};
}

#define VOKARI_AUDIO_CHANNEL(T)                                                                                   \
    template class Sender<T>;                                                                                     \
    template class Receiver<T>;                                                                                   \
    template std::pair<Sender<T>, Receiver<T>> make_channel<T>(const boost::asio::any_io_executor&, std::size_t);

VOKARI_AUDIO_CHANNEL(TranslatedAudio)
VOKARI_AUDIO_CHANNEL(PlaybackCommand)
VOKARI_AUDIO_CHANNEL(MonitorFeedMessage)
VOKARI_AUDIO_CHANNEL(CaptureBlock)

#undef VOKARI_AUDIO_CHANNEL

}  // namespace vokari::audio
