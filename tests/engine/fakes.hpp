/*
 * Each fake splits into an object that the code under test owns and a shared state struct that the
 * test keeps. The test sets answers in the state before or during a call, then reads the counters,
 * which outlive the fake. Provider calls take the state's mutex briefly and never hold it across a
 * wait; waiting calls poll an atomic flag instead. A successful start leaves its event sender in
 * the state, where the test picks it up to send events, and close() normally drops it again.
 */
#pragma once
// In-process stand-ins that the engine's unit tests drive by hand: a provider whose events the
// test sends, and a transport that counts its calls. (The end-to-end tests use the real
// providers against the fake services instead.)
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "vokari/engine/meeting_transport.hpp"

namespace vokari::engine::test {

struct FakeProviderState {
    std::mutex mutex;
    std::vector<PcmPacket> packets;
    // Empty before the first successful start, and after a close() unless `keep_events_on_close`
    // is set.
    std::optional<EventSender> events;  // the sender of the latest start
    int starts = 0;
    int reconnects = 0;
    int closes = 0;
    bool started = false;
    // What start answers; none: start waits until `release_start` is set (or is cancelled).
    std::optional<ProviderResult<SessionAudioFormat>> start_result =
        ProviderResult<SessionAudioFormat>(SessionAudioFormat{std::chrono::milliseconds(80), 16000, 16000, true});
    std::optional<ProviderResult<SessionAudioFormat>> reconnect_result;
    std::shared_ptr<std::atomic<bool>> release_start = std::make_shared<std::atomic<bool>>(false);
    // What a start that waited answers once released; none: it succeeds.
    std::optional<ProviderResult<SessionAudioFormat>> released_result;
    std::optional<ProviderError> send_error;
    // The session's reader outlives close() (its events channel stays open).
    bool keep_events_on_close = false;
    // A queue that makes senders wait: try_send_audio refuses while `room` is unset, send_audio
    // waits for it.
    bool send_may_wait = false;
    std::shared_ptr<std::atomic<bool>> room = std::make_shared<std::atomic<bool>>(true);
    std::atomic<int> waiting_sends{0};

    std::size_t packet_count() {
        std::lock_guard lock(mutex);
        return packets.size();
    }
    // Hands out a copy taken under the lock, so a close() on another thread can't empty the
    // optional while the caller is using it.
    std::optional<EventSender> sender() {
        std::lock_guard lock(mutex);
        return events;
    }
};

class FakeProvider final : public TranslationProvider {
public:
    explicit FakeProvider(std::shared_ptr<FakeProviderState> state) : state_(std::move(state)) {}
    ~FakeProvider() override { close(); }

