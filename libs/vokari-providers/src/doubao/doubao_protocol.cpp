/*
 * Prepares what a doubao translation session needs before its audio flows: the address, the
 * language pair, the encoded start request and a fresh session id; it also turns a failure message
 * into readable text. The functions keep no state of their own and open no connection, so a caller
 * can have each refusal, given back as a ProviderError, before it touches the network. A start
 * request passes through two layers: the outer one fills in kPlatform, the inner one checks
 * platform, voice and target and pairs the voice with its model before encoding.
 */
#include "vokari/providers/doubao/doubao_protocol.hpp"

#include <array>
#include <cstdlib>

#include <fmt/format.h>
#include <openssl/rand.h>

#include "vokari/api/languages.hpp"
#include "vokari/providers/provider_hosts.hpp"
#include "vokari/providers/redact.hpp"

namespace vokari::providers::doubao {

namespace wire = vokari::doubao_wire;

ProviderResult<std::string> translation_endpoint(const std::optional<std::string>& endpoint_override) {
    if (!endpoint_override) return fmt::format("wss://{}{}", hosts::doubao(), kPath);
    // A plain substring search, so the dialogue path is refused wherever it stands in the
    // override. Any other override is returned exactly as given.
    if (endpoint_override->find(kDialoguePath) != std::string::npos) {
        return Err(ProviderError::text_error("dialogue endpoint is not the translation product"));
    }
    return *endpoint_override;
}

ProviderResult<LanguagePair> language_pair(const std::optional<std::string>& source, std::string_view target,
                                           bool mixed_zh_en, bool speech_output) {
    // Mixed mode is decided first: source and target are ignored and the support check is skipped.
    if (mixed_zh_en) return LanguagePair{"zhen", "zhen"};
    // A missing source counts as "zh", so the support check and the start request both see a
    // definite language.
    LanguagePair pair{source.value_or("zh"), std::string(target)};
    if (!api::supports_language_pair(api::ProviderKind::Doubao, speech_output, pair.source, pair.target)) {
        return Err(ProviderError::text_error("unsupported doubao speech language/voice combination"));
    }
    return pair;
}

ProviderResult<wire::Bytes> encode_start_with_voice(std::string_view session_id, std::string_view source,
                                                    std::string_view target, const std::optional<std::string>& voice,
                                                    std::string_view platform) {
    if (platform != "ios" && platform != "macos" && platform != "windows" && platform != "android") {
        return Err(ProviderError::text_error("unsupported source platform"));
    }
    std::optional<SpeakerSetting> speaker;
    // An empty voice means the same as none: no speaker is set. DoubaoProvider::start makes the
    // same test for its speech_output, and the two must agree.
    if (voice && !voice->empty()) {
        std::string model;
        if (*voice == "zh_male_jingqiangkanye_emo_mars_bigtts") {
            model = "seed-tts-1.0";
        } else if (*voice == "zh_female_vv_uranus_bigtts") {
            model = "seed-tts-2.0";
        } else {
            return Err(ProviderError::text_error("unsupported doubao voice"));
        }
        // Only fixed voices bring this limit. The "zhen" target of mixed mode is neither of the
        // two, so it is refused here once a voice is set.
        if (target != "zh" && target != "en") {
            return Err(ProviderError::text_error("doubao fixed voices require a zh or en target"));
        }
        speaker = SpeakerSetting{*voice, std::move(model), false};
    }
    return encode_start_session(session_id, source, target, speaker, platform);
}

ProviderResult<wire::Bytes> encode_start_request(std::string_view session_id, std::string_view source,
                                                 std::string_view target, const std::optional<std::string>& voice) {
    return encode_start_with_voice(session_id, source, target, voice, kPlatform);
}

std::string session_failed_text(wire::ByteView message, std::string_view secret) {
    // Field 1 is the header, which holds the code in field 3 and the text in field 4. A missing
    // code reads as 0, and a text that is absent or not valid UTF-8 leaves "SessionFailed". Code 7
    // with the text "quota" gives "doubao session failed (7): quota".
    auto header = wire::find_bytes_field(message, 1);
    if (!header) return "doubao SessionFailed";
    std::uint64_t code = wire::find_varint_field(*header, 3).value_or(0);
    std::string text = "SessionFailed";
    if (auto m = wire::find_bytes_field(*header, 4); m && wire::is_valid_utf8(*m)) text = wire::text_of(*m);
    return fmt::format("doubao session failed ({}): {}", code, translate::redact_service_text(text, secret));
}

std::string new_session_id() {
    std::array<unsigned char, 16> b{};
    if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) {
        // The id only names the session to the service; a weaker source still serves.
        for (auto& x : b) x = static_cast<unsigned char>(std::rand());
    }
    // Marks the id as a random (version 4) UUID: the high half of byte 6 becomes 4 (0xAB gives
    // 0x4B) and the top two bits of byte 8 become 10 (0xFF gives 0xBF).
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    std::string hex;
    for (std::size_t i = 0; i < b.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping, 36 characters in all.
        if (i == 4 || i == 6 || i == 8 || i == 10) hex += '-';
        hex += fmt::format("{:02x}", b[i]);
    }
    return hex;
}

}  // namespace vokari::providers::doubao
