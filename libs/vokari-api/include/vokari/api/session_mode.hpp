#pragma once
// The kind of session a start is for and who serves it, as the program passes them around; their
// words exist only where a peer or a stored record reads them.
#include <cstdint>
#include <optional>
#include <string_view>

namespace vokari::api {

// A meeting (the user and the other side) or a venue (one room's interpretation). Said to the
// service and kept in the session records as "meeting" and "venue".
enum class SessionMode : std::uint8_t { Meeting, Venue };
std::string_view session_mode_text(SessionMode mode);
std::optional<SessionMode> session_mode_named(std::string_view text);
// False for a value outside the enumeration.
constexpr bool is_known(SessionMode mode) { return mode == SessionMode::Meeting || mode == SessionMode::Venue; }

// Who serves the user's sessions: the managed service, or the user's own provider keys.
enum class AccessMode : std::uint8_t { Managed, PersonalKey };
constexpr bool is_known(AccessMode mode) { return mode == AccessMode::Managed || mode == AccessMode::PersonalKey; }

// Where the user wants the managed service's translation node: the fastest one, or one region's.
// Its words ("auto", "shanghai", "singapore") exist only in the settings file.
enum class NodePreference : std::uint8_t { Auto, Shanghai, Singapore };

}  // namespace vokari::api
