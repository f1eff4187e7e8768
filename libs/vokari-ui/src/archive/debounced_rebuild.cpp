#include "vokari/ui/debounced_rebuild.hpp"

#include <QTimer>
#include <QtGlobal>

#include <exception>
#include <system_error>
#include <thread>

#include "vokari/ui/main_window.hpp"

namespace vokari::ui {

namespace {

std::atomic<std::size_t> g_running{0};

}  // namespace

DebouncedRebuild::DebouncedRebuild(std::chrono::milliseconds quiet) : timer_(std::make_unique<QTimer>()) {
    timer_->setSingleShot(true);
    timer_->setInterval(static_cast<int>(quiet.count()));
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { start_build(); });
}

DebouncedRebuild::~DebouncedRebuild() {
    // A build still running delivers nothing once its owner is gone.
    shared_->generation.fetch_add(1);
}

void DebouncedRebuild::request(Build build) {
    shared_->generation.fetch_add(1);
    pending_ = std::move(build);
    timer_->start();
}

std::uint64_t DebouncedRebuild::builds_started() const { return shared_->started.load(); }

std::size_t DebouncedRebuild::builds_running() { return g_running.load(); }

void DebouncedRebuild::start_build() {
    if (!pending_) return;
    Build build = std::move(pending_);
    pending_ = nullptr;
    const std::uint64_t generation = shared_->generation.load();
    shared_->started.fetch_add(1);
    ++g_running;
    try {
        std::thread([shared = shared_, build = std::move(build), generation]() mutable {
            build_and_deliver(shared, std::move(build), generation);
            --g_running;
        }).detach();
    } catch (const std::system_error& e) {
        --g_running;
        qWarning("VOKARI_UI rebuild failed: %s", e.what());
    }
}

// Takes the build by value: what it holds is gone before its thread counts itself ended.
void DebouncedRebuild::build_and_deliver(const std::shared_ptr<Shared>& shared, Build build, std::uint64_t generation) {
    Delivery delivery;
    try {
        delivery = build();
    } catch (const std::exception& e) {
        qWarning("VOKARI_UI rebuild failed: %s", e.what());
        return;
    } catch (...) {
        qWarning("VOKARI_UI rebuild failed");
        return;
    }
    if (!delivery || shared->generation.load() != generation) return;
    (void)post_to_ui([shared, delivery = std::move(delivery), generation] {
        if (shared->generation.load() == generation) delivery();
    });
}

}  // namespace vokari::ui
