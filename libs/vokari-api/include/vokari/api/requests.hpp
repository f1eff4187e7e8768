/*
 * Declares the outgoing messages as plain value records that compare member by member. Records
 * sent on their own add serialize, which hands back text or an error, while nested ones stop at
 * to_json. CreateRequest and CreationQuery name a creation by create_id and client_instance_id.
 * RunQuery, StopRequest, ControlSyncRequest and ResumeRequest carry an Identity instead, and
 * ControlOperationRequest a Scope, which adds the control epoch. Where a message has several
 * forms, a std::variant holds exactly one of them.
 */
#pragma once
// What the client sends during a managed RTC meeting: the HTTP bodies of creation, queries and
// stop, the control channel's sync and operations, the resume request and the session messages.
// Writers give compact JSON in declaration order and leave out optional members without a value.
// The readers serve peers and tests; the client itself never reads these records.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vokari/api/records.hpp"
#include "vokari/core/result.hpp"

namespace vokari::api {

struct VoiceChoice {
    struct Input {
        bool operator==(const Input&) const = default;
    };
    struct Builtin {
        std::string name;
        bool operator==(const Builtin&) const = default;
    };
    // A default-constructed choice holds Input, the first alternative, so reordering the list
    // would change what an untouched VoiceChoice means.
    std::variant<Input, Builtin> value;

    static JsonResult<VoiceChoice> from_json(const Json& value);
    Json to_json() const;
    bool operator==(const VoiceChoice&) const = default;
};

struct ProviderOptions {
    struct Qwen {
        VoiceChoice voice;
        bool operator==(const Qwen&) const = default;
    };
    struct Doubao {
        VoiceChoice voice;
        // Exists for Doubao alone; code that holds a ProviderOptions must check the alternative
        // before it can reach this flag.
        bool auto_zh_en = false;
        bool operator==(const Doubao&) const = default;
    };
    // Defaults to Qwen with an Input voice. This alternative and CreateRequest::provider are
    // separate members, so changing one leaves the other as it was.
    std::variant<Qwen, Doubao> value;

    static JsonResult<ProviderOptions> from_json(const Json& value);
    Json to_json() const;
    bool operator==(const ProviderOptions&) const = default;
};

struct DirectionRequest {
    Direction direction = Direction::Speak;
    std::string source_language;
    std::string target_language;

    static JsonResult<DirectionRequest> from_json(const Json& value);
    Json to_json() const;
    bool operator==(const DirectionRequest&) const = default;
};

struct CreateRequest {
    std::uint16_t protocol_version = kControlProtocolVersion;
    std::string create_id;
    std::string client_instance_id;
    std::string platform = "windows";
    std::string provider;
    std::string price_version;
    // No value differs from a default-constructed ProviderOptions, which would already name Qwen.
    std::optional<ProviderOptions> options;
    std::optional<std::string> venue_session_id;
    std::vector<DirectionRequest> directions;
    // Written only when false.
    bool output_audio = true;

    static JsonResult<CreateRequest> from_json(const Json& value);
    Json to_json() const;
    Result<std::string> serialize() const;
    bool operator==(const CreateRequest&) const = default;
};

// Repeats the two IDs of CreateRequest, so a creation can be looked up without knowing its
// Identity. The answering CreationStatus holds the same kind of create_id and, when there is a
// run, a QueryStatus with that Identity.
struct CreationQuery {
    std::uint16_t protocol_version = kControlProtocolVersion;
    std::string create_id;
    std::string client_instance_id;

    static JsonResult<CreationQuery> from_json(const Json& value);
    Json to_json() const;
    Result<std::string> serialize() const;
    bool operator==(const CreationQuery&) const = default;
};

struct RunQuery {
    std::uint16_t protocol_version = kControlProtocolVersion;
    Identity identity;

    static JsonResult<RunQuery> from_json(const Json& value);
    Json to_json() const;
    Result<std::string> serialize() const;
    bool operator==(const RunQuery&) const = default;
};
// The name the RTC meeting client uses for the run query.
using ControlStateQuery = RunQuery;

struct StopRequest {
    std::uint16_t protocol_version = kControlProtocolVersion;
    Identity identity;
    // The same member appears in ControlOperation::Stop: a stop can be phrased as this HTTP body
    // or as an operation on the control channel.
    std::string stop_id;

    static JsonResult<StopRequest> from_json(const Json& value);
    Json to_json() const;
    Result<std::string> serialize() const;
    bool operator==(const StopRequest&) const = default;
};

struct ControlSyncRequest {
    std::uint16_t protocol_version = kControlProtocolVersion;
    Identity identity;
    // Starts at 0, while Scope::control_epoch starts at 1, so an untouched sync request does not
    // match an untouched Scope.
    std::uint64_t expected_control_epoch = 0;
    // Absent and 0 are different requests: without a value the member is left out of the JSON,
    // with 0 it is written as 0. The output cursor below works the same way, and the two are set
    // independently.
    std::optional<std::uint64_t> input_after_sequence;
    std::optional<std::uint64_t> output_after_sequence;

