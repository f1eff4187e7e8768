#include "vokari/rtc_desktop/sdk_audio.hpp"

#include <cmath>
#include <cstring>

namespace vokari::rtc_desktop {
namespace {

constexpr std::int32_t kFrames = VOKARI_RTC_BLOCK_FRAMES;

Reply<void> io_off(RtcBridgeState& state) {
    const std::int32_t r = state.api.io(state.api.handle, 0, 0);
    if (r != 0) return Err(bridge_failure(ErrorCode::RtcIo, r));
    return {};
}

Reply<void> venue_matches(const RtcBridgeState& state, bool venue) {
    if (venue != state.venue_hardware.has_value()) return Err(Error(ErrorCode::RtcDeviceOwnerBusy));
    return {};
}

void mark_started(const std::shared_ptr<RtcLink>& link) {
    link->state.store(1);
    if (link->status) link->status->state.store(audio::StreamState::Started);
}

}  // namespace

std::int16_t to_sdk_sample(float x) noexcept {
    if (!std::isfinite(x)) return 0;
    const float clamped = std::fmin(1.0f, std::fmax(-1.0f, x));
    const float scaled = std::round(clamped * 32767.0f);
    return static_cast<std::int16_t>(std::fmin(32767.0f, std::fmax(-32768.0f, scaled)));
}

std::int32_t pull_callback(void* context, std::int16_t* frames, std::int32_t frame_count) noexcept {
    if (!context || !frames || frame_count != kFrames) return -1;
    try {
        std::memset(frames, 0, sizeof(std::int16_t) * kFrames * 2);
        auto* render = static_cast<RenderSlot*>(context);
        auto guard = render->try_lock();
        if (!guard || guard->poisoned() || !(*guard)->has_value()) return 0;
        RenderState& stream = **(*guard);
        float mix[kFrames * 2];
        const std::uint64_t delivered = std::min<std::uint64_t>(stream.queue->render_into(mix, kFrames * 2, 2), kFrames);
        if (stream.monitor.monitor()) stream.mixer.mix_into(mix, kFrames, 2);
        for (std::int32_t i = 0; i < kFrames * 2; ++i) frames[i] = to_sdk_sample(mix[i]);
        stream.link->frames_requested.fetch_add(kFrames);
        stream.link->frames_delivered.fetch_add(delivered);
        stream.link->callbacks.fetch_add(1);
        return static_cast<std::int32_t>(delivered);
    } catch (...) {
        return -1;
    }
}

Reply<SdkDeviceInfo> select_device(RtcBridgeState& state, std::uint32_t direction, const SdkDeviceKey& key) {
    auto devices = list_devices(state.api, direction);
    if (!devices) return Err(devices.error());
    const RtcDeviceInfo* match = nullptr;
    std::size_t matches = 0;
    for (const auto& d : *devices) {
        const std::string& field = key.by == SdkDeviceKey::By::Name ? d.name : d.id;
        if (field == key.text) {
            match = &d;
            ++matches;
        }
    }
    if (matches != 1) return Err(Error(ErrorCode::RtcDeviceMissingOrAmbiguous));
    if (auto off = io_off(state); !off) return Err(off.error());
    const std::int32_t r = state.api.select(state.api.handle, direction, static_cast<std::int32_t>(match->index));
    if (r != 0) {
        state.fail();
        return Err(bridge_failure(ErrorCode::RtcSelect, r));
    }
    (direction == kRecording ? state.recording_device : state.playout_device) = match->name;
    const bool playout = direction == kPlayout;
    return SdkDeviceInfo{match->name, match->id, 48000, static_cast<std::uint16_t>(playout ? 2 : 1), playout};
}

SdkStreamHandle::~SdkStreamHandle() {
    auto body = sdk_command::release_stream(venue_, direction_);
    owner_.submit(std::make_unique<detail::BodyCommand<void>>(std::move(body), [](Reply<void>) {}));
}

SdkStream sdk_device_stream(const RtcOwner& owner, std::uint32_t direction, sdk_command::Opened opened, bool venue) {
    return SdkStream{std::move(opened.device), std::move(opened.link),
                     std::make_shared<SdkStreamHandle>(owner, venue, direction)};
}

namespace sdk_command {

CommandBody<Opened> open_playout(SdkDeviceKey device, std::shared_ptr<audio::PlaybackQueue> queue, bool venue,
                                 std::shared_ptr<audio::SpeakMonitor> monitor,
                                 std::shared_ptr<audio::StreamStatus> status) {
    return [device = std::move(device), queue = std::move(queue), venue, monitor = std::move(monitor),
            status = std::move(status)](RtcBridgeState& state) -> Reply<Opened> {
        if (auto ok = venue_matches(state, venue); !ok) return Err(ok.error());
        {
            auto guard = state.render->lock();
            if (guard.poisoned()) return Err(Error(ErrorCode::RtcRenderState));
            if (guard->has_value()) return Err(Error(ErrorCode::RtcOutputAlreadyOpen));
        }
        auto info = select_device(state, kPlayout, device);
        if (!info) return Err(info.error());
        queue->set_output_format(48000, 2);
        audio::MonitorMixer mixer;
        if (monitor) {
            monitor->set_output_format(48000, 2);
            mixer = audio::MonitorMixer(monitor, 48000);
        }
        auto link = std::make_shared<RtcLink>(status);
        {
            auto guard = state.render->lock();
            if (guard.poisoned()) return Err(Error(ErrorCode::RtcRenderState));
            *guard = RenderState{queue, link, MonitorHandOver(monitor), std::move(mixer)};
        }
        if (auto io = state.apply_io(); !io) {
            state.fail();
            return Err(io.error());
        }
        if (monitor) monitor->set_running(true);
        mark_started(link);
        return Opened{std::move(*info), link};
    };
}

CommandBody<Opened> open_recording(SdkDeviceKey device, std::shared_ptr<audio::CaptureWriter> writer, bool venue,
                                   std::shared_ptr<audio::StreamStatus> status) {
    return [device = std::move(device), writer = std::move(writer), venue,
            status = std::move(status)](RtcBridgeState& state) -> Reply<Opened> {
        if (auto ok = venue_matches(state, venue); !ok) return Err(ok.error());
        if (!writer) return Err(Error(ErrorCode::RtcCaptureWriter));
        auto info = select_device(state, kRecording, device);
        if (!info) return Err(info.error());
        auto link = std::make_shared<RtcLink>(status);
        state.capture = SdkCapture{std::move(*writer), link};
        if (auto io = state.apply_io(); !io) {
            state.fail();
            return Err(io.error());
        }
        mark_started(link);
        return Opened{std::move(*info), link};
    };
}

CommandBody<void> release_stream(bool venue, std::uint32_t direction) {
    return [venue, direction](RtcBridgeState& state) -> Reply<void> {
        if (!venue && state.venue_hardware) {
            // A normal stream released during a venue run: the restore must not bring it back.
            if (direction == kRecording) {
                state.venue_hardware->capture.reset();
            } else {
                state.venue_hardware->render.reset();
            }
            return {};
        }
        if (direction == kRecording) {
            state.capture.reset();
        } else {
            auto guard = state.render->lock();
            if (guard.poisoned()) return Err(Error(ErrorCode::RtcRenderState));
            guard->reset();
        }
        if (auto io = state.apply_io(); !io) {
            state.fail();
            return Err(io.error());
        }
        return {};
    };
}

CommandBody<void> stop_sdk_audio() {
    return [](RtcBridgeState& state) -> Reply<void> {
        if (state.venue_hardware || state.serials[0] != 0 || state.serials[1] != 0) {
            return Err(Error(ErrorCode::RtcMeetingOrVenueActive));
        }
        if (auto off = io_off(state); !off) return Err(off.error());
        std::optional<RenderState> render;
        {
            auto guard = state.render->lock();
            if (guard.poisoned()) return Err(Error(ErrorCode::RtcRenderState));
            render = std::move(*guard);
            guard->reset();
        }
        if (render) render->monitor.give_back();
        std::optional<SdkCapture> capture = std::move(state.capture);
        state.capture.reset();
        state.venue_hardware =
            VenueHardware{std::move(render), state.recording_device, state.playout_device, std::move(capture)};
        return {};
    };
}

CommandBody<void> restore_venue_hardware() {
    return [](RtcBridgeState& state) -> Reply<void> {
        if (!state.venue_hardware) return {};
        // The parked streams stay in the state until they are back, so that a failure on the
        // way ends their links too.
        auto failed = [&state](Error error) -> Reply<void> {
            state.fail();
            state.venue_hardware.reset();
            return Err(std::move(error));
        };
        bool still_open = state.capture.has_value();
        {
            auto guard = state.render->lock();
            if (guard.poisoned()) return failed(Error(ErrorCode::RtcRenderState));
            still_open = still_open || guard->has_value();
        }
        if (still_open) return failed(Error(ErrorCode::RtcVenueStreamStillOpen));
        const VenueHardware& parked = *state.venue_hardware;
        if (parked.capture && parked.recording_device) {
            auto chosen = select_device(state, kRecording, SdkDeviceKey{SdkDeviceKey::By::Name, *parked.recording_device});
            if (!chosen) return failed(chosen.error());
        }
        if (parked.render && parked.playout_device) {
            auto chosen = select_device(state, kPlayout, SdkDeviceKey{SdkDeviceKey::By::Name, *parked.playout_device});
            if (!chosen) return failed(chosen.error());
        }
        VenueHardware back = std::move(*state.venue_hardware);
        state.venue_hardware.reset();
        if (back.capture) {
            back.capture->writer.record_gap_frame();
            state.capture = std::move(back.capture);
        }
        if (back.render) {
            back.render->monitor.hand_over();
            auto guard = state.render->lock();
            if (guard.poisoned()) return Err(Error(ErrorCode::RtcRenderState));
            *guard = std::move(back.render);
        }
        if (auto io = state.apply_io(); !io) {
            state.fail();
            return Err(io.error());
        }
        return {};
    };
}

}  // namespace sdk_command

}  // namespace vokari::rtc_desktop
