/*
 * Creates the account client, guards its session state and words its failures. The state sits
 * behind a SessionLock, which tells a listener about visible changes when a guard is released.
 * Callers that wait on the network take an AccountIdentity first and compare it again afterwards,
 * so that a result is not applied to another sign-in. The second half turns an Error into text and
 * keeps track of whether that text already begins with the error's code name, so the name is not
 * put in front twice.
 */
#include "vokari/account/session.hpp"

#include <array>
#include <new>

#include "vokari/account/requests.hpp"
#include "vokari/account/token_store.hpp"

namespace vokari::account {

Result<AccountClient> AccountClient::create(AccountClientOptions options) {
    auto base = parse_url(options.base_url);
    if (!base || (base->scheme != "https" && base->scheme != "http")) {
        return Fail(ErrorCode::ServiceAddressInvalid, "服务地址无效");
    }
    // All or nothing: a caller that passes even one default header gets none of the regional ones.
    if (options.http.default_headers.empty()) options.http.default_headers = regional_client_headers();
    auto shared = std::make_shared<Shared>(std::move(options.http));
    // Token expiry and the age of a start prefetch are measured with this clock, so a replacement
    // moves both.
    shared->now = options.now ? std::move(options.now) : [] { return Clock::now(); };
    return AccountClient(std::move(*base), std::move(shared));
}

// Empty for a poisoned lock as well as for a missing profile; the caller cannot tell the two
// apart.
std::optional<SessionSnapshot> AccountClient::session_snapshot() const {
    auto guard = state().lock();
    if (guard.poisoned() || !guard->profile) return std::nullopt;
    return SessionSnapshot{guard->profile->user.id, guard->profile->user.display_name};
}

// Members are destroyed after this body, so inner_ is still there to be compared. A guard without
// an owner reports nothing.
SessionLock::Guard::~Guard() {
    if (owner_) owner_->released(*inner_);
}

// The parts of the state whose change is worth telling. A new access token, for example, is not
// among them, so a refresh that changes nothing else stays quiet. A start admission that has
// expired reads as null and so counts as a change, but it is noticed only when a guard is next
// released.
SessionLock::Shown SessionLock::shown_of(const AccountSession& s) {
    return Shown{s.logged_out, s.generation, s.profile, s.nodes.last_auto_node, s.nodes.start_admission.lock().get()};
}

// Runs for guards that only read as well, so the comparison is what keeps each look at the state
// from waking the listener.
void SessionLock::released(const AccountSession& s) noexcept {
    if (!listener_) return;
    try {
        try {
            Shown now = shown_of(s);
            if (shown_ && *shown_ == now) return;
            shown_ = std::move(now);
        } catch (const std::bad_alloc&) {
            // Without memory to compare, say it changed: a needless update is harmless.
            shown_.reset();
        }
        listener_();
    } catch (...) {
        // A guard goes in a destructor: a listener that failed to hand on loses this one change.
    }
}

// Forgetting the last shown state makes the next released guard call the new listener even if
// nothing has changed.
void SessionLock::set_change_listener(std::function<void()> listener) {
    auto guard = mutex_.lock();
    listener_ = std::move(listener);
    shown_.reset();
}

// Calls the listener without comparing, for a change that shown_of would not notice. It runs with
// mutex_ held, so the listener must not need that lock itself.
void SessionLock::announce_change() {
    auto guard = mutex_.lock();
    if (listener_) listener_();
}

Result<SessionLock::Guard> map_poisoned_lock(SessionLock::Guard guard) {
    if (guard.poisoned()) return Fail(ErrorCode::AccountStateUnavailable);
    return guard;
}

// The pair to keep before a wait and hand to ensure_identity_current after it. logged_out is not
// looked at here; StartPrefetch::create checks it separately.
Result<AccountIdentity> signed_in_identity(const AccountClient& client) {
    auto guard = lock_state(client);
    if (!guard) return Fail(guard.error());
    if (!(*guard)->profile) return Fail(ErrorCode::SignInRequired);
    return AccountIdentity{(*guard)->profile->user.id, (*guard)->generation};
}

// A token that expires exactly now is already refused. A poisoned lock reads as no token, and the
// caller meets the real error at its next lock_state.
std::optional<std::string> valid_access_token(const AccountClient& client) {
    auto guard = client.state().lock();
    if (guard.poisoned()) return std::nullopt;
    const AccountSession& s = *guard;
    if (s.logged_out || !s.access_expires_at || *s.access_expires_at <= client.now() ||
        !s.access_token) {
        return std::nullopt;
    }
    return s.access_token;
}

// The user id alone is not enough: someone who signs out and in again has the same id, but
// finish_sign_out has moved the generation on, say from 4 to 5, so work begun under 4 is refused.
Status ensure_identity_current(const AccountClient& client, const AccountIdentity& identity) {
    auto guard = lock_state(client);
    if (!guard) return Fail(guard.error());
    const AccountSession& s = **guard;
    if (!s.profile || s.generation != identity.generation || s.profile->user.id != identity.user_id) {
        return Fail(ErrorCode::AccountSwitched);
    }
    return {};
}

// Clears the token only if it is still the one that was refused. A late refusal of an old token
// would otherwise throw away the new one that a refresh has installed meanwhile.
Status invalidate_access_token(const AccountClient& client, std::string_view rejected_token) {
    auto guard = lock_state(client);
    if (!guard) return Fail(guard.error());
    AccountSession& s = **guard;
    if (s.access_token && *s.access_token == rejected_token) {
        s.access_token.reset();
        s.access_expires_at.reset();
    }
    return {};
}

Error service_answer(ErrorCode code, std::string said_code, std::string message) {
    return Error(code, std::move(message)).about(std::move(said_code));
}

// This and failure_words call each other, but the calls end: failure_words comes back here only
// with a subject, and a subject is answered on the next line.
std::string failure_text(const Error& failure) {
    if (!failure.subject.empty()) return failure.subject + ": " + failure.message;
    return failure_words(failure);
}

// For a text that goes on after the failure: the advice to try later is swapped for the plain
// fault, and closing full stops are removed.
std::string failure_text_while_retrying(const Error& failure) {
    std::string text = failure_text(failure);
    if (failure.code == ErrorCode::ServiceRequestRejected && text.ends_with(kServiceFaultLater)) {
        text.resize(text.size() - kServiceFaultLater.size());
        text += kServiceFault;
    }
    // The Chinese full stop takes three bytes in UTF-8, so the whole mark is compared and cut, not
    // a single byte.
    for (const std::string_view stop : {std::string_view("。"), std::string_view(".")}) {
        while (text.ends_with(stop)) text.resize(text.size() - stop.size());
    }
    return text;
}

namespace {

// The product's own sentence for a code raised with no words; none where its name is all there is.
std::optional<std::string_view> own_sentence(ErrorCode code) {
    switch (code) {
        case ErrorCode::SignInRequired: return kSignInFirst;
        case ErrorCode::ServiceUnreachable: return kUnreachable;
        case ErrorCode::CredentialsKeyDamaged: return kKeyFileDamaged;
        case ErrorCode::AccountStateUnavailable: return kStateUnavailable;
        case ErrorCode::AccountSwitched: return kAccountSwitched;
        default: return std::nullopt;
    }
}

}  // namespace

std::string failure_words(const Error& failure) {
    if (!failure.message.empty()) return failure.message;
    // A refusal with no message: its code is all there is to show.
    if (!failure.subject.empty()) return failure_text(failure);
    if (const auto sentence = own_sentence(failure.code)) return std::string(*sentence);
    return std::string(error_code_name(failure.code));
}

// Tells whether failure_text already begins with our code name. Its branches follow the order of
// failure_text and failure_words, and the two have to change together.
bool failure_text_coded(const Error& failure) {
    const std::string_view name = error_code_name(failure.code);
    if (name.empty()) return false;
    // The service's code came as words in its answer: its line leads with our name where it said ours.
    if (!failure.subject.empty()) return failure.subject == name;
    if (!failure.message.empty()) return failure.words_coded;
    // With no message, subject or sentence, failure_words falls back to the code name itself, so
    // the text is coded.
    return !own_sentence(failure.code);
}

// Folds the subject into the message and carries the coded mark along, since it can no longer be
// worked out from the subject.
Error failure_in_words(const Error& failure) {
    return Error(failure.code, failure_text(failure)).coded_words(failure_text_coded(failure));
}

bool is_authorization_failure(const Error& failure) {
    switch (failure.code) {
        case ErrorCode::Unauthorized:
        case ErrorCode::UserDisabled:
        case ErrorCode::SessionRevoked:
        case ErrorCode::AccountDisabled:
        case ErrorCode::ClientUpdateRequired: return true;
        default: return false;
    }
}

std::string account_failure_notice(const Error& failure) {
    if (is_authorization_failure(failure)) return "登录已失效，请重新登录";
    return failure_text(failure);
}

// Three results: true for a refused account, false for an allowed one, and empty when the check
// failed for another reason, such as an unreachable service, and says nothing about the account.
std::optional<bool> is_authorization_failure(const AccountCheckOutcome& outcome) {
    if (outcome.completed) return !outcome.allowed;
    if (is_authorization_failure(outcome.error)) return true;
    return std::nullopt;
}

namespace {

// Codes only the account's own screens and the engine decide by: what travels on to a session
// keeps its words as they were.
bool decided_at_home(ErrorCode code) {
    switch (code) {
        case ErrorCode::ServiceUnreachable:
        case ErrorCode::ServiceIdentityUnverified:
        case ErrorCode::CredentialsKeyDamaged:
        case ErrorCode::AccountStateUnavailable:
        case ErrorCode::AccountSwitched:
        case ErrorCode::ServiceNotConfigured:
        case ErrorCode::ServiceAddressInvalid:
        case ErrorCode::TranslationModeInvalid:
        case ErrorCode::ManagedRouteMissing:
        case ErrorCode::LoginListenFailed:
        case ErrorCode::LoginCallbackFailed:
        case ErrorCode::LoginCallbackTimeout:
        case ErrorCode::ServiceRequestFailed:
        case ErrorCode::ServiceRequestTimeout:
        case ErrorCode::PhoneTaken:
        case ErrorCode::NodeDiscoveryTimeout:
        case ErrorCode::NodeDiscoveryUnreachable:
        case ErrorCode::SessionStopped: return true;
        default: return account_words_code(code);
    }
}

}  // namespace

// Puts the code name in front, as in "NAME: message", unless the code is one that is told by words
// alone or the text already leads with its name.
std::string coded_failure_text(const Error& failure) {
    // A part's own step is told by its words alone.
    const bool uncoded = decided_at_home(failure.code) || step_code(failure.code);
    const std::string_view name = uncoded ? std::string_view() : error_code_name(failure.code);
    std::string text = failure_text(failure);
    if (name.empty() || failure_text_coded(failure)) return text;
    return std::string(name) + ": " + text;
}

// Marked as coded so that a second pass does not add the name again.
Error coded_failure(const Error& failure) { return Error(failure.code, coded_failure_text(failure)).coded_words(); }

}  // namespace vokari::account
