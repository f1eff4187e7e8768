// The browser callback's sockets: the listener, the wait with its connection tasks, and the
// answers written to the browser.
#include <deque>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "vokari/account/callback.hpp"
#include "vokari/core/async_channel.hpp"
#include "vokari/platform/os_error.hpp"
#include "vokari/providers/base64.hpp"

namespace vokari::account {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using namespace asio::experimental::awaitable_operators;

namespace {

// Errors come back as values, not exceptions. In an `||` race a failed operation therefore
// finishes and ends the race; one that threw would leave the race waiting for the other side.
constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);
constexpr std::size_t kMaxConnections = 8;
constexpr auto kHeadLimit = std::chrono::seconds(10);
constexpr std::size_t kMaxHead = 16384;
constexpr std::size_t kReadSize = 512;
constexpr auto kRejectLimit = std::chrono::seconds(1);
constexpr auto kPageLimit = std::chrono::seconds(2);

std::string socket_error_text(const error_code& ec) {
    if (ec.category() == boost::system::system_category()) return platform::os_error_text(ec.value());
    return ec.message();
}

// URL-safe Base64 without padding.
std::string base64url(const unsigned char* data, std::size_t size) {
    std::string out = providers::base64::encode(std::span<const std::uint8_t>(data, size));
    while (!out.empty() && out.back() == '=') out.pop_back();
    // The two characters that have a meaning in URLs are swapped; 32 bytes come out as 43
    // characters once the padding is gone.
    for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
    return out;
}

std::optional<std::string> random_token() {
    unsigned char bytes[32];
    // Without secure random bytes there is no token at all, and make_login_attempt fails rather
    // than use a weaker source.
    if (RAND_bytes(bytes, sizeof bytes) != 1) return std::nullopt;
    return base64url(bytes, sizeof bytes);
}

bool is_loopback_peer(const tcp::socket& socket) {
    error_code ec;
    const auto peer = socket.remote_endpoint(ec);
    if (ec) return false;
    const auto addr = peer.address();
    if (addr.is_v4()) return addr.to_v4().to_bytes()[0] == 127;
    return addr.to_v6() == asio::ip::address_v6::loopback();
}

void close_socket(tcp::socket& socket) {
    error_code ec;
    socket.close(ec);
}

asio::awaitable<void> sleep_for(std::chrono::steady_clock::duration d) {
    asio::steady_timer timer(co_await asio::this_coro::executor, d);
    co_await timer.async_wait(use_tuple);
}

// The request line of an acceptable head, or nothing.
asio::awaitable<std::optional<std::string>> read_callback_head(tcp::socket& socket) {
    std::string buffer;
    buffer.reserve(kReadSize);
    char chunk[kReadSize];
    for (;;) {
        auto [ec, n] = co_await socket.async_read_some(asio::buffer(chunk), use_tuple);
        if (ec || n == 0) co_return std::nullopt;
        buffer.append(chunk, n);
        // Checked before the search for the head's end, so a peer that never finishes its head
        // cannot grow the buffer without limit.
        if (buffer.size() > kMaxHead) co_return std::nullopt;
        // The whole buffer is searched each time, because the blank line may be split between two
        // reads, with "\r\n" at the end of one and "\r\n" at the start of the next.
        if (buffer.size() < 4 || buffer.find("\r\n\r\n") == std::string::npos) continue;
        co_return check_callback_head(buffer);
    }
}

asio::awaitable<std::optional<CallbackConnection>> serve_login_callback(tcp::socket socket, std::string expected_state,
                                                                        std::uint16_t port, bool binding) {
    // The race cancels its loser and waits for it to finish, so no read is pending when the socket
    // is written to or moved below.
    auto head = co_await (read_callback_head(socket) || sleep_for(kHeadLimit));
    if (head.index() == 0 && std::get<0>(head)) {
        if (auto parsed = parse_login_callback(*std::get<0>(head), port, expected_state, binding)) {
            // The socket stays open and goes to the caller with the parsed callback, so that the
            // result page can be written to it later.
            co_return CallbackConnection{std::move(socket), std::move(*parsed)};
        }
    }
    auto write = [&]() -> asio::awaitable<void> {
        co_await asio::async_write(socket, asio::buffer(kRejectAnswer), use_tuple);
    };
    // A bad head, a mismatched callback and a timeout all get the same answer, and a peer that
    // does not read it holds the task for one more second at most.
    co_await (write() || sleep_for(kRejectLimit));
    close_socket(socket);
    co_return std::nullopt;
}

// What the connection tasks hand back to the wait.
struct WaitState {
    // The state has no lock of its own, so the wait and its connection tasks must not run in
    // parallel.
    async::WakerPtr waker;
    std::deque<std::optional<CallbackConnection>> finished;
    std::size_t active = 0;
    bool ended = false;
    // Held by pointer so that each signal keeps its address while the vector grows; the slots
    // bound to the tasks refer to it.
    std::vector<std::unique_ptr<asio::cancellation_signal>> signals;
};

asio::awaitable<void> connection_task(std::shared_ptr<WaitState> state, tcp::socket socket, std::string expected_state,
                                      std::uint16_t port, bool binding) {
    std::optional<CallbackConnection> result;
    try {
        result = co_await serve_login_callback(std::move(socket), std::move(expected_state), port, binding);
    } catch (...) {
        // A task that ends abnormally is forgotten.
    }
    // After the wait has ended nobody reads the queue, and a callback dropped here closes its
    // socket.
    if (state->ended) co_return;
    // The slot is freed and the result queued before the wake, so the wait sees both when it
    // resumes. An empty result is queued too, as it may free the eighth slot.
    state->active -= 1;
    state->finished.push_back(std::move(result));
    state->waker->notify();
}

}  // namespace

