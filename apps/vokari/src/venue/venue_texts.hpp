#pragma once
// What the venue's error line says, made from what the venue keeps of it where its state reaches
// the window. The words are the product's own; the window's text table gives their English.
#include <cstddef>
#include <string>
#include <utility>

#include "venue/venue_runner.hpp"
#include "venue/venue_state.hpp"

namespace vokari::venue {

// Two outputs on one speaker, named by their numbers, in the interface language (the numbers
// leave no text for the table to translate).
std::string shared_speaker_text(std::pair<std::size_t, std::size_t> outputs, bool english);
// The error line of the venue as `venue` left it; empty when it says nothing.
std::string error_line_text(const VenueSnapshot& venue, bool english = false);
// The user's words for a refused start: the account's for its admission, else the venue's error line.
std::string refusal_text(const StartRefusal& refusal, const VenueSnapshot& venue, bool english = false);

}  // namespace vokari::venue
