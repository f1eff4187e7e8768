#pragma once
// What a provider session hands the engine, and what an adapter's parser makes of one message.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "vokari/api/records.hpp"
#include "vokari/providers/provider_error.hpp"

namespace vokari::providers {

// Immutable 16-bit little-endian PCM shared between the engine and the session tasks without copies.
using PcmBuffer = std::shared_ptr<const std::vector<std::uint8_t>>;

inline PcmBuffer make_pcm(std::vector<std::uint8_t> bytes) {
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

// A service's token counters, as the control wire records carry them.
using TokenUsage = api::TokenUsage;

enum class TranscriptStage : std::uint8_t { Delta = 0, Partial = 1, Final = 2 };

struct ProviderEvent {
    struct Usage {
        TokenUsage usage;
        std::string response_id;
        bool snapshot = false;
        bool operator==(const Usage&) const = default;
    };
    struct Audio {
        PcmBuffer pcm;
        std::uint32_t sample_rate = 0;
        std::uint16_t channels = 1;
        bool operator==(const Audio&) const = default;
    };
    struct Transcript {
        std::string text;
        bool is_output = false;
        TranscriptStage stage = TranscriptStage::Delta;
        bool operator==(const Transcript&) const = default;
    };
    // A service's notice that is neither a caption nor a failure: it is about to close the session
    // (Gemini's goAway), or a turn came without the usage it is billed by.
    struct Status {
        enum class Notice : std::uint8_t { GoingAway, UsageUnavailable };
        Notice notice = Notice::GoingAway;
        bool operator==(const Status&) const = default;
    };
    struct Error {
        std::string text;
        bool link_broken = false;  // as ProviderError's
        std::string reason;  // as ProviderError's
        ErrorCode code = ErrorCode::None;  // as ProviderError's
        bool passed_on = false;  // as ProviderError's
        bool words_coded = false;  // as ProviderError's
        bool operator==(const Error& o) const { return text == o.text; }
    };
    struct Closed {
        bool operator==(const Closed&) const = default;
    };
    // A managed meeting's report on one direction: state 0 retrying (attempt of total),
    // 1 recovered, 2 unavailable.
    struct DirectionState {
        std::uint8_t state = 0;
        std::uint8_t attempt = 0;
        std::uint8_t total = 0;
        bool operator==(const DirectionState&) const = default;
    };

    using Value = std::variant<Usage, Audio, Transcript, Status, Error, Closed, DirectionState>;
    Value value;

    ProviderEvent() : value(Closed{}) {}
    template <class V>
        requires std::is_constructible_v<Value, V&&>
    ProviderEvent(V&& v) : value(std::forward<V>(v)) {}

    template <class V>
    bool is() const { return std::holds_alternative<V>(value); }
    template <class V>
    const V* get_if() const { return std::get_if<V>(&value); }
    bool operator==(const ProviderEvent&) const = default;
};

// The event of a failure, and the failure an error event stands for.
inline ProviderEvent::Error error_event(const ProviderError& failure) {
    return {failure.to_string(), failure.link_broken, failure.reason, failure.code, failure.passed_on,
            failure.words_name_code()};
}
// A socket read that failed: where what the service sent could not be read (`malformed`), that,
// in the client's `description`; otherwise the broken connection's `words`. Either way the link
// is gone.
inline ProviderError read_failure(bool malformed, std::string_view description, std::string_view words) {
    if (malformed) {
        return ProviderError::message_error(std::string(description)).coded(ErrorCode::ServiceDataUnreadable).broken_link();
    }
    return ProviderError::message_error(std::string(words)).broken_link();
}
inline ProviderError event_failure(const ProviderEvent::Error& event) {
    ProviderError failure = ProviderError::message_error(event.text).coded(event.code);
    failure.link_broken = event.link_broken;
    failure.reason = event.reason;
    failure.passed_on = event.passed_on;
    failure.words_coded = event.words_coded;
    return failure;
}

// One service message as an adapter's parser classifies it.
struct ServerMessage {
    using Usage = ProviderEvent::Usage;
    struct Ignore {
        bool operator==(const Ignore&) const = default;
    };
    // Already decoded from the message's Base64; always 24 kHz mono for the JSON services.
    struct Audio {
        std::vector<std::uint8_t> pcm;
        bool operator==(const Audio&) const = default;
    };
    using Transcript = ProviderEvent::Transcript;
    using Status = ProviderEvent::Status;
    struct Finished {
        bool operator==(const Finished&) const = default;
    };
    using Error = ProviderEvent::Error;

    using Value = std::variant<Usage, Ignore, Audio, Transcript, Status, Finished, Error>;
    Value value;

    ServerMessage() : value(Ignore{}) {}
    template <class V>
        requires std::is_constructible_v<Value, V&&>
    ServerMessage(V&& v) : value(std::forward<V>(v)) {}
    bool operator==(const ServerMessage&) const = default;
};

}  // namespace vokari::providers