    static JsonResult<ControlSyncRequest> from_json(const Json& value);
    Json to_json() const;
    Result<std::string> serialize() const;
    bool operator==(const ControlSyncRequest&) const = default;
};

struct ControlOperation {
    // The first alternative carries no member initialisers: a variant value-initialises it.
    struct Renew {
        // Without initialisers, a plain local "Renew r;" leaves these three members indeterminate;
        // use "Renew{}" or set each of them.
        std::uint64_t challenge_seq;
        bool intent;
        bool foreground;
        bool operator==(const Renew&) const = default;
    };
    struct Stop {
        std::string stop_id;
        bool operator==(const Stop&) const = default;
    };
    // A default-constructed operation is a Renew with challenge_seq 0 and both flags false, not an
    // empty state, so fill it in before sending.
    std::variant<Renew, Stop> value;

    static JsonResult<ControlOperation> from_json(const Json& value);
    Json to_json() const;
    bool operator==(const ControlOperation&) const = default;
};

struct ControlOperationRequest {
    std::uint16_t protocol_version = kControlProtocolVersion;
    // Carries the control epoch along with the identity, unlike the sync request, which states its
    // epoch in a member of its own.
    Scope scope;
    ControlOperation operation;

    static JsonResult<ControlOperationRequest> from_json(const Json& value);
    Json to_json() const;
    Result<std::string> serialize() const;
    bool operator==(const ControlOperationRequest&) const = default;
};

struct ResumeRequest {
    std::uint16_t protocol_version = kControlProtocolVersion;
    Identity identity;
    std::optional<std::uint64_t> resume_after;

    static JsonResult<ResumeRequest> from_json(const Json& value);
    Json to_json() const;
    Result<std::string> serialize() const;
    bool operator==(const ResumeRequest&) const = default;
};

struct DeliveryProgress {
    std::uint16_t protocol_version = kControlProtocolVersion;
    OutputDelivery delivery;
    std::uint64_t transport_epoch = 1;
    // RangeWire itself does not enforce that begin is at or before end; that check lives in
    // read_sample_range, so code filling these lists has to keep the order. Accepted and consumed
    // ranges are kept as separate lists.
    std::vector<RangeWire> accepted;
    std::vector<RangeWire> consumed;
    // Written only when true.
    bool receiver_end = false;

    static JsonResult<DeliveryProgress> from_json(const Json& value);
    Json to_json() const;
    bool operator==(const DeliveryProgress&) const = default;
};

struct ClientMessage {
    struct Heartbeat {
        // Has no initialiser because Heartbeat is the variant's first alternative; a
        // default-constructed ClientMessage is therefore a heartbeat with nonce 0.
        std::uint64_t nonce;
        bool operator==(const Heartbeat&) const = default;
    };
    struct MobileReady {
        std::vector<Direction> directions;
        bool audible = false;
        bool operator==(const MobileReady&) const = default;
    };
    struct BeginTurn {
        Direction direction = Direction::Speak;
        // Starts at 0 here and in FinishTurn, whereas the turns in TurnReady and TurnFinished
        // start at 1.
        std::uint64_t turn = 0;
        std::uint64_t begin = 0;
        bool operator==(const BeginTurn&) const = default;
    };
    struct FinishTurn {
        Direction direction = Direction::Speak;
        std::uint64_t turn = 0;
        std::uint64_t end = 0;
        bool operator==(const FinishTurn&) const = default;
    };
    struct Ready {
        std::vector<Direction> directions;
        bool operator==(const Ready&) const = default;
    };
    struct Progress {
        DeliveryProgress progress;
        bool operator==(const Progress&) const = default;
    };
    // Equality compares the held alternative first, so a Ready and a MobileReady with the same
    // directions are never equal.
    std::variant<Heartbeat, MobileReady, BeginTurn, FinishTurn, Ready, Progress> value;

    static JsonResult<ClientMessage> from_json(const Json& value);
    Json to_json() const;
    Result<std::string> serialize() const;
    bool operator==(const ClientMessage&) const = default;
};

// The nonce of the next heartbeat: one above the last sent, stopping at the largest value.
constexpr std::uint64_t next_heartbeat_nonce(std::uint64_t last_sent) {
    // Testing before adding avoids unsigned wraparound, which would restart the nonces at 0. After
    // 41 comes 42; after 18446744073709551615 the same value is returned again on every call.
    return last_sent == std::numeric_limits<std::uint64_t>::max() ? last_sent : last_sent + 1;
}

}  // namespace vokari::api
