#pragma once
// What a failed session tells the product's service: the client event of the failure, with its
// canonical code and its reason, derived once where the engine (or the venue) reports it.
#include <optional>

#include "vokari/core/error_code.hpp"
#include "vokari/engine/direction.hpp"
#include "vokari/engine/services.hpp"
#include "vokari/providers/provider_error.hpp"

namespace vokari::engine {

struct SessionErrorReport {
    ErrorCode code = ErrorCode::None;  // None: the event names no code
    ClientEventReason reason = ClientEventReason::Unknown;
    bool operator==(const SessionErrorReport&) const = default;
};

// The code and reason of a session error, by its cause, its kind and the code it was raised with
// (never by its words); nothing for the stops that are no failure (a start the stop cancelled,
// the session's own stop).
std::optional<SessionErrorReport> session_error_report(const providers::ProviderError& error);

// Records the failure once: translation_failed in phase runtime when the direction had recorded
// translation_ready, else start_failed in the furthest phase the attempt reached (admission when
// none). Nothing for a stop, or without `events`. The venue's failures are said of no direction.
void report_session_error(ClientEvents* events, const providers::ProviderError& error,
                          std::optional<Direction> direction);

}  // namespace vokari::engine
