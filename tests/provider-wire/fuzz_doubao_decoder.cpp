// Service replies are outside input: every reader must survive any bytes.
#include <cstddef>
#include <cstdint>

#include "vokari/provider_wire/doubao_wire.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vokari::doubao_wire;
    // The input is viewed as is, with no length check first, so empty and truncated messages reach
    // every reader.
    ByteView msg(data, size);
    (void)decode_varint(msg);
    (void)find_event_code(msg);
    (void)find_bytes_field(msg, 4);
    // Splitting fails on malformed input, so only a successful split is walked, one level into
    // nested messages.
    if (auto fields = split_fields(msg)) {
        for (const auto& f : *fields) {
            if (f.kind == FieldKind::Bytes) (void)split_fields(f.bytes);
        }
    }
    (void)read_subtitle_event(msg);
    (void)parse_translation_response(msg);
    AudioByteCarry carry;
    (void)carry_odd_byte(carry, audio_bytes(msg));
    (void)carry_odd_byte(carry, msg);
    (void)is_valid_utf8(msg);
    return 0;
}
