/*
 * Checks the loopback listener that receives the browser's login redirect, from single request
 * lines up to live sockets. The pure tests feed text to the request parser, the head check and the
 * page renderer. The socket tests create a login attempt on an io_context, restart that context
 * and run the wait on it, while blocking sockets play the client. The attempt's port and state tie
 * the two sides together, and the last argument of the parser and of the wait chooses linking a
 * Google account over signing in.
 */
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <thread>
#include <vector>

#include "vokari/account/callback.hpp"
#include "vokari/account/session.hpp"
#include "vokari/core/utf8.hpp"

namespace vokari::account {
// Declared outside the unnamed namespace so that it names the function defined elsewhere in
// vokari::account; inside it, the name would be local to this file and would not link.
std::size_t login_page_template_size();
namespace {

const std::string kState = "Zq0wB3xR9tUv-_aa11bb22cc33dd44ee55ff66gg77h";  // 43 characters
const std::string kCode = "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789_-abcde";  // 43 characters
constexpr std::uint16_t kPort = 53127;

// The defaults give the accepted form, so a case spells out only what it changes. There is no line
// ending: the parser takes the bare request line, while check_callback_head takes the whole head.
std::string line(const std::string& target, const std::string& method = "GET", const std::string& version = "HTTP/1.1") {
    return method + " " + target + " " + version;
}
std::string callback(const std::string& query) { return "/vokari/callback?" + query; }

TEST(CallbackRequest, AcceptedOutcomes) {
    auto signin = parse_login_callback(line(callback("state=" + kState + "&handoff_code=" + kCode)), kPort, kState, false);
    ASSERT_TRUE(signin);
    EXPECT_EQ(signin->outcome, LoginCallback::HandoffCode);
    EXPECT_EQ(signin->code, kCode);
    // The same 43 characters count as a binding code only with the linking flag set; TurnedAway
    // shows each kind of code refused in the other mode.
    EXPECT_EQ(parse_login_callback(line(callback("state=" + kState + "&binding_code=" + kCode)), kPort, kState, true)->outcome,
              LoginCallback::BindingCode);
    // The linking flag decides what an error means: identity_conflict is a plain failure while
    // signing in and has an outcome of its own only while linking. An unlisted error such as
    // access_denied is still accepted as a callback and becomes Failed.
    struct Case {
        const char* error;
        bool binding;
        LoginCallback outcome;
    } cases[] = {
        {"cancelled", false, LoginCallback::Cancelled},
        {"identity_conflict", false, LoginCallback::Failed},
        {"access_denied", false, LoginCallback::Failed},
        {"identity_conflict", true, LoginCallback::IdentityConflict},
        {"reauthentication_required", true, LoginCallback::ReauthenticationRequired},
        {"cancelled", true, LoginCallback::Cancelled},
    };
    for (const auto& c : cases) {
        // The error stands before the state here, while the codes above follow it, so the order of
        // the parameters does not matter.
        auto parsed = parse_login_callback(line(callback("error=" + std::string(c.error) + "&state=" + kState)), kPort,
                                           kState, c.binding);
        ASSERT_TRUE(parsed) << c.error;
        EXPECT_EQ(parsed->outcome, c.outcome) << c.error;
    }
    // A percent-encoded state that decodes to the expected value.
    EXPECT_TRUE(parse_login_callback(line(callback("state=%5A" + kState.substr(1) + "&handoff_code=" + kCode)), kPort,
                                     kState, false));
}

TEST(CallbackRequest, TurnedAway) {
    // A query that is accepted as it stands. The cases below mostly bend it in one respect, so a
    // case that wrongly passes points at the rule that was lost.
    const std::string ok = "state=" + kState + "&handoff_code=" + kCode;
    // The length cases sit on both sides of 43: dropping the first character leaves 42, and adding
    // one gives 44. The slash case has 42 characters plus %2F, which decodes to 43, so its length
    // is right and only the character is refused. The other state is also 43 long and differs in
    // value alone.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"HTTP/1.0", line(callback(ok), "GET", "HTTP/1.0")},
        {"POST", line(callback(ok), "POST")},
        {"lower-case get", line(callback(ok), "get")},
        {"fourth word", line(callback(ok)) + " extra"},
        {"double slash", line("//vokari/callback?" + ok)},
        {"fragment", line(callback(ok) + "#x")},
        {"trailing slash", line("/vokari/callback/?" + ok)},
        {"upper case path", line("/Vokari/callback?" + ok)},
        {"other state", line(callback("state=" + std::string(43, 'x') + "&handoff_code=" + kCode))},
        {"no state", line(callback("error=cancelled"))},
        {"state twice", line(callback(ok + "&state=" + kState))},
        {"other name", line(callback(ok + "&scope=x"))},
        {"error with code", line(callback(ok + "&error=cancelled"))},
        {"42 characters", line(callback("state=" + kState + "&handoff_code=" + kCode.substr(1)))},
        {"44 characters", line(callback("state=" + kState + "&handoff_code=" + kCode + "a"))},
        {"slash in code", line(callback("state=" + kState + "&handoff_code=" + kCode.substr(1) + "%2F"))},
        {"binding code in sign-in", line(callback("state=" + kState + "&binding_code=" + kCode))},
        {"nothing", line(callback("state=" + kState))},
    };
    for (const auto& [name, request] : cases) EXPECT_FALSE(parse_login_callback(request, kPort, kState, false)) << name;
    EXPECT_FALSE(parse_login_callback(line(callback(ok)), kPort, kState, true)) << "hand-off code while linking";
}

TEST(CallbackHead, Headers) {
    const std::string request_line = "GET /vokari/callback?state=x HTTP/1.1";
    // Adds only the blank line that ends the head, so fields must carry their own line endings.
    auto head = [&](const std::string& fields) { return request_line + "\r\n" + fields + "\r\n"; };
    // Success returns the request line without its ending, ready for the parser. Header names
    // match in either case, and a length of 0 with spaces around it is still no body.
    EXPECT_EQ(check_callback_head(head("Host: 127.0.0.1\r\nCONTENT-length:  0 \r\n")), request_line);
    EXPECT_FALSE(check_callback_head(head("Content-Length: 5\r\n") + "hello"));
    // The declared length alone is enough to refuse; no body byte has to arrive.
    EXPECT_FALSE(check_callback_head(head("Content-Length: 5\r\n")));
    EXPECT_FALSE(check_callback_head(head("transfer-encoding: identity\r\n")));
    EXPECT_FALSE(check_callback_head(head("Host: a\r\n") + "GET / HTTP/1.1\r\n\r\n"));  // a second request
    // The fixed parts of the line take 14 bytes, 5 before the run and 9 after it. This line is
    // therefore 4110 bytes and refused, while the next is 14 + 4081 = 4095 and accepted.
    EXPECT_FALSE(check_callback_head("GET /" + std::string(4096, 'a') + " HTTP/1.1\r\n\r\n"));
    EXPECT_TRUE(check_callback_head("GET /" + std::string(4096 - 15, 'a') + " HTTP/1.1\r\n\r\n"));
    EXPECT_FALSE(check_callback_head(head("X: \xff\r\n")));
}

TEST(ResultPage, PagesAndAnswer) {
    // The template's size and the 28 line breaks checked below pin its text, so an edit to the
    // page has to change these numbers too.
    EXPECT_EQ(login_page_template_size(), 1408u);
    struct Shown {
        LoginResult result;
        std::string title;
        std::string chinese;
        std::string symbol;
    };
    // A cancelled linking shows the cancelled sign-in page; a conflict shows the failed one.
    const std::vector<Shown> pages = {
        {LoginResult::SignedIn, "You're signed in to Vokari", "登录成功，请返回 Vokari 开始使用。", "\u2713"},
        {LoginResult::GoogleLinked, "Google account linked", "Google 账号绑定成功，请返回 Vokari。", "\u2713"},
        {LoginResult::Cancelled, "Sign-in cancelled", "授权已取消，请返回 Vokari 重试。", "\u2013"},
        {LoginResult::Failed, "Unable to finish sign-in", "登录或绑定未完成，请返回 Vokari 查看详情并重试。", "!"},
    };
    // The title must appear both in the title element and in the heading, with its apostrophe
    // unescaped. A leftover {{ would mean that a placeholder was not filled in.
    for (const auto& shown : pages) {
        const std::string page = render_login_result_page(shown.result);
        EXPECT_NE(page.find("<title>" + shown.title + " \u00b7 Vokari</title>"), std::string::npos) << shown.title;
        EXPECT_NE(page.find("<h1>" + shown.title + "</h1>"), std::string::npos) << shown.title;
        EXPECT_NE(page.find("<p lang=\"zh-CN\">" + shown.chinese + "</p>"), std::string::npos) << shown.title;
        EXPECT_NE(page.find(">" + shown.symbol + "</div>"), std::string::npos) << shown.title;
        EXPECT_EQ(page.find("{{"), std::string::npos) << shown.title;
        EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), 28) << shown.title;
    }
    const std::string page = render_login_result_page(LoginResult::SignedIn);
    EXPECT_NE(page.find("<title>You're signed in to Vokari \u00b7 Vokari</title>"), std::string::npos);
    EXPECT_NE(page.find("\u2713"), std::string::npos);
    const std::string other = render_login_result_page(LoginResult::Failed);
    EXPECT_NE(other.find("<h1>Unable to finish sign-in</h1>"), std::string::npos);
    EXPECT_NE(other.find(">!</div>"), std::string::npos);
    EXPECT_NE(render_login_result_page(LoginResult::Cancelled).find("Sign-in cancelled"), std::string::npos);

    // The answer is compared whole, so a header added, dropped or reordered fails here.
    // Content-Length is built from the page's byte size; the Chinese text makes that larger than
    // the character count, and a browser given the smaller number would cut the page short.
    const std::string answer = login_result_answer(LoginResult::SignedIn);
    const std::string expected_head =
        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
        "X-Content-Type-Options: nosniff\r\nReferrer-Policy: no-referrer\r\n"
        "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'; base-uri "
        "'none'; form-action 'none'\r\nContent-Length: " +
        std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n";
    EXPECT_EQ(answer, expected_head + page);
    EXPECT_GT(page.size(), utf8::count(page));  // bytes, not characters
    EXPECT_EQ(kRejectAnswer.size(), 91u);
}

