/*
 * Plays the service's side of a speech translation session, with its own small protobuf writer and
 * reader. Each binary frame reaches on_message, which takes the event code from field 2 and acts
 * on it: 100 records the requested voice and opens or refuses the session, 200 counts audio and
 * may trigger captions, and 102 ends the session. The Script decides each reply. Connection states
 * and recorded voices share conns.lock, which is held while a frame is handled.
 */
#include "vokari/peers/doubao_peer.hpp"

#include <cstring>
#include <string_view>

#include "vokari/peers/peer_media.hpp"

namespace vokari::peers {
namespace {

// Just enough protobuf for the service's replies.
struct Pb {
    std::string b;
    // Low seven bits go first, and the high bit marks that more bytes follow: 300 becomes 0xAC
    // 0x02. Zero still writes one byte.
    Pb& varint(std::uint64_t v) {
        while (v >= 0x80) {
            b.push_back(static_cast<char>(v | 0x80));
            v >>= 7;
        }
        b.push_back(static_cast<char>(v));
        return *this;
    }
    Pb& num(int field, std::uint64_t v) { return varint(static_cast<std::uint64_t>(field) << 3).varint(v); }
    // Wire type 2: key, length, then the raw bytes. The payload may be the b of another Pb, which
    // is how messages are nested.
    Pb& bytes(int field, const std::string& payload) {
        varint(static_cast<std::uint64_t>(field) << 3 | 2).varint(payload.size());
        b += payload;
        return *this;
    }
    // Wire type 5, four raw bytes. walk_fields stops at such a field, so the readers below can't
    // see it or anything after it in the same message.
    Pb& f32(int field, float f) {
        varint(static_cast<std::uint64_t>(field) << 3 | 5);
        char raw[4];
        std::memcpy(raw, &f, 4);
        b.append(raw, 4);  // the test machines are little-endian, as the wire is
        return *this;
    }
};

std::string failed(const DoubaoPeer::Failure& f) {
    return Pb().bytes(1, Pb().num(3, f.code).bytes(4, f.message).b).num(2, 153).b;
}

// The two halves add up to the total: 10 tokens are reported as 5 in, 5 out and 10 in all.
std::string usage_report(float tokens) {
    Pb list;
    list.bytes(1, Pb().bytes(1, "input_audio_tokens").f32(2, tokens / 2).b);
    list.bytes(1, Pb().bytes(1, "output_audio_tokens").f32(2, tokens / 2).b);
    list.bytes(1, Pb().bytes(1, "total_tokens").f32(2, tokens).b);
    return Pb().bytes(1, Pb().num(3, 20000000).bytes(5, list.b).b).num(2, 154).b;
}

// Reads field 2 of a message whose fields are all varint or length-delimited.
// Walks the top-level fields of message `m` until `take` (field, wire type, varint value,
// payload) returns true; stops at anything malformed or of another wire type.
template <class Take>
void walk_fields(const std::string& m, Take take) {
    std::size_t i = 0;
    // Fails when the bytes run out before a final one, or after ten bytes that all have the high
    // bit set.
    auto read = [&](std::uint64_t& v) {
        v = 0;
        for (int shift = 0; i < m.size() && shift < 64; shift += 7) {
            auto c = static_cast<unsigned char>(m[i++]);
            v |= static_cast<std::uint64_t>(c & 0x7F) << shift;
            if (!(c & 0x80)) return true;
        }
        return false;
    };
    while (i < m.size()) {
        std::uint64_t tag = 0, v = 0;
        // The second varint is the value for wire type 0 and the payload length for wire type 2,
        // so both can be read before the type is known.
        if (!read(tag) || !read(v)) return;
        const std::uint64_t wire = tag & 7;
        if (wire == 0) {
            if (take(tag >> 3, wire, v, std::string_view())) return;
        } else if (wire == 2) {
            // Compared with what is left rather than as i + v, which could wrap around for a huge
            // length.
            if (v > m.size() - i) return;
            if (take(tag >> 3, wire, v, std::string_view(m).substr(i, static_cast<std::size_t>(v)))) return;
            i += static_cast<std::size_t>(v);
        } else {
            return;
        }
    }
}

// The value of varint field `field` at the top of message `m`.
std::optional<std::uint64_t> varint_field(const std::string& m, std::uint64_t field) {
    std::optional<std::uint64_t> value;
    walk_fields(m, [&value, field](std::uint64_t f, std::uint64_t wire, std::uint64_t v, std::string_view) {
        if (wire != 0 || f != field) return false;
        value = v;
        return true;
    });
    return value;
}

std::uint64_t event_code(const std::string& m) { return varint_field(m, 2).value_or(0); }

// The payload of length-delimited field `field` at the top of message `m`; empty when absent.
std::string text_field(const std::string& m, std::uint64_t field) {
    std::string text;
    walk_fields(m, [&text, field](std::uint64_t f, std::uint64_t wire, std::uint64_t, std::string_view payload) {
        if (wire != 2 || f != field) return false;
        // Copied because the view points into `m`, which may be a temporary, as in the nested
        // calls in on_message.
        text = std::string(payload);
        return true;
    });
    return text;
}

}  // namespace

struct DoubaoPeer::Impl {
    struct Connection {
        AnswerPace pace;
        bool english_source = false;  // StartSession's request names English as the source
    };
    DoubaoPeer* owner = nullptr;
    Script script;
    ConnectionStates<Connection> conns;
    std::vector<SessionVoice> voices;  // under conns.lock

