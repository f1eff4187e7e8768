#pragma once
// The handle of one provider session: the engine's PCM goes in without waiting, close() is the
// one stop signal for the session's writer and reader tasks.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "vokari/core/async_channel.hpp"
#include "vokari/providers/events.hpp"
#include "vokari/providers/provider_error.hpp"

namespace vokari::providers {

using async::make_channel;
using async::Poll;
using async::Receiver;
using async::Sender;
using async::TrySend;

inline constexpr std::size_t kPcmChannelCapacity = 128;
inline constexpr std::size_t kEventChannelCapacity = 64;

// The stop signal of one connection, shared by its tasks. Every connection has a flag of its
// own, so closing an old connection is final: a later connection never clears it again.
class ClosedFlag {
public:
    ClosedFlag() : v_(std::make_shared<State>()) {}
    bool is_set() const { return v_->set.load(); }
    // Sets the flag and answers whether it was set already. Whoever sets it wakes the watchers,
    // so that a task waiting on its socket sees the close at once instead of polling for it.
    bool set() const {
        const bool was = v_->set.exchange(true);
        if (!was) v_->wake_all();
        return was;
    }
    void clear() const { v_->set.store(false); }
    bool same_as(const ClosedFlag& o) const { return v_ == o.v_; }

    // Called, from the thread that sets the flag, every time it goes from clear to set; a
    // watcher that answers false is gone and is dropped. It must not wait.
    void watch(std::function<bool()> on_set) const {
        std::lock_guard lock(v_->mutex);
        v_->watchers.push_back(std::move(on_set));
    }

    // Notifies the task's waker when the flag is set, for as long as the waker lives.
    void wake_on_set(const async::WakerPtr& waker) const {
        watch([weak = std::weak_ptr<async::Waker>(waker)] {
            auto held = weak.lock();
            if (held) held->notify();
            return held != nullptr;
        });
    }

private:
    struct State {
        std::atomic<bool> set{false};
        std::mutex mutex;
        std::vector<std::function<bool()>> watchers;
        void wake_all() {
            std::lock_guard lock(mutex);
            std::erase_if(watchers, [](const std::function<bool()>& wake) { return !wake(); });
        }
    };
    std::shared_ptr<State> v_;
};

using EventSender = Sender<ProviderEvent>;
using EventReceiver = Receiver<ProviderEvent>;

// The engine makes one per drive session and keeps the receiver.
inline std::pair<EventSender, EventReceiver> make_event_channel(std::size_t capacity = kEventChannelCapacity) {
    return make_channel<ProviderEvent>(capacity);
}

// The sending end of one connection's PCM channel, tied to that connection's closed flag.
class PcmSender {
public:
    PcmSender(Sender<PcmBuffer> sender, ClosedFlag flag) : sender_(std::move(sender)), flag_(std::move(flag)) {}
    const ClosedFlag& flag() const { return flag_; }
    TrySend try_send(PcmBuffer pcm) { return sender_.try_send(std::move(pcm)); }

private:
    Sender<PcmBuffer> sender_;
    ClosedFlag flag_;
};

using PcmReceiver = Receiver<PcmBuffer>;

// A new connection's PCM channel (128 buffers). The writer takes the receiver; the sender goes to
// ProviderSession::attach_writer.
inline std::pair<PcmSender, PcmReceiver> make_pcm_channel(ClosedFlag flag, std::size_t capacity = kPcmChannelCapacity) {
    auto [tx, rx] = make_channel<PcmBuffer>(capacity);
    return {PcmSender(std::move(tx), std::move(flag)), std::move(rx)};
}

class ProviderSession {
public:
    static std::shared_ptr<ProviderSession> create() { return std::make_shared<ProviderSession>(); }
    ProviderSession() = default;
    ProviderSession(const ProviderSession&) = delete;
    ProviderSession& operator=(const ProviderSession&) = delete;

    // The flag that a new connection's tasks obey. It becomes the session's flag when that
    // connection's writer is attached; until then close() does not reach it.
    static ClosedFlag new_connection_flag() { return ClosedFlag{}; }

    // Installs the new connection's sender (dropping the previous one, whose writer then sees the
    // end of its input), closes the previous connection for good and opens the handle again.
    void attach_writer(PcmSender sender);

    // Never waits; the buffer is released on every failure.
    ProviderStatus send_pcm(PcmBuffer pcm);

    // Idempotent.
    void close();
    bool is_closed() const;
    // The flag of the connection in effect.
    ClosedFlag closed_flag() const;

private:
    mutable std::mutex pcm_lock_;  // "pcm lock"
    std::optional<PcmSender> sender_;
    mutable std::mutex flag_lock_;  // guards only the swap of the flag handle
    ClosedFlag closed_;
};

}  // namespace vokari::providers