    Task<ProviderResult<SessionAudioFormat>> start(ProviderStartRequest, EventSender events) override {
        std::optional<ProviderResult<SessionAudioFormat>> result;
        {
            std::lock_guard lock(state_->mutex);
            ++state_->starts;
            // The answer is copied out so that the lock is gone before the loop below suspends.
            // Changing `start_result` after this point doesn't affect a start already waiting.
            result = state_->start_result;
        }
        // Polls every 5 ms until released. A start with a preset answer skips the loop, and
        // setting `release_start` beforehand lets an unset answer through without waiting.
        while (!result && !state_->release_start->load()) {
            const auto wake = Clock::now() + std::chrono::milliseconds(5);
            co_await sleep_until(wake);
        }
        if (!result) {
            std::lock_guard lock(state_->mutex);
            result = state_->released_result;
        }
        if (!result) result = ProviderResult<SessionAudioFormat>(SessionAudioFormat{std::chrono::milliseconds(80), 16000, 16000, true});
        std::lock_guard lock(state_->mutex);
        // A failed start keeps neither the sender nor `started`, so sender() doesn't offer the
        // events of a session that never began.
        if (*result) {
            state_->events = std::move(events);
            state_->started = true;
        }
        co_return *result;
    }
    Task<ProviderResult<SessionAudioFormat>> reconnect(ProviderStartRequest request, EventSender events) override {
        std::optional<ProviderResult<SessionAudioFormat>> preset;
        {
            std::lock_guard lock(state_->mutex);
            ++state_->reconnects;
            preset = state_->reconnect_result;
        }
        // Closing must come before the new sender is stored, because close() resets `events`. It
        // also means that each reconnect adds one to `closes`.
        close();
        if (preset) {
            if (*preset) {
                std::lock_guard lock(state_->mutex);
                state_->events = std::move(events);
            }
            co_return *preset;
        }
        // Without a preset the reconnect behaves as a new start, so it raises `starts` as well as
        // `reconnects` and can wait in the same way.
        co_return co_await start(std::move(request), std::move(events));
    }
    providers::ProviderStatus try_send_audio(PcmPacket packet) override {
        std::lock_guard lock(state_->mutex);
        // A set `send_error` wins over a full queue, and neither refusal records the packet.
        if (state_->send_error) return Err(*state_->send_error);
        if (!state_->room->load()) return Err(ProviderError::message_error("input queue full"));
        state_->packets.push_back(std::move(packet));
        return {};
    }
    Task<providers::ProviderStatus> send_audio(PcmPacket packet) override {
        if (state_->send_may_wait && !state_->room->load()) {
            // The count drops in a destructor, so it is also corrected when the waiting coroutine
            // is destroyed before room appears.
            struct Waiting {
                std::atomic<int>& count;
                ~Waiting() { --count; }
            } waiting{state_->waiting_sends};
            ++state_->waiting_sends;
            while (!state_->room->load()) {
                const auto wake = Clock::now() + std::chrono::milliseconds(5);
                co_await sleep_until(wake);
            }
        }
        // Room is checked again here, so a send can still be refused if the flag was cleared after
        // the wait ended.
        co_return try_send_audio(std::move(packet));
    }
    bool send_may_wait() const override { return state_->send_may_wait; }
    void close() override {
        std::lock_guard lock(state_->mutex);
        ++state_->closes;
        // The session's reader goes away with its connection.
        if (!state_->keep_events_on_close) state_->events.reset();
    }

private:
    std::shared_ptr<FakeProviderState> state_;
};

// Has no lock, unlike the provider's state, so a test must not read the counters while another
// thread is calling the transport.
struct FakeTransportState {
    int starts = 0;
    int stops = 0;
    int stop_nows = 0;
    int sends = 0;
    bool query = false;
    std::optional<ProviderError> start_error;
};

class FakeTransport final : public MeetingTransport {
public:
    explicit FakeTransport(std::shared_ptr<FakeTransportState> state) : state_(std::move(state)) {}

    Task<ProviderResult<SessionAudioFormat>> start_direction(ProviderStartRequest, EventSender) override {
        ++state_->starts;
        if (state_->start_error) co_return Err(*state_->start_error);
        // These values differ from the fake provider's 80 ms and 16000 output, so a test can tell
        // which fake answered.
        co_return SessionAudioFormat{std::chrono::milliseconds(100), 16000, 24000, true};
    }
    providers::ProviderStatus try_send(PcmPacket) override {
        ++state_->sends;
        return {};
    }
    Task<providers::ProviderStatus> send(PcmPacket) override {
        ++state_->sends;
        co_return providers::ProviderStatus{};
    }
    bool query() override { return state_->query; }
    void stop_now() override { ++state_->stop_nows; }

private:
    std::shared_ptr<FakeTransportState> state_;
};

inline providers::TokenUsage total_usage(double total) {
    providers::TokenUsage u;
    u.total_tokens = total;
    return u;
}

// The size is in bytes, not samples, and the content is all zeros.
inline PcmPacket pcm(std::size_t bytes, std::uint32_t rate = 16000) {
    return PcmPacket{providers::make_pcm(std::vector<std::uint8_t>(bytes, 0)), rate, 1};
}

}  // namespace vokari::engine::test
