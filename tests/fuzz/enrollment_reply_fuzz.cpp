// What the voice cloning services answer: the first two bytes are the HTTP status (big-endian,
// modulo 1000), the third says whether the request created a voice (bit 0) and which region's
// voice it was (bit 1), the rest is the body. It is read as the clients read it: the reply rules,
// then Qwen's created voice and Doubao's voice status. Whatever the bytes, nothing may crash,
// every error's text is non-empty UTF-8 without the API key, and what is accepted belongs to
// the scope and the slot that were asked about.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vokari/core/utf8.hpp"
#include "vokari/providers/enrollment/doubao_enrollment.hpp"
#include "vokari/providers/enrollment/qwen_enrollment.hpp"

namespace {

namespace enrollment = vokari::providers::voice_enrollment;
using vokari::providers::DoubaoVoiceSlot;
using vokari::providers::QwenRegion;
using vokari::providers::QwenVoiceScope;

constexpr std::string_view kKey = "sk-fuzz0123456789secret";

void require_error_text(const vokari::Error& error) {
    const std::string& text = error.message;
    if (text.empty() || vokari::utf8::first_error(text) || text.find(kKey) != std::string::npos) {
        std::fprintf(stderr, "an error text that is empty, not UTF-8 or holds the key: %s\n", text.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const unsigned status = static_cast<unsigned>((data[0] << 8 | data[1]) % 1000);
    const bool policy = (data[2] & 1) != 0;
    const std::string_view body(reinterpret_cast<const char*>(data) + 3, size - 3);

    auto reply = enrollment::read_reply(status, body, kKey, policy);
    if (!reply) {
        require_error_text(reply.error());
        return 0;
    }
    const QwenVoiceScope scope{(data[2] & 2) != 0 ? QwenRegion::Intl : QwenRegion::Beijing, "ws-fuzz"};
    if (reply->is_object()) {
        if (auto output = reply->find("output"); output != reply->end()) {
            auto voice = enrollment::qwen::parse_created_voice(*output, scope, policy);
            if (!voice) {
                require_error_text(voice.error());
            } else if (!(voice->scope == scope) || voice->voice_id.empty()) {
                std::abort();
            }
        }
    }
    const DoubaoVoiceSlot slot{DoubaoVoiceSlot::Prepaid{"S_fuzz"}};
    auto status_read = enrollment::doubao::parse_voice_status(*reply, slot, policy);
    if (!status_read) {
        require_error_text(status_read.error());
        return 0;
    }
    if (!(status_read->slot == slot)) std::abort();
    if (auto cloned = status_read->to_cloned_voice(); !cloned) require_error_text(cloned.error());
    return 0;
}
