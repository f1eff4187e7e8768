#include "vokari/cables/signal_check.hpp"

#include <cmath>
#include <optional>
#include <thread>

#include "vokari/audio/playback.hpp"
#include "vokari/cables/cable_fault.hpp"
#include "vokari/cables/resolve.hpp"

namespace vokari::cables {

void SignalMeter::add(const float* samples, std::size_t count) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < count; ++i) {
        totals_.sum_of_squares += static_cast<double>(samples[i]) * static_cast<double>(samples[i]);
    }
    totals_.samples += count;
    heard_.notify_all();
}

void SignalMeter::reset() {
    std::lock_guard lock(mutex_);
    totals_ = {};
}

SignalMeter::Reading SignalMeter::read() const {
    std::lock_guard lock(mutex_);
    return totals_;
}

bool SignalMeter::wait_heard(std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return heard_.wait_for(lock, limit, [this] { return totals_.samples > 0; });
}

double SignalMeter::Reading::level() const {
    // A meter that heard nothing counts as one silent sample.
    const double n = samples == 0 ? 1.0 : static_cast<double>(samples);
    return std::sqrt(sum_of_squares / n);
}

std::vector<float> test_tone(std::uint32_t rate, std::uint64_t first, std::uint64_t end) {
    std::vector<float> out;
    if (end <= first || rate == 0) return out;
    out.reserve(end - first);
    const float r = static_cast<float>(rate);
    for (std::uint64_t i = first; i < end; ++i) out.push_back(std::sin(static_cast<float>(i) * 2764.6016f / r) * 0.2f);
    return out;
}

Result<audio::AudioStream, Error> open_signal_meter(const audio::AudioController& controller,
                                                   const audio::AudioDevice& capture,
                                                   std::shared_ptr<SignalMeter> meter) {
    audio::CaptureSink sink = [meter = std::move(meter)](audio::CaptureBlock block) {
        if (!audio::gate::is_open(block)) return;
        meter->add(block.samples.data(), block.samples.size());
    };
    return controller.request(audio::DeviceSelection::id(capture.id), audio::DeviceDirection::Input, std::move(sink),
                              nullptr, nullptr);
}

Result<void, Error> verify_cable_isolation(const CableRoutes& routes, const CheckTiming& timing) {
    auto controller = audio::AudioController::shared();
    if (!controller) return Err(controller.error());
    auto capture_list = controller->list_devices(audio::DeviceDirection::Input);
    if (!capture_list) return Err(capture_list.error());
    auto render_list = controller->list_devices(audio::DeviceDirection::Output);
    if (!render_list) return Err(render_list.error());
    auto cables = resolve_cables(routes, *capture_list, *render_list);
    if (!cables) return Err(cables.error());
    const CablePair& speak = cables->first;
    const CablePair& listen = cables->second;
    if (listen.render.rate != listen.capture.rate) {
        return Err(cable_fault_error(CableFault::HifiRatesDiffer));
    }

    const std::shared_ptr<SignalMeter> meters[2] = {std::make_shared<SignalMeter>(), std::make_shared<SignalMeter>()};
    auto speak_capture = open_signal_meter(*controller, speak.capture, meters[0]);
    if (!speak_capture) return Err(speak_capture.error());
    auto listen_capture = open_signal_meter(*controller, listen.capture, meters[1]);
    if (!listen_capture) return Err(listen_capture.error());
    // Both sides run before the clock of the check starts; one that stays silent is the busy case.
    const auto first_audio_by = std::chrono::steady_clock::now() + timing.first_audio;
    for (const auto& m : meters) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(first_audio_by - std::chrono::steady_clock::now());
        if (left.count() > 0) (void)m->wait_heard(left);
    }

    const audio::AudioDevice* renders[2] = {&speak.render, &listen.render};
    for (int k = 0; k < 2; ++k) {
        const audio::AudioDevice& render = *renders[k];
        auto queue = audio::PlaybackQueue::create(3ull * render.rate, 1000, 1000);
        auto output = controller->request_output(audio::DeviceSelection::id(render.id), queue);
        if (!output) return Err(output.error());

        std::this_thread::sleep_for(timing.settle);
        for (const auto& m : meters) m->reset();
        std::this_thread::sleep_for(timing.quiet_window);
        for (const auto& m : meters) {
            const auto r = m->read();
            if (r.samples == 0 || r.level() > kQuietLimit) return Err(cable_fault_error(CableFault::Busy));
        }

        for (const auto& m : meters) m->reset();
        const std::uint32_t rate = output->rate();
        const auto tone = test_tone(rate, 0, rate);
        queue->push(tone);
        std::this_thread::sleep_for(timing.tone_window);
        if (meters[k]->read().level() < kSignalFloor || meters[1 - k]->read().level() > kCrosstalkLimit) {
            return Err(cable_fault_error(CableFault::SignalFailed));
        }
    }
    return {};
}

}  // namespace vokari::cables