asio::awaitable<Result<LoginAttempt>> make_login_attempt() {
    auto ex = co_await asio::this_coro::executor;
    auto listener = std::make_shared<tcp::acceptor>(ex);
    error_code ec;
    // No address reuse: no other socket may share the port while the browser is on its way.
    listener->open(tcp::v4(), ec);
    if (!ec) listener->bind(tcp::endpoint(asio::ip::address_v4::loopback(), 0), ec);
    if (!ec) listener->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) co_return Err(ErrorCode::LoginListenFailed, ec.value(), socket_error_text(ec));
    const auto local = listener->local_endpoint(ec);
    if (ec) co_return Err(ErrorCode::LoginListenFailed, ec.value(), socket_error_text(ec));
    LoginAttempt attempt;
    attempt.listener = std::move(listener);
    attempt.port = local.port();
    auto state = random_token();
    auto verifier = random_token();
    if (!state || !verifier) co_return Err(ErrorCode::LoginListenFailed, "no random source");
    attempt.state = std::move(*state);
    attempt.code_verifier = std::move(*verifier);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // The PKCE S256 challenge hashes the verifier's text as it will be sent, not the 32 random
    // bytes behind it.
    EVP_Digest(attempt.code_verifier.data(), attempt.code_verifier.size(), digest, &len, EVP_sha256(), nullptr);
    attempt.code_challenge = base64url(digest, len);
    attempt.loopback_uri = "http://127.0.0.1:" + std::to_string(attempt.port) + "/vokari/callback";
    co_return attempt;
}

asio::awaitable<Result<CallbackConnection>> wait_for_login_callback(
    tcp::acceptor& listener, std::chrono::steady_clock::duration timeout, std::uint16_t port,
    std::string expected_state, bool binding) {
    auto ex = co_await asio::this_coro::executor;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto state = std::make_shared<WaitState>();
    state->waker = async::Waker::make(ex);
    // Runs on every way out of the wait, including its own cancellation, so no connection task
    // goes on serving a browser after the result is decided.
    struct End {
        std::shared_ptr<WaitState> state;
        ~End() {
            // Set before the signals, so that a task they wind down leaves the queue and the count
            // alone.
            state->ended = true;
            for (auto& signal : state->signals) signal->emit(asio::cancellation_type::terminal);
        }
    } end{state};
    const std::string_view timeout_text =
        binding ? "绑定超时，请返回 App 重试" : "登录超时，请返回 App 重新开始 Google 登录";
    // The deadline is absolute: waiting on the timer again in each pass does not extend it,
    // however many connections come in.
    asio::steady_timer timer(ex, deadline);
    for (;;) {
        if (std::chrono::steady_clock::now() >= deadline) {
            co_return Err(ErrorCode::LoginCallbackTimeout, std::string(timeout_text));
        }
        while (!state->finished.empty()) {
            auto done = std::move(state->finished.front());
            state->finished.pop_front();
            if (done) co_return std::move(*done);
        }
        // At eight open connections nothing more is accepted. Newcomers stay in the system's
        // listen queue until a task ends and wakes the wait.
        if (state->active >= kMaxConnections) {
            co_await (timer.async_wait(use_tuple) || state->waker->wait());
            continue;
        }
        auto raced = co_await (timer.async_wait(use_tuple) || state->waker->wait() || listener.async_accept(use_tuple));
        // The timer or the waker came first; the top of the loop tells which by checking the
        // deadline and the queue.
        if (raced.index() != 2) continue;
        auto [aec, socket] = std::move(std::get<2>(raced));
        if (aec) {
            // An aborted accept is not a failure of the listener, so the wait goes on; any other
            // error ends it.
            if (aec == asio::error::operation_aborted) continue;
            co_return Err(ErrorCode::LoginCallbackFailed, aec.value(), "无法接收本机登录回调");
        }
        if (!is_loopback_peer(socket)) {
            close_socket(socket);
            continue;
        }
        state->active += 1;
        state->signals.push_back(std::make_unique<asio::cancellation_signal>());
        // The state string is copied for each connection, as later ones need it too. A task that
        // rejects its request does not end the wait, so a stray request cannot use up the login.
        asio::co_spawn(ex, connection_task(state, std::move(socket), expected_state, port, binding),
                       asio::bind_cancellation_slot(state->signals.back()->slot(), asio::detached));
    }
}

asio::awaitable<void> send_login_result_page(tcp::socket& socket, LoginResult result) {
    // Must stay alive until the write is done, because asio::buffer only refers to it.
    const std::string answer = login_result_answer(result);
    auto write = [&]() -> asio::awaitable<void> {
        auto [ec, n] = co_await asio::async_write(socket, asio::buffer(answer), use_tuple);
        if (!ec) {
            error_code sec;
            // Ends the sending side only, which tells the browser that the page is complete; the
            // socket itself remains the caller's to close.
            socket.shutdown(tcp::socket::shutdown_send, sec);
        }
    };
    // A failed or slow write is not reported: the page is a courtesy, and the login's result does
    // not depend on it.
    co_await (write() || sleep_for(kPageLimit));
}

}  // namespace vokari::account
