#pragma once
// The managed meeting's failures are plain vokari::Error values. The code decides; a coded failure
// travels to the engine with its code, in its code's name ("RTC_LEASE_CONNECT"), the user's text
// is made from the code, and what a log line may add is its subject. A failure the meeting only
// passes on (the account's, the RTC owner's, the voice's words, a code the service sent) keeps its text as it
// came in the message, beside the code it was raised with (None for a text from outside).
#include <string>
#include <string_view>

#include "vokari/core/error_code.hpp"
#include "vokari/core/result.hpp"
#include "vokari/providers/provider_error.hpp"
#include "vokari/rtc_desktop/bridge_api.hpp"

namespace vokari::account::rtc {

using vokari::meeting_step_code;

// Another part's failure, passed on in its own words; with the code it was raised with.
inline Error passed_on(std::string text) { return Error(ErrorCode::None, std::move(text)); }
inline Error passed_on(const Error& failure, std::string text) { return Error(failure.code, std::move(text)); }
// The service's refusal: raised with our code of the same name where we have one ("NODE_CAPACITY"),
// so that it is told as that refusal and never as network trouble, with `status` ("HTTP 503") as
// its subject; a code only the service knows is passed on in its words, the status after it.
inline Error service_refusal(std::string_view service_code, std::string status = {}) {
    if (const auto ours = find_error_code(service_code)) return Error(*ours).about(std::move(status));
    std::string words(service_code);
    if (!status.empty()) words += " (" + status + ")";
    return passed_on(std::move(words));
}

// What a meeting failure travels as: a passed failure's own text, the words for a stop, or the
// code's name.
inline std::string meeting_text(const Error& failure) {
    if (!failure.message.empty()) return failure.message;
    // A stopped start travels in the words the engine says of every stop.
    if (failure.code == ErrorCode::SessionStopped) return std::string(providers::kStoppedText);
    return std::string(error_code_name(failure.code));
}
// Whether meeting_text(failure) leads with the code's name: the name alone, or words that came coded.
inline bool meeting_text_coded(const Error& failure) {
    if (!failure.message.empty()) return failure.words_coded;
    return failure.code != ErrorCode::SessionStopped && !error_code_name(failure.code).empty();
}
// The failure as it travels: meeting_text()'s words with its code.
inline Error meeting_words(const Error& failure) {
    return Error(failure.code, meeting_text(failure)).coded_words(meeting_text_coded(failure));
}

inline Unexpected<Error> meeting_error(ErrorCode code, std::string detail = {}) {
    return Unexpected<Error>{Error(code).about(std::move(detail))};
}
inline Unexpected<Error> passed_error(std::string text) { return Unexpected<Error>{passed_on(std::move(text))}; }
// A failure passed on in words another part made of it, coded (led by its code's name) or not.
inline Unexpected<Error> passed_error(Error failure) { return Unexpected<Error>{std::move(failure)}; }
// A failure passed on in its own words, as coded as they came.
inline Unexpected<Error> passed_words(const Error& failure) {
    return passed_error(passed_on(failure, failure.message).coded_words(failure.words_coded));
}
// The RTC owner's failure (or the installation's), passed on as the owner writes it: its own words,
// or its code's name (and number) where it came without.
inline Unexpected<Error> owner_error(const Error& error) {
    const bool coded = error.message.empty() ? !error.number.has_value() : error.words_coded;
    return passed_error(passed_on(error, rtc_desktop::reply_text(error)).coded_words(coded));
}

}  // namespace vokari::account::rtc
