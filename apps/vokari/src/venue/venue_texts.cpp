#include "venue/venue_texts.hpp"

#include "devices/venue_devices.hpp"
#include "session/session_errors.hpp"

namespace vokari::venue {

namespace {

// The account's words for a start it refused; a refusal it has none for asks for the sign-in.
std::string admission_line(account::Admission admission) {
    return account::admission_text(admission).value_or("需要登录");
}

}  // namespace

std::string error_line_text(const VenueSnapshot& venue) {
    switch (venue.error_line) {
        case VenueErrorLine::None: break;
        case VenueErrorLine::Refused: return admission_line(venue.refusal);
        case VenueErrorLine::Failed: return app::describe_failure(venue.failure).text;
        case VenueErrorLine::ThreadNotStarted: return venue.failure.message;
        case VenueErrorLine::MicrophoneMissing:
            return app::describe_failure(
                       Error(ErrorCode::VenueMicrophoneUnavailable, std::string(devices::kVenueMicrophoneMissing)))
                .text;
    }
    return {};
}

std::string refusal_text(const StartRefusal& refusal, const VenueSnapshot& venue) {
    if (refusal.admission) return admission_line(*refusal.admission);
    return error_line_text(venue);
}

}  // namespace vokari::venue
