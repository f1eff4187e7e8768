#pragma once
// A rebuild that is too slow for the UI thread and asked for in bursts (a search on every
// keystroke): each request restarts a quiet period; when it ends, the newest request's build runs
// on a worker thread, and what it returns runs on the UI thread unless a newer request or the
// owner's end came in the meantime. Made and used on the UI thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

namespace vokari::ui {

class DebouncedRebuild {
public:
    // Runs on the UI thread with the build's result.
    using Delivery = std::function<void()>;
    // Runs on a worker thread; may block (on a lock, on a long scan).
    using Build = std::function<Delivery()>;

    explicit DebouncedRebuild(std::chrono::milliseconds quiet);
    ~DebouncedRebuild();
    DebouncedRebuild(const DebouncedRebuild&) = delete;
    DebouncedRebuild& operator=(const DebouncedRebuild&) = delete;

    void request(Build build);
    // How many builds were started; for the tests.
    std::uint64_t builds_started() const;
    // Build threads of any owner that have not ended yet, their owners gone or not; for the tests.
    static std::size_t builds_running();

private:
    struct Shared {
        std::atomic<std::uint64_t> generation{0};
        std::atomic<std::uint64_t> started{0};
    };
    void start_build();
    static void build_and_deliver(const std::shared_ptr<Shared>& shared, Build build, std::uint64_t generation);

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::unique_ptr<QTimer> timer_;
    Build pending_;
};

}  // namespace vokari::ui