// What any local process or web page may send to the listener: each hostile request is turned
// away with the 400 answer on its own connection, and the wait still takes the valid callback
// that follows.
TEST(CallbackWait, HostileRequestsAreTurnedAwayAndTheWaitGoesOn) {
    // One context serves both the attempt and the wait. The first run returns once the attempt is
    // made, which leaves the context stopped until restart is called further down.
    boost::asio::io_context io;
    auto attempt_future = boost::asio::co_spawn(io, make_login_attempt(), boost::asio::use_future);
    io.run();
    auto attempt = attempt_future.get();
    ASSERT_TRUE(attempt) << attempt.error().to_string();
    const std::string good_query = "state=" + attempt->state + "&handoff_code=" + kCode;
    const auto head = [](const std::string& request_line) { return request_line + "\r\nHost: 127.0.0.1\r\n\r\n"; };
    const std::string good = head(line(callback(good_query)));
    // Most entries carry the right state and code, so it is their form that gets them refused. The
    // doubled request holds a valid callback first, and must still be refused as a whole. The
    // binary entry gives its length, 11 + 4 = 15, because a plain C string would end at its first
    // zero byte.
    const std::vector<std::pair<const char*, std::string>> hostile = {
        {"long", head(line(callback(good_query + "&x=" + std::string(5000, 'a'))))},
        {"non-UTF-8 target", head(line(callback("state=\xff\xfe&handoff_code=" + kCode)))},
        {"non-UTF-8 header", line(callback(good_query)) + "\r\nX: \xc3\x28\r\n\r\n"},
        {"wrong method", head(line(callback(good_query), "POST"))},
        {"wrong path", head(line("/vokari/other?" + good_query))},
        {"repeated parameters", head(line(callback(good_query + "&handoff_code=" + kCode)))},
        {"second request on one connection", good + good},
        {"no request line", "\r\n\r\n"},
        {"binary", std::string("\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03\r\n\r\n", 15)},
    };
    // Sized before the thread starts, so the client only fills existing strings. The test reads
    // them after the join, so no lock is needed.
    std::vector<std::string> answers(hostile.size());
    std::thread client([&] {
        boost::asio::io_context client_io;
        const boost::asio::ip::tcp::endpoint at(boost::asio::ip::address_v4::loopback(), attempt->port);
        // One connection at a time: the next request goes out only after the listener has closed
        // the previous connection.
        for (std::size_t i = 0; i < hostile.size(); ++i) {
            boost::asio::ip::tcp::socket socket(client_io);
            socket.connect(at);
            boost::asio::write(socket, boost::asio::buffer(hostile[i].second));
            boost::system::error_code ec;
            char chunk[512];
            // Reads until the listener closes, which sets ec. The string then holds everything
            // that was sent, and the comparison at the end also catches bytes after the 400
            // answer.
            for (std::size_t n; (n = socket.read_some(boost::asio::buffer(chunk), ec)) > 0 && !ec;) answers[i].append(chunk, n);
        }
        boost::asio::ip::tcp::socket socket(client_io);
        socket.connect(at);
        boost::asio::write(socket, boost::asio::buffer(good));
        // Held open until the wait has taken it.
        boost::system::error_code ec;
        char byte;
        (void)socket.read_some(boost::asio::buffer(&byte, 1), ec);
    });
    // Without this the second run would return at once and the wait would never start. The client
    // may already be connecting, since the attempt's listener accepts connections into its backlog
    // before then.
    io.restart();
    // The coroutine uses the captures through this lambda object, so the lambda is a named local
    // that outlives io.run() and not a temporary.
    auto waited = [&]() -> boost::asio::awaitable<Result<std::string>> {
        const auto limit = std::chrono::seconds(60);
        auto r = co_await wait_for_login_callback(*attempt->listener, limit, attempt->port, attempt->state, false);
        if (!r) co_return Fail(r.error());
        std::string code = r->callback.code;
        // The wait hands back the open socket so that its caller can send the result page. This
        // test sends none; closing the socket ends the client's last read, which lets the thread
        // finish.
        r->socket.close();
        co_return code;
    };
    auto wait = boost::asio::co_spawn(io, waited(), boost::asio::use_future);
    io.run();
    // Joined before the assertions, because an ASSERT that returns with the thread still joinable
    // would terminate the program.
    client.join();
    const auto code = wait.get();
    ASSERT_TRUE(code) << code.error().to_string();
    EXPECT_EQ(*code, kCode);
    for (std::size_t i = 0; i < hostile.size(); ++i) EXPECT_EQ(answers[i], kRejectAnswer) << hostile[i].first;
}

