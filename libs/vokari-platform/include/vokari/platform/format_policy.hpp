#pragma once
// Reading and writing an audio endpoint's lasting format. On Windows the policy-configuration
// interface and an audio client; on Linux the sample format of the null sink or remap source behind
// the endpoint, changed by reloading its module under the same name and properties.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vokari/core/result.hpp"

namespace vokari::platform {

// The bytes of a WAVEFORMATEX (or WAVEFORMATEXTENSIBLE): 18 bytes plus cbSize; equal when the
// bytes are.
struct WaveFormat {
    std::vector<std::uint8_t> bytes;

    static WaveFormat pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits);
    std::uint16_t tag() const { return u16(0); }
    std::uint16_t channels() const { return u16(2); }
    std::uint32_t rate() const { return u32(4); }
    std::uint16_t block_align() const { return u16(12); }
    std::uint16_t bits() const { return u16(14); }
    void set_rate(std::uint32_t v) { put32(4, v); }
    void set_avg_bytes(std::uint32_t v) { put32(8, v); }
    bool operator==(const WaveFormat&) const = default;

private:
    std::uint16_t u16(std::size_t at) const {
        return bytes.size() < at + 2 ? 0 : static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
    }
    std::uint32_t u32(std::size_t at) const {
        return bytes.size() < at + 4 ? 0 : (std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
                                            std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24);
    }
    void put32(std::size_t at, std::uint32_t v) {
        if (bytes.size() < at + 4) return;
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
};

inline WaveFormat WaveFormat::pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    WaveFormat f;
    f.bytes.assign(18, 0);
    const std::uint16_t align = static_cast<std::uint16_t>(channels * (bits / 8));
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        f.bytes[at] = static_cast<std::uint8_t>(v);
        f.bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    put16(0, 1);
    put16(2, channels);
    f.set_rate(rate);
    f.set_avg_bytes(align * rate);
    put16(12, align);
    put16(14, bits);
    return f;
}

class FormatPolicy {
public:
    virtual ~FormatPolicy() = default;
    // AudioFormatUnreadable, or the sound server or the endpoint not there; the message is the
    // line the caller shows ("Read audio format: ...", "Audio format was empty").
    virtual Result<WaveFormat, Error> device_format(std::string_view endpoint_id) = 0;
    virtual Result<WaveFormat, Error> mix_format(std::string_view endpoint_id) = 0;
    // Opens the endpoint's audio client that `supports` asks; AudioFormatUnreadable with the
    // platform's text when it cannot be had.
    virtual Result<void, Error> activate(std::string_view /*endpoint_id*/) { return {}; }
    // Whether the endpoint accepts the format for exclusive use.
    virtual bool supports(std::string_view endpoint_id, const WaveFormat& format) = 0;
    // AudioFormatNotSet (or the sound server or the endpoint not there) with the platform's text.
    virtual Result<void, Error> set_format(std::string_view endpoint_id, const WaveFormat& device,
                                           const WaveFormat& mix) = 0;
};

// Runs the audio engine briefly on each endpoint in its shared format, which must be stereo
// 48 kHz (AudioEngineFormatMismatch, "Audio engine format did not update to stereo 48 kHz").
Result<void, Error> check_engine_format(const std::vector<std::string>& endpoint_ids);

// The system's policy; AudioFormatPolicyUnavailable with the reason when it cannot be had.
Result<std::unique_ptr<FormatPolicy>, Error> open_format_policy();

}  // namespace vokari::platform
