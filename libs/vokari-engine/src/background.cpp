// The small tasks the engine loop hands its waiting to, so that it never waits for a session.
#include "engine_state.hpp"

namespace vokari::engine::detail {
namespace {

Task<drive::DriveResult> placeholder_outcome(Direction direction) {
    co_return InputConverter::preset(ProviderKind::Doubao, direction, 16000, 2560);
}

Task<void> retire_direction_task(DirectionHandle handle, Clock::duration limit) {
    const auto deadline = Clock::now() + limit;
    auto waker = Waker::make(co_await boost::asio::this_coro::executor);
    handle.add_waker(waker);
    // The task is looked at before the timer, so one that has finished is taken even late.
    for (;;) {
        if (handle.is_finished()) co_return;
        if (Clock::now() >= deadline) break;
        (void)co_await waker->wait_until(deadline);
    }
    handle.abort();
    (void)co_await handle.join();
}

Task<void> relay_captions(Receiver<CaptionEvent> input, Sender<RelayedCaption> captions, audio::GenerationCell counter,
                          std::uint64_t generation) {
    // One waker for the whole loop: a receive that waits allocates nothing.
    auto waker = Waker::make(co_await boost::asio::this_coro::executor);
    while (auto caption = co_await input.receive(waker)) {
        if (!audio::holds(counter, generation)) continue;
        // Arguments of a coroutine call inside co_await are named first: GCC 12 destroys an
        // aggregate temporary there twice.
        RelayedCaption relayed{generation, std::move(*caption)};
        const bool sent = co_await captions.send(std::move(relayed));
        if (!sent) co_return;
    }
}

}  // namespace

DirectionHandle spawn_placeholder(const Executor& executor, Direction direction) {
    return spawn(executor, placeholder_outcome(direction));
}

JoinHandle<Unit> spawn_retirement(const Executor& executor, DirectionHandle handle, Clock::duration limit) {
    return spawn(executor, retire_direction_task(std::move(handle), limit));
}

Sender<CaptionEvent> spawn_engine_worker_task(const Executor& executor, Sender<RelayedCaption> captions,
                                              audio::GenerationCell counter, std::uint64_t generation) {
    auto [tx, rx] = make_channel<CaptionEvent>(kCaptionRelayCapacity);
    (void)spawn(executor, relay_captions(std::move(rx), std::move(captions), std::move(counter), generation));
    return tx;
}

Task<void> poll_direction_pair(DirectionHandle speak, DirectionHandle listen) {
    auto waker = Waker::make(co_await boost::asio::this_coro::executor);
    speak.add_waker(waker);
    listen.add_waker(waker);
    while (!speak.is_finished() || !listen.is_finished()) co_await waker->wait();
}

Task<bool> join_directions_within(DirectionHandle speak, DirectionHandle listen, Clock::duration limit) {
    const auto deadline = Clock::now() + limit;
    auto waker = Waker::make(co_await boost::asio::this_coro::executor);
    speak.add_waker(waker);
    listen.add_waker(waker);
    // The join is looked at before the timer on every wake-up.
    for (;;) {
        if (speak.is_finished() && listen.is_finished()) co_return true;
        if (Clock::now() >= deadline) co_return false;
        (void)co_await waker->wait_until(deadline);
    }
}

}  // namespace vokari::engine::detail
