#pragma once
// Frames the service sends on the RTC control channel, tagged by "type".
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "vokari/api/output_events.hpp"
#include "vokari/api/records.hpp"

namespace vokari::api {

// Text frames of the run's websockets over this many bytes are refused.
inline constexpr std::size_t kMaxFrameBytes = 131072;
// The longest control lease the client accepts from "bound" and "renewed".
inline constexpr std::uint64_t kMaxLeaseMs = 6000;

struct ServerFrame {
    struct OutputEvents {
        Scope scope;
        OutputEventPage page;
        bool operator==(const OutputEvents&) const = default;
    };
    struct InputSubmissions {
        InputSubmissionBatch batch;
        bool operator==(const InputSubmissions&) const = default;
    };
    struct Bound {
        std::uint16_t protocol_version = kControlProtocolVersion;
        Scope scope;
        ControlPhase phase = ControlPhase::Active;
        std::uint64_t remaining_ms = 0;
        bool operator==(const Bound&) const = default;
    };
    struct Challenge {
        Scope scope;
        std::uint64_t challenge_seq = 1;
        bool operator==(const Challenge&) const = default;
    };
    struct Renewed {
        Scope scope;
        std::uint64_t challenge_seq = 1;
        std::uint64_t remaining_ms = 0;
        bool operator==(const Renewed&) const = default;
    };
    struct Stopped {
        StopStatus status;
        bool operator==(const Stopped&) const = default;
    };
    struct Error {
        std::string code;
        // "CONTROL_EPOCH_MISMATCH" for exactly that code, else "CONTROL_REMOTE_ENDED".
        std::string_view channel_error_kind() const;
        bool operator==(const Error&) const = default;
    };

    std::variant<OutputEvents, InputSubmissions, Bound, Challenge, Renewed, Stopped, Error> value;

    // Decodes one text frame whole; a frame over kMaxFrameBytes is refused unread. (The stop
    // routine checks the size itself first, since it reports an oversized frame differently.)
    static JsonResult<ServerFrame> deserialize(std::string_view text);
    static JsonResult<ServerFrame> from_json(const Json& value);
    // Written tag first, for peers and tests; the client only reads frames.
    Json to_json() const;
    bool operator==(const ServerFrame&) const = default;
};

// A frame longer than kMaxFrameBytes, in the wording of the decode errors.
JsonError frame_too_large(std::size_t size);

}  // namespace vokari::api
