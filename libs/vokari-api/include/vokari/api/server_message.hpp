#pragma once
// Messages the service sends on the managed session channel, tagged by "type".
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "vokari/api/output_control.hpp"
#include "vokari/api/output_events.hpp"
#include "vokari/api/records.hpp"
#include "vokari/api/server_frame.hpp"

namespace vokari::api {

struct Server {
    // The first alternative carries no member initialisers: a variant value-initialises it.
    struct OutputBuffer {
        Direction direction;
        std::uint32_t buffered_ms;
        bool operator==(const OutputBuffer&) const = default;
    };
    struct DirectionStatus {
        Direction direction = Direction::Speak;
        std::uint64_t revision = 0;
        ::vokari::api::DirectionStatus status;
        bool operator==(const DirectionStatus&) const = default;
    };
    struct Heartbeat {
        std::uint64_t nonce = 0;
        bool operator==(const Heartbeat&) const = default;
    };
    struct OutputPage {
        OutputEventPage page;
        bool operator==(const OutputPage&) const = default;
    };
    struct TurnReady {
        Direction direction = Direction::Speak;
        std::uint64_t turn = 1;
        std::string stream_id;
        std::uint64_t begin = 0;
        bool operator==(const TurnReady&) const = default;
    };
    struct TurnFinished {
        Direction direction = Direction::Speak;
        std::uint64_t turn = 1;
        std::uint64_t end = 0;
        bool operator==(const TurnFinished&) const = default;
    };
    struct Preparing {
        bool operator==(const Preparing&) const = default;
    };
    struct Active {
        bool operator==(const Active&) const = default;
    };
    struct RenewToken {
        Direction direction = Direction::Speak;
        std::string token;  // a channel credential: never logged
        std::uint32_t expires_at_unix = 0;
        bool operator==(const RenewToken&) const = default;
    };
    struct Control {
        Direction direction = Direction::Speak;
        OutputControl event;
        bool operator==(const Control&) const = default;
    };
    struct Span {
        ::vokari::api::Span span;
        bool operator==(const Span&) const = default;
    };
    struct Stopped {
        bool operator==(const Stopped&) const = default;
    };
    struct Error {
        std::string code;
        // 1 to 64 characters of 'A'-'Z', '0'-'9' and '_': a code the client may take as its error kind.
        bool is_well_formed_code() const;
        bool operator==(const Error&) const = default;
    };

    std::variant<OutputBuffer, DirectionStatus, Heartbeat, OutputPage, TurnReady, TurnFinished, Preparing, Active,
                 RenewToken, Control, Span, Stopped, Error>
        value;

    // Decodes one text frame whole; a frame over kMaxFrameBytes is refused unread.
    static JsonResult<Server> deserialize(std::string_view text);
    static JsonResult<Server> from_json(const Json& value);
    // Written tag first, for peers and tests; the client only reads these messages.
    Json to_json() const;
    bool operator==(const Server&) const = default;
};

}  // namespace vokari::api
