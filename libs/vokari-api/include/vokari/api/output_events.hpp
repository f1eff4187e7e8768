#pragma once
// Pages of output events, batches of input submissions and the stop status of a run.
#include <cstdint>
#include <string>
#include <vector>

#include "vokari/api/output_control.hpp"
#include "vokari/api/records.hpp"
#include "vokari/core/result.hpp"

namespace vokari::api {

inline constexpr std::size_t kMaxPageEvents = 128;
inline constexpr std::size_t kMaxCaptionBytes = 16384;
inline constexpr std::size_t kMaxBatchEntries = 256;

struct SubmittedInputRange {
    std::uint64_t turn = 1;
    std::uint64_t output_epoch = 1;
    RangeWire source;
    RangeWire provider;

    static JsonResult<SubmittedInputRange> from_json(const Json& value);
    Json to_json() const;
    bool operator==(const SubmittedInputRange&) const = default;
};

struct StopStatus {
    RunIdentity run;
    std::string stop_id;
    bool stop_recorded = false;
    bool stop_applied = false;
    bool usage_finalized = false;

    static JsonResult<StopStatus> from_json(const Json& value);
    // The body of the stop call's reply.
    static JsonResult<StopStatus> deserialize(std::string_view text);
    Json to_json() const;
    // The stop is confirmed only for the client's own run and stop id, and once recorded.
    bool confirms(const RunIdentity& own_run, std::string_view own_stop_id) const;
    bool operator==(const StopStatus&) const = default;
};

struct OutputEvent {
    Direction direction = Direction::Speak;
    OutputControl control;

    static JsonResult<OutputEvent> from_json(const Json& value);
    Json to_json() const;
    bool operator==(const OutputEvent&) const = default;
};

struct OutputEventPage {
    Identity identity;
    std::uint64_t after_sequence = 0;
    std::uint64_t through = 0;
    bool snapshot_required = false;
    bool more = false;
    std::vector<OutputEvent> events;

    static JsonResult<OutputEventPage> from_json(const Json& value);
    Json to_json() const;
    // ErrorCode::InvalidOutputEventPage when the page is not well formed.
    Status validate() const;
    bool operator==(const OutputEventPage&) const = default;
};

struct InputSource {
    Direction direction = Direction::Speak;
    std::string stream_id;
    std::uint64_t input_epoch = 1;

    static JsonResult<InputSource> from_json(const Json& value);
    Json to_json() const;
    bool operator==(const InputSource&) const = default;
};

struct InputSubmissionEntry {
    InputSource source;
    SubmittedInputRange range;

    static JsonResult<InputSubmissionEntry> from_json(const Json& value);
    Json to_json() const;
    bool operator==(const InputSubmissionEntry&) const = default;
};

struct InputSubmissionBatch {
    Scope scope;
    std::uint64_t after_sequence = 0;
    std::uint64_t through = 0;
    bool snapshot_required = false;
    std::vector<InputSubmissionEntry> entries;

    static JsonResult<InputSubmissionBatch> from_json(const Json& value);
    Json to_json() const;
    // ErrorCode::InvalidInputSubmissionBatch when the batch is not well formed.
    Status validate() const;
    bool operator==(const InputSubmissionBatch&) const = default;
};

}  // namespace vokari::api
