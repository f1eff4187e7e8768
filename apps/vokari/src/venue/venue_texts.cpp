/*
 * Turns the typed error kept in a venue snapshot or a refused start into the line the user reads.
 * `english` reaches only the shared-speaker sentence; the other cases do not use it.
 */
#include "venue/venue_texts.hpp"

#include <fmt/format.h>

#include "devices/venue_devices.hpp"
#include "session/session_errors.hpp"

namespace vokari::venue {

namespace {

// The account's words for a start it refused; a refusal it has none for asks for the sign-in.
std::string admission_line(account::Admission admission) {
    return account::admission_text(admission).value_or("需要登录");
}

}  // namespace

// Prints the numbers as given, so the pair must already count from 1: {1, 3} reads "Output 1 and
// Output 3".
std::string shared_speaker_text(std::pair<std::size_t, std::size_t> outputs, bool english) {
    if (english) {
        return fmt::format("Output {} and Output {} use the same speaker. Choose a different speaker for each output.",
                           outputs.first, outputs.second);
    }
    return fmt::format("输出 {} 和输出 {} 使用了同一个扬声器，请为每个输出选择不同的扬声器。", outputs.first, outputs.second);
}

std::string error_line_text(const VenueSnapshot& venue, bool english) {
    switch (venue.error_line) {
        case VenueErrorLine::None: break;
        case VenueErrorLine::Refused: return admission_line(venue.refusal);
        case VenueErrorLine::Failed: return app::describe_failure(venue.failure).text;
        case VenueErrorLine::ThreadNotStarted: return venue.failure.message;
        case VenueErrorLine::MicrophoneMissing:
            // Nothing is read from `venue.failure` here; the error is built on the spot so its
            // words come through the same call as a failed run's.
            return app::describe_failure(
                       Error(ErrorCode::VenueMicrophoneUnavailable, std::string(devices::kVenueMicrophoneMissing)))
                .text;
        case VenueErrorLine::SharedSpeaker: return shared_speaker_text(venue.shared_outputs, english);
    }
    return {};
}

std::string refusal_text(const StartRefusal& refusal, const VenueSnapshot& venue, bool english) {
    if (refusal.admission) return admission_line(*refusal.admission);
    // Without an admission the words rest on `venue` alone, so its snapshot must be taken after
    // the refused start.
    return error_line_text(venue, english);
}

}  // namespace vokari::venue
