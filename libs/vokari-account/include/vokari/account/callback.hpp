#pragma once
// The machine's side of the browser redirect: the attempt values, the wait for one valid
// callback request on 127.0.0.1, the strict reading of that request, and the result page.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "vokari/core/result.hpp"

namespace vokari::account {

enum class LoginCallback { HandoffCode, BindingCode, IdentityConflict, ReauthenticationRequired, Cancelled, Failed };

struct ParsedCallback {
    LoginCallback outcome = LoginCallback::Failed;
    std::string code;  // the hand-off or binding code
};

struct LoginAttempt {
    std::shared_ptr<boost::asio::ip::tcp::acceptor> listener;
    std::uint16_t port = 0;
    std::string state;
    std::string code_verifier;
    std::string code_challenge;
    std::string loopback_uri;
};

// Binds 127.0.0.1:0 on the current executor; fails with LoginListenFailed, the system's text and
// its errno.
boost::asio::awaitable<Result<LoginAttempt>> make_login_attempt();

struct CallbackConnection {
    boost::asio::ip::tcp::socket socket;
    ParsedCallback callback;
};

// Fails with LoginCallbackTimeout and the mode's text at the deadline ("登录超时，请返回 App 重新开始
// Google 登录" / "绑定超时，请返回 App 重试"), LoginCallbackFailed when no connection can be taken.
boost::asio::awaitable<Result<CallbackConnection>> wait_for_login_callback(
    boost::asio::ip::tcp::acceptor& listener, std::chrono::steady_clock::duration timeout, std::uint16_t port,
    std::string expected_state, bool binding);

// The request line of a complete, acceptable request head; nothing for a rejection.
std::optional<std::string> check_callback_head(std::string_view head);
std::optional<ParsedCallback> parse_login_callback(std::string_view request_line, std::uint16_t port,
                                                   std::string_view expected_state, bool binding);

// What the browser tab is told at the end of a sign-in or a linking. A cancelled linking gets the
// same page as a cancelled sign-in; every other failure, a conflict or a needed sign-in again
// included, gets the failed page.
enum class LoginResult { SignedIn, GoogleLinked, Cancelled, Failed };

std::string render_login_result_page(LoginResult result);
std::string login_result_answer(LoginResult result);
boost::asio::awaitable<void> send_login_result_page(boost::asio::ip::tcp::socket& socket, LoginResult result);

inline constexpr std::string_view kRejectAnswer =
    "HTTP/1.1 400 Bad Request\r\nCache-Control: no-store\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

}  // namespace vokari::account
