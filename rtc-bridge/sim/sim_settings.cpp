/*
 * Fills the simulated SDK's settings from a JSON file named by an environment variable, leaving
 * the defaults for keys the file lacks. Microphone sound may come from a WAV file, which is read
 * whole into memory and reduced to one channel. Errors inside the helpers surface either as false
 * or as exceptions from the JSON library, and load_settings turns both into false. After a failure
 * the settings may be partly changed, so they shouldn't be used.
 */
#include "sim_settings.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

namespace vokari::sim_rtc {
namespace {

// The bytes go through uint8_t because char may be signed and would spread its sign bit: 80 BB 00
// 00 gives 48000. The caller makes sure that four bytes are there.
std::uint32_t le32(const std::string& b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8) |
           (static_cast<std::uint8_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24);
}
std::uint16_t le16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8));
}

// A 16-bit PCM WAV at 48 kHz; the first channel is kept.
bool read_wav(const std::string& path, std::vector<std::int16_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return false;
    std::uint16_t channels = 0, bits = 0, format = 0;
    std::uint32_t rate = 0;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const std::uint32_t size = le32(bytes, at + 4);
        const std::size_t body = at + 8;
        // A chunk that claims more bytes than the file has makes the whole file invalid, so the
        // reads below stay inside `bytes`.
        if (body + size > bytes.size()) return false;
        if (id == "fmt " && size >= 16) {
            format = le16(bytes, body);
            channels = le16(bytes, body + 2);
            rate = le32(bytes, body + 4);
            bits = le16(bytes, body + 14);
        } else if (id == "data") {
            // The format fields are still zero if no "fmt " chunk came first, so such a file is
            // refused here.
            if (format != 1 || bits != 16 || channels == 0 || rate != 48000) return false;
            // For stereo, 1920 bytes make 480 frames; a partial frame at the end is dropped.
            const std::size_t frames = size / (2u * channels);
            out.resize(frames);
            for (std::size_t i = 0; i < frames; ++i) out[i] = static_cast<std::int16_t>(le16(bytes, body + i * 2 * channels));
            // An empty data chunk is a failure, because an empty sample list would select the
            // tone.
            return !out.empty();
        }
        // RIFF chunks are padded to an even length: a chunk of 5 bytes is followed by one pad
        // byte.
        at = body + size + (size & 1);
    }
    return false;
}

std::vector<SimDevice> devices_of(const nlohmann::json& list) {
    std::vector<SimDevice> out;
    // A device without a name or an id throws, which load_settings answers with false.
    for (const auto& d : list) out.push_back({d.at("name").get<std::string>(), d.at("id").get<std::string>()});
    return out;
}

}  // namespace

bool load_settings(SimSettings& settings) {
    const char* path = std::getenv("VOKARI_SIM_RTC_SETTINGS");
    // No file named is a success, with the defaults kept.
    if (!path || !*path) return true;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    try {
        const auto doc = nlohmann::json::parse(in);
        if (doc.contains("playout_devices")) settings.playout = devices_of(doc.at("playout_devices"));
        if (doc.contains("recording_devices")) settings.recording = devices_of(doc.at("recording_devices"));
        if (doc.contains("hub")) {
            const auto hub = doc.at("hub").get<std::string>();
            // The last colon splits host from port, so a host that contains colons itself stays
            // whole.
            const auto colon = hub.rfind(':');
            if (colon == std::string::npos) return false;
            settings.hub_host = hub.substr(0, colon);
            settings.hub_port = static_cast<std::uint16_t>(std::stoul(hub.substr(colon + 1)));
        }
        if (doc.contains("recording")) {
            const auto& rec = doc.at("recording");
            if (rec.contains("tone_hz")) settings.tone_hz = rec.at("tone_hz").get<double>();
            if (rec.contains("level")) settings.tone_level = rec.at("level").get<double>();
            if (rec.contains("wav") && !read_wav(rec.at("wav").get<std::string>(), settings.recording_samples)) {
                return false;
            }
        }
        if (doc.contains("playout_record")) settings.playout_record = doc.at("playout_record").get<std::string>();
        if (doc.contains("service_init_fails")) settings.service_init_fails = doc.at("service_init_fails").get<bool>();
        if (doc.contains("remote_stall")) {
            const auto& stall = doc.at("remote_stall");
            settings.stall_after_s = stall.at("after_s").get<double>();
            // A negative delay means no stall, which a file expresses by leaving out
            // "remote_stall".
            if (settings.stall_after_s < 0) return false;
            if (stall.contains("blocks")) settings.stall_blocks = stall.at("blocks").get<std::size_t>();
            if (settings.stall_blocks == 0) return false;
        }
    } catch (...) {
        return false;
    }
    return true;
}

}  // namespace vokari::sim_rtc
