#include "vokari/audio_host/capture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace vokari::audio_host {

Status read_capture_packets(PacketSource& source, std::uint32_t buffer_frames, const PacketSink& sink,
                            const StopChecks& stops) {
    static const std::array<float, 1024> kZeros{};
    while (true) {
        if (stops.stop_requested() || stops.parent_exited()) return {};
        if (stops.target_exited && stops.target_exited()) return Err(failure("selected process exited"));
        const Wake wake = source.wait(kEventWait);
        if (wake == Wake::TimedOut) continue;
        if (wake != Wake::Signalled) return Err(failure("capture event wait failed"));
        for (int n = 0; n < kPacketsPerWake; ++n) {
            VOKARI_TRY(const std::uint32_t size, source.next_packet_size());
            if (size == 0) break;
            VOKARI_TRY(const CapturePacket packet, source.get_buffer());
            if (packet.frames > buffer_frames) {
                (void)source.release_buffer(packet.frames);
                return Err(failure("capture packet exceeded negotiated buffer"));
            }
            if (packet.flags & kFlagDiscontinuity) sink.mark_discontinuity();
            const std::uint64_t samples = std::uint64_t{packet.frames} * kCaptureChannels;
            if (packet.flags & kFlagSilent) {
                for (std::uint64_t done = 0; done < samples;) {
                    const std::uint64_t n = std::min<std::uint64_t>(kZeros.size(), samples - done);
                    sink.write(kZeros.data(), n);
                    done += n;
                }
            } else if (packet.frames != 0) {
                if (packet.data == nullptr || reinterpret_cast<std::uintptr_t>(packet.data) % 4 != 0) {
                    (void)source.release_buffer(packet.frames);
                    return Err(failure("invalid float capture buffer"));
                }
                sink.write(packet.data, samples);
            }
            VOKARI_TRY_STATUS(source.release_buffer(packet.frames));
        }
    }
}

Result<std::string, Error> to_mono_s16le(std::span<const float> samples, std::uint16_t channels) {
    if (channels == 0 || samples.size() % channels != 0) return Err(failure("incomplete audio frame"));
    std::string out;
    out.reserve(samples.size() / channels * 2);
    for (std::size_t i = 0; i < samples.size(); i += channels) {
        float sum = -0.0f;
        for (std::size_t c = 0; c < channels; ++c) sum += samples[i + c];
        const float mean = sum / static_cast<float>(channels);
        std::int16_t value = 0;
        if (!std::isnan(mean)) {
            const float scaled = std::clamp(mean, -1.0f, 1.0f) * 32767.0f;
            value = static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
        }
        const auto bits = static_cast<std::uint16_t>(value);
        out.push_back(static_cast<char>(bits & 0xFF));
        out.push_back(static_cast<char>(bits >> 8));
    }
    return out;
}

audio::CaptureSink output_sink(std::shared_ptr<std::atomic<bool>> stop_output, OutputWrite write) {
    return [stop_output = std::move(stop_output), write = std::move(write)](audio::CaptureBlock block) {
        if (!audio::gate::is_open(block) || stop_output->load(std::memory_order_acquire)) return;
        auto pcm = to_mono_s16le(block.samples, block.channels);
        if (!pcm || !write(*pcm)) stop_output->store(true, std::memory_order_release);
    };
}

}  // namespace vokari::audio_host