// Connections that send nothing hold their slots for the head limit; the wait ends at its deadline.
TEST(CallbackWait, TimesOutWithTheModeText) {
    boost::asio::io_context io;
    auto attempt_future = boost::asio::co_spawn(io, make_login_attempt(), boost::asio::use_future);
    io.run();
    auto attempt = attempt_future.get();
    ASSERT_TRUE(attempt) << attempt.error().to_string();
    // The generated state is as long as kState, so the parser tests work on the same shape as a
    // real attempt.
    EXPECT_EQ(attempt->state.size(), 43u);
    EXPECT_EQ(attempt->code_challenge.size(), 43u);
    EXPECT_EQ(attempt->loopback_uri, "http://127.0.0.1:" + std::to_string(attempt->port) + "/vokari/callback");
    io.restart();
    // Stays open and silent for the whole wait. All its calls are blocking ones, so it leaves no
    // work on io that would keep run from returning.
    boost::asio::ip::tcp::socket idle(io);
    idle.connect({boost::asio::ip::address_v4::loopback(), attempt->port});
    auto waited = [&]() -> boost::asio::awaitable<Error> {
        const std::chrono::milliseconds wait{300};
        // The linking flag is true here, and it is what selects the linking text expected below.
        auto r = co_await wait_for_login_callback(*attempt->listener, wait, attempt->port, attempt->state, true);
        // A callback that should not have come is turned into an error with code None, so the
        // comparisons below report it.
        co_return r ? Error(ErrorCode::None, "a callback") : r.error();
    };
    auto wait = boost::asio::co_spawn(io, waited(), boost::asio::use_future);
    io.run();
    const Error timed_out = wait.get();
    EXPECT_EQ(timed_out.message, "绑定超时，请返回 App 重试");
    EXPECT_EQ(timed_out.code, ErrorCode::LoginCallbackTimeout);
    // The text is already meant for the user, so failure_text passes it on with nothing added.
    EXPECT_EQ(failure_text(Error(timed_out.code, timed_out.message)), "绑定超时，请返回 App 重试");
}

}  // namespace
}  // namespace vokari::account
