#pragma once
// Credentials never reach a log line, a notice or the screen.
#include <string>
#include <string_view>

namespace vokari::providers::translate {

// Replaces the value after each of "Authorization: Bearer ", "authorization: Bearer ",
// "X-Api-Key: ", "x-api-key: " and "key=" with "<redacted>". A value runs up to white space,
// a double quote, an ampersand or an apostrophe, which stay in the text.
std::string redact_secrets(std::string_view text);

// A text that came from a service: every occurrence of the session's own secret (the user's key
// or the relay token; nothing when empty) becomes "<redacted>", then redact_secrets applies.
std::string redact_service_text(std::string_view text, std::string_view secret);

}  // namespace vokari::providers::translate