    void send_captions(WsConnection& c) {
        // Follows the latest StartSession on this connection. The caller holds conns.lock.
        const bool swap = script.answer_in_session_languages && conns.of(c).english_source;
        for (const auto& given : script.captions) {
            const Caption caption = swap ? Caption{given.translation, given.source} : given;
            // An interim subtitle holding the first half of the source, counted in bytes: "Hello"
            // gives "He". The full text follows under 652.
            c.send_binary(Pb().num(2, 651).bytes(4, caption.source.substr(0, caption.source.size() / 2)).b);
            c.send_binary(Pb().num(2, 652).bytes(4, caption.source).b);
            c.send_binary(Pb().num(2, 654).bytes(4, caption.translation).b);
            // Chunks of odd length, as the service sends them.
            std::string pcm = tone(script.tone_ms, 16000);
            // The division comes before the |, which makes a and b odd. For 3200 bytes, 1066 | 1
            // gives two chunks of 1067, and the third takes the remaining 1066.
            std::size_t a = pcm.size() / 3 | 1, b = a;
            c.send_binary(Pb().num(2, 352).bytes(3, pcm.substr(0, a)).b);
            c.send_binary(Pb().num(2, 352).bytes(3, pcm.substr(a, b)).b);
            c.send_binary(Pb().num(2, 352).bytes(3, pcm.substr(a + b)).b);
            c.send_binary(Pb().num(2, 655).bytes(4, caption.translation).b);
        }
        if (script.tokens_per_report > 0) c.send_binary(usage_report(script.tokens_per_report));
    }

    void on_message(WsConnection& c, const ReceivedFrame& frame) {
        if (frame.text) return;
        std::lock_guard guard(conns.lock);
        switch (event_code(frame.data)) {
            case 100:
                conns.of(c).english_source = text_field(text_field(frame.data, 6), 2).starts_with("en");
                // Recorded before the script's refusals, so session_voices also lists starts that
                // were ignored or failed.
                voices.push_back({text_field(text_field(frame.data, 6), 4),
                                  varint_field(text_field(frame.data, 6), 7).value_or(0) == 1});
                // The first setting that applies wins, in this order: silent, close, drop, fail.
                if (script.silent) return;
                if (script.close_on_start) {
                    c.close(*script.close_on_start, "start refused");
                    return;
                }
                if (script.drop_on_start) {
                    c.drop();
                    return;
                }
                if (script.fail_start) {
                    c.send_binary(failed(*script.fail_start));
                    return;
                }
                owner->send_after(c, Pb().bytes(1, Pb().num(3, 20000000).b).num(2, 150).b, true, script.setup_delay);
                return;
            case 200: {
                Connection& state = conns.of(c);
                // With the default of 3, the first two audio frames return here and the third is
                // answered; a repeat_after_audio of 2 then answers the fifth and seventh. The
                // count belongs to the connection, and a new StartSession does not reset it.
                if (!state.pace.answer(script.audio_before_captions, script.answer_again_after, script.repeat_after_audio)) return;
                send_captions(c);
                if (!state.pace.first()) return;
                // With both settings on, the failure frame goes out ahead of the close.
                if (script.fail_after_captions) c.send_binary(failed(*script.fail_after_captions));
                if (script.close_after_captions) c.close(*script.close_after_captions, "peer closing");
                return;
            }
            case 102:
                if (!script.finish_answers) return;
                if (script.tokens_per_report > 0) c.send_binary(usage_report(script.tokens_per_report));
                c.send_binary(Pb().num(2, 152).b);
                return;
            default: return;
        }
    }
};

// The base reads script.port before the body moves the script away.
DoubaoPeer::DoubaoPeer(Script script) : FakeService("/api/v4/ast/v2/translate", script.port), impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
    impl_->script = std::move(script);
    Impl* impl = impl_.get();
    if (impl->script.accepted_key) {
        // The key is copied into the hook. Returning nullopt lets the upgrade go on; a reply
        // refuses it.
        server().on_upgrade([key = *impl->script.accepted_key](const UpgradeRequest& r) -> std::optional<HttpReply> {
            if (r.header("X-Api-Key") == key) return std::nullopt;
            return HttpReply{401, {{"Content-Type", "application/json"}}, R"({"error":"invalid X-Api-Key"})"};
        });
    }
    server().on_message([impl](WsConnection& c, const ReceivedFrame& f) { impl->on_message(c, f); });
}

DoubaoPeer::DoubaoPeer() : DoubaoPeer(Script{}) {}

// Must run here: impl_ is destroyed right after this body and before the base, while the message
// hook holds a raw pointer to it.
DoubaoPeer::~DoubaoPeer() { stop(); }


std::uint64_t DoubaoPeer::event_of(const std::string& frame) { return event_code(frame); }

std::vector<DoubaoPeer::SessionVoice> DoubaoPeer::session_voices() const {
    // Returns a copy made under the lock, so a caller can look through it while further sessions
    // start.
    std::lock_guard guard(impl_->conns.lock);
    return impl_->voices;
}

}  // namespace vokari::peers
