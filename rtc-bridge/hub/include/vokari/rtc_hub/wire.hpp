/*
 * Encodes and decodes the hub's messages and moves them over a blocking TCP socket. Writer and
 * Reader handle the single fields; the body functions and their parse counterparts put those
 * fields in a fixed order that both sides must share. write_message adds the head in front of a
 * body, and read_message checks the head before it allocates and reads the body. Failures come
 * back as false or an empty optional, not as exceptions from the socket calls.
 */
#pragma once
// The loopback media hub's wire: each message is a 32-bit little-endian length, a type byte and
// the body. Shared by the hub and the simulated SDK's connections.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

namespace vokari::rtc_hub::wire {

// These numbers travel as the type byte, so changing one breaks peers built with the old value.
enum class Type : std::uint8_t {
    Hello = 1,         // client: uid, channel, token
    Joined = 2,        // hub: the join is accepted
    Refused = 3,       // hub: the join is refused
    Audio = 4,         // both: uid, rate, channels, frames, timestamp, PCM
    Renew = 5,         // client: token
    Renewed = 6,       // hub: one byte, 1 accepted
    Fault = 7,         // hub: the connection has failed
    Reconnecting = 8,  // hub: the connection is re-connecting
    Resumed = 9,       // hub: the connection is back
};

// Limits the length field, which counts the type byte too, so the largest body is 65535 bytes.
constexpr std::uint32_t kMaxMessage = 64 * 1024;

struct Message {
    Type type = Type::Hello;
    std::vector<std::uint8_t> body;
};

// Appends fields byte by byte, lowest byte first, so the result does not depend on the machine's
// byte order. For example, u32(480) appends E0 01 00 00.
class Writer {
public:
    void u8(std::uint8_t v) { bytes_.push_back(v); }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void i64(std::int64_t v) {
        // Shifting the unsigned form keeps the exact bit pattern of negative values; -1 becomes
        // eight FF bytes.
        const auto u = static_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    // The length prefix counts bytes, not characters, and no terminating zero is written.
    void text(const std::string& s) {
        u32(static_cast<std::uint32_t>(s.size()));
        bytes_.insert(bytes_.end(), s.begin(), s.end());
    }
    void pcm(const std::int16_t* samples, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const auto u = static_cast<std::uint16_t>(samples[i]);
            bytes_.push_back(static_cast<std::uint8_t>(u));
            bytes_.push_back(static_cast<std::uint8_t>(u >> 8));
        }
    }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// Reads fields in the order Writer wrote them, checking the remaining bytes before each read. It
// holds a reference, so the vector must outlive the reader. After a failure the body should be
// dropped: text() may already have moved past its length prefix.
class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    bool u8(std::uint8_t& v) {
        if (at_ + 1 > bytes_.size()) return false;
        v = bytes_[at_++];
        return true;
    }
    bool u32(std::uint32_t& v) {
        if (at_ + 4 > bytes_.size()) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes_[at_++]) << (8 * i);
        return true;
    }
    bool i64(std::int64_t& v) {
        if (at_ + 8 > bytes_.size()) return false;
        std::uint64_t u = 0;
        for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(bytes_[at_++]) << (8 * i);
        v = static_cast<std::int64_t>(u);
        return true;
    }
    bool text(std::string& s) {
        std::uint32_t n = 0;
        if (!u32(n) || at_ + n > bytes_.size()) return false;
        s.assign(reinterpret_cast<const char*>(bytes_.data() + at_), n);
        at_ += n;
        return true;
    }
    bool pcm(std::vector<std::int16_t>& out, std::size_t count) {
        if (at_ + count * 2 > bytes_.size()) return false;
        out.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            // The two bytes are joined as an unsigned pattern and then taken as signed: FE FF
            // becomes 0xFFFE, which is -2.
            out[i] = static_cast<std::int16_t>(bytes_[at_] | (bytes_[at_ + 1] << 8));
            at_ += 2;
        }
        return true;
    }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_ = 0;
};

// One 10 ms frame of audio as it crosses the hub.
struct Audio {
    std::uint32_t uid = 0;
    std::uint32_t rate = 0;
    std::uint32_t channels = 0;
    std::uint32_t frames = 0;
    std::int64_t timestamp_ms = 0;
    std::vector<std::int16_t> pcm;
};

