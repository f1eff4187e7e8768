#pragma once
// What the client and the product's service relay say to each other beyond the service's own
// messages: request headers, upgrade response headers, refusal and close texts.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vokari/api/direction.hpp"
#include "vokari/api/session_mode.hpp"
#include "vokari/api/version.hpp"
#include "vokari/providers/provider_error.hpp"
#include "vokari/providers/websocket.hpp"

namespace vokari::providers {

// Ordered request headers: (name as written, value).
using HeaderList = api::HeaderList;

// The relay context of one direction's session.
struct ManagedRoute {
    std::string url;
    std::string access_token;
    std::optional<std::string> session_run;
    api::SessionMode mode = api::SessionMode::Meeting;
    api::Direction direction = api::Direction::Speak;
    bool operator==(const ManagedRoute&) const = default;
};

// Called once when a managed relay announces a usage session.
using CreationObserver = std::function<void()>;

// Response headers in the order received, names as received.
using ResponseHeaders = std::vector<std::pair<std::string, std::string>>;

// How a websocket upgrade failed: the client's description, and for an HTTP refusal (a status
// other than 101) the status and the body received with it.
struct UpgradeFailure {
    std::string description;
    struct Refusal {
        unsigned status = 0;
        std::string body;
    };
    std::optional<Refusal> refusal;
};

namespace runtime {

// "Authorization", "X-Vokari-Direction", "X-Vokari-Mode", the client version headers and, when
// present, "X-Vokari-Session-Run".
HeaderList provider_auth_headers(const ManagedRoute& route);

// Notifies the observer when the connection is managed and the usage session id is valid.
void usage_session_header(bool managed, const ResponseHeaders& response, const CreationObserver& observer);

// The billing group and the two flags of the upgrade response, with the websocket.
UpgradedWebsocket managed_route_headers(WebSocket websocket, const ResponseHeaders& response);

// The error for a failed upgrade: the relay's coded refusals become user texts.
ProviderError managed_http_error_message(const UpgradeFailure& failure, bool managed);

// The user text for a websocket that the service or the relay closed.
std::string managed_close_message(const std::optional<CloseFrame>& frame);
// The same close as a network failure, with the code a known reason carries to the window.
ProviderError managed_close_failure(const std::optional<CloseFrame>& frame);

// A close that ends a session, as a network failure with managed_close_message's text. No frame is
// a broken link; a reason the relay does not know is the service's own refusal, kept (through
// `clean`, which redacts) as the failure's reason, with close_refusal_code's code.
ProviderError close_failure(const std::optional<CloseFrame>& frame, const std::function<std::string(std::string)>& clean);
// The code of a service's close that the relay does not know: Gemini's 1007 whose reason names the
// API key is a refused key, every other such close a refusal.
ErrorCode close_refusal_code(const CloseFrame& frame);

// A service's "error" message (its whole JSON text, already redacted) as a message failure: the
// service's "error"/"message" (else its code, else the text) is the reason, and an error code
// that names an invalid key ("invalid_api_key", DashScope's "InvalidApiKey") a refused key.
ProviderError service_error_failure(std::string text);

// The first value of a response header (names compared without case), when all its bytes are
// visible ASCII or tab.
std::optional<std::string_view> response_header_text(const ResponseHeaders& response, std::string_view name);

}  // namespace runtime
}  // namespace vokari::providers
