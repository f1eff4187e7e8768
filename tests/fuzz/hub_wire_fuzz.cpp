// What crosses the loopback media hub's connections, as one side reads it from its socket: the
// bytes are cut into messages by their heads, and each body is read by its type's reader.
// Whatever the bytes, nothing may crash, and what a reader accepts is written back by the writer
// into a body that reads as the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vokari/rtc_hub/wire.hpp"

namespace {

namespace wire = vokari::rtc_hub::wire;

void read_body(wire::Type type, const std::vector<std::uint8_t>& body) {
    switch (type) {
        case wire::Type::Hello: {
            const auto hello = wire::parse_hello(body);
            if (!hello) return;
            const auto again = wire::parse_hello(wire::hello_body(hello->uid, hello->channel, hello->token));
            if (!again || again->uid != hello->uid || again->channel != hello->channel || again->token != hello->token)
                std::abort();
            return;
        }
        case wire::Type::Audio: {
            const auto audio = wire::parse_audio(body);
            if (!audio) return;
            if (audio->pcm.size() != static_cast<std::size_t>(audio->frames) * audio->channels) std::abort();
            const auto again = wire::parse_audio(
                wire::audio_body(audio->uid, audio->rate, audio->channels, audio->frames, audio->timestamp_ms,
                                 audio->pcm.data()));
            if (!again || again->pcm != audio->pcm || again->timestamp_ms != audio->timestamp_ms) std::abort();
            return;
        }
        case wire::Type::Renew: {
            std::string token;
            (void)wire::Reader(body).text(token);
            return;
        }
        case wire::Type::Renewed: (void)wire::parse_renewed(body); return;
        default: return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    while (size - at >= 5) {
        std::uint8_t head[5];
        std::memcpy(head, data + at, 5);
        at += 5;
        const auto parsed = wire::parse_head(head);
        // The reader gives up on the connection here, as on a body cut short.
        if (!parsed || size - at < parsed->body_length) return 0;
        const std::vector<std::uint8_t> body(data + at, data + at + parsed->body_length);
        at += parsed->body_length;
        read_body(parsed->type, body);
    }
    return 0;
}