// `pcm` must hold frames x channels interleaved samples. The fields before it take 24 bytes, so
// 480 stereo frames make a body of 24 + 1920 = 1944 bytes.
inline std::vector<std::uint8_t> audio_body(std::uint32_t uid, std::uint32_t rate, std::uint32_t channels,
                                            std::uint32_t frames, std::int64_t timestamp_ms,
                                            const std::int16_t* pcm) {
    Writer w;
    w.u32(uid);
    w.u32(rate);
    w.u32(channels);
    w.u32(frames);
    w.i64(timestamp_ms);
    w.pcm(pcm, static_cast<std::size_t>(frames) * channels);
    // bytes() returns a reference, so without the move the return would copy the whole buffer.
    return std::move(w.bytes());
}

inline std::optional<Audio> parse_audio(const std::vector<std::uint8_t>& body) {
    Reader r(body);
    Audio a;
    if (!r.u32(a.uid) || !r.u32(a.rate) || !r.u32(a.channels) || !r.u32(a.frames) || !r.i64(a.timestamp_ms)) {
        return std::nullopt;
    }
    // Checked before the samples are read, which bounds the allocation to 960 x 2 = 1920 samples.
    // The rate is passed on unchecked, and zero frames are accepted.
    if (a.channels == 0 || a.channels > 2 || a.frames > 960) return std::nullopt;
    if (!r.pcm(a.pcm, static_cast<std::size_t>(a.frames) * a.channels)) return std::nullopt;
    return a;
}

// A client's join: who, into which channel, with which token.
struct Hello {
    std::uint32_t uid = 0;
    std::string channel;
    std::string token;
};

inline std::vector<std::uint8_t> hello_body(std::uint32_t uid, const std::string& channel, const std::string& token) {
    Writer w;
    w.u32(uid);
    w.text(channel);
    w.text(token);
    return std::move(w.bytes());
}

inline std::optional<Hello> parse_hello(const std::vector<std::uint8_t>& body) {
    Reader r(body);
    Hello h;
    if (!r.u32(h.uid) || !r.text(h.channel) || !r.text(h.token)) return std::nullopt;
    return h;
}

// The answer to a renewal: true when the token was taken.
inline std::optional<bool> parse_renewed(const std::vector<std::uint8_t>& body) {
    std::uint8_t ok = 0;
    if (!Reader(body).u8(ok)) return std::nullopt;
    return ok != 0;
}

// A message's head: its type and the length of the body that follows; nothing for a length the
// wire does not allow.
struct Head {
    Type type = Type::Hello;
    std::uint32_t body_length = 0;
};

inline std::optional<Head> parse_head(const std::uint8_t (&head)[5]) {
    // The top byte is widened before its shift because a promoted int could not hold a value of
    // 128 or more shifted by 24.
    const std::uint32_t length = head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<std::uint32_t>(head[3]) << 24);
    // Zero is refused because the type byte always counts, and the subtraction below would wrap. A
    // length of 1 is valid and means an empty body, as in Joined or Fault.
    if (length == 0 || length > kMaxMessage) return std::nullopt;
    // The type is not checked against the enum, so readers must expect values they do not know.
    return Head{static_cast<Type>(head[4]), length - 1};
}

// Head and body go out from one buffer. There is no lock here: callers that share a socket between
// threads must take turns, or their messages could mix.
inline bool write_message(boost::asio::ip::tcp::socket& socket, Type type, const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> frame;
    frame.reserve(body.size() + 5);
    const auto length = static_cast<std::uint32_t>(body.size() + 1);
    for (int i = 0; i < 4; ++i) frame.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    frame.push_back(static_cast<std::uint8_t>(type));
    frame.insert(frame.end(), body.begin(), body.end());
    boost::system::error_code ec;
    boost::asio::write(socket, boost::asio::buffer(frame), ec);
    return !ec;
}

// Blocks until a whole message has arrived. A closed connection, a bad length and a body cut short
// all give the same empty result, which callers take as the end of the stream.
inline std::optional<Message> read_message(boost::asio::ip::tcp::socket& socket) {
    std::uint8_t head[5];
    boost::system::error_code ec;
    boost::asio::read(socket, boost::asio::buffer(head), ec);
    if (ec) return std::nullopt;
    const auto parsed = parse_head(head);
    if (!parsed) return std::nullopt;
    Message m;
    m.type = parsed->type;
    m.body.resize(parsed->body_length);
    if (!m.body.empty()) {
        boost::asio::read(socket, boost::asio::buffer(m.body), ec);
        if (ec) return std::nullopt;
    }
    return m;
}

}  // namespace vokari::rtc_hub::wire
