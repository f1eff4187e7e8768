// The parts of the browser callback that do no I/O: checking a request head, reading the
// callback's request line, and the result page.
#include <algorithm>

#include "vokari/account/callback.hpp"
#include "vokari/account/url.hpp"
#include "vokari/core/utf8.hpp"

namespace vokari::account {
namespace {

// Counted in bytes without the closing CRLF: a request line of 4096 bytes passes, one of 4097 is
// refused.
constexpr std::size_t kMaxRequestLine = 4096;

// {{title}} stands here twice, so filling it in has to replace each occurrence. Styling is inline
// because the Content-Security-Policy sent by login_result_answer admits nothing else: a script,
// web font or linked stylesheet added here would be blocked by the browser.
constexpr std::string_view kPageTemplate =
    "<!doctype html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "  <meta charset=\"utf-8\">\n"
    "  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "  <title>{{title}} \u00b7 Vokari</title>\n"
    "  <style>\n"
    "    :root { color-scheme: light dark; font-family: system-ui, sans-serif; color: #24352a; background: #f8f8f1; }\n"
    "    * { box-sizing: border-box; }\n"
    "    body { margin: 0; min-height: 100svh; display: grid; place-items: center; padding: 24px; }\n"
    "    main { width: min(100%, 560px); padding: 48px 28px; text-align: center; border: 1px solid #dce2d3; "
    "border-radius: 24px; background: #fff; }\n"
    "    .mark { margin: 0 auto 24px; display: grid; place-items: center; width: 64px; height: 64px; border-radius: "
    "50%; background: #edf1e5; font-size: 36px; }\n"
    "    h1 { margin: 0 0 20px; font-size: clamp(24px, 5vw, 32px); line-height: 1.25; }\n"
    "    p { line-height: 1.7; color: #546451; }\n"
    "    .brand { font-size: 14px; letter-spacing: .12em; margin-bottom: 24px; }\n"
    "    @media (prefers-color-scheme: dark) { :root { background: #19201b; color: #f1f3ea; } main { background: "
    "#242d25; border-color: #465443; } p { color: #c8d1be; } .mark { background: #394535; } }\n"
    "  </style>\n"
    "</head>\n"
    "<body>\n"
    "  <main>\n"
    "    <div class=\"brand\">VOKARI</div>\n"
    "    <div class=\"mark\" aria-hidden=\"true\">{{symbol}}</div>\n"
    "    <h1>{{title}}</h1>\n"
    "    <p lang=\"zh-CN\">{{chinese}}</p>\n"
    "    <p>Return to the Vokari app. You can close this browser tab.</p>\n"
    "  </main>\n"
    "</body>\n"
    "</html>\n";

// The search resumes after the inserted text, so a replacement that contains the placeholder is
// not expanded again. The placeholder must not be empty: an empty one matches at each position and
// the loop would not end.
void replace_all(std::string& text, std::string_view what, std::string_view with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

// Sizes are compared first because std::equal reads as many characters from b as a has. The casts
// keep bytes above 127 from reaching std::tolower as negative values, which is undefined.
bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Runs of white space count as one separator and the ends give no empty words, so "GET  /a
// HTTP/1.1 " yields three words. Text that is not valid UTF-8 yields none, which the caller's
// count of three then refuses.
std::vector<std::string> split_white_space(std::string_view line) {
    std::vector<std::string> words;
    std::string current;
    auto scalars = utf8::decode(line);
    if (!scalars) return words;
    for (char32_t cp : *scalars) {
        if (utf8::is_white_space(cp)) {
            if (!current.empty()) words.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is emptied before the next word
            // is built in it.
            current.clear();
        } else {
            utf8::append(cp, current);
        }
    }
    if (!current.empty()) words.push_back(std::move(current));
    return words;
}

bool is_code(std::string_view code) {
    return code.size() == 43 && std::all_of(code.begin(), code.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
           });
}

}  // namespace

// Returns the request line once the head is complete and announces no body. Refusal and an
// unfinished head both give nullopt, so the caller can't tell them apart from the result.
std::optional<std::string> check_callback_head(std::string_view head) {
    const std::size_t end = head.find("\r\n\r\n");
    if (end == std::string_view::npos) return std::nullopt;
    // A body, or a second request sent at once, is refused.
    if (end + 4 != head.size()) return std::nullopt;
    // This search can't fail: the blank line found above itself starts with CRLF, so line_end is
    // at most end.
    const std::size_t line_end = head.find("\r\n");
    const std::string_view request_line = head.substr(0, line_end);
    if (request_line.size() > kMaxRequestLine) return std::nullopt;
    // With no header fields line_end equals end and the view stays empty. For "GET / HTTP/1.1",
    // CRLF, "Host: a" and the blank line, line_end is 14 and end is 23, which leaves 23 - 14 - 2 =
    // 7 characters, "Host: a".
    const std::string_view fields = line_end < end ? head.substr(line_end + 2, end - line_end - 2) : std::string_view{};
    if (!utf8::valid(fields)) return std::nullopt;
    for (std::size_t at = 0; at <= fields.size();) {
        std::size_t next = fields.find("\r\n", at);
        // The last field has no CRLF of its own inside this view, so it runs to the end; at then
        // lands past the size and stops the loop.
        if (next == std::string_view::npos) next = fields.size();
        const std::string_view line = fields.substr(at, next - at);
        at = next + 2;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = line.substr(colon + 1);
        if (iequals(name, "transfer-encoding")) return std::nullopt;
        // The comparison is on text, not on a number: " 0" passes after trimming, while "00" or an
        // empty value is refused.
        if (iequals(name, "content-length") && utf8::trim_white_space(value) != "0") return std::nullopt;
    }
    if (!utf8::valid(request_line)) return std::nullopt;
    return std::string(request_line);
}

// Yields a result when the request is exactly the expected callback, and nullopt otherwise. A
// refusal reported by the login service is still a valid callback and comes back as Cancelled,
// Failed or one of the binding outcomes.
std::optional<ParsedCallback> parse_login_callback(std::string_view request_line, std::uint16_t port,
                                                   std::string_view expected_state, bool binding) {
    const auto words = split_white_space(request_line);
    if (words.size() != 3 || words[0] != "GET" || words[2] != "HTTP/1.1") return std::nullopt;
    const std::string& target = words[1];
    // The target is glued on right after the port below. Without a leading slash, "@host/x" would
    // turn the address and port into user information and name another host.
    if (target.empty() || target.front() != '/' || target.starts_with("//")) return std::nullopt;
    auto url = parse_url("http://127.0.0.1:" + std::to_string(port) + target);
    if (!url || url->host != "127.0.0.1" || url->port_or_default() != port || url->path != "/vokari/callback" ||
        url->fragment) {
        return std::nullopt;
    }
    const std::string_view code_name = binding ? "binding_code" : "handoff_code";
    std::optional<std::string> state;
    std::optional<std::string> error;
    std::optional<std::string> code;
    // The flow decides which code name is known: with binding set, handoff_code has no slot and
    // the whole request is refused, and the same holds the other way round.
    for (auto& [name, value] : form_pairs(url->query.value_or(""))) {
        std::optional<std::string>* slot = name == "state"   ? &state
                                           : name == "error" ? &error
                                           : name == code_name ? &code
                                                               : nullptr;
        // An empty value still fills its slot, so "state=&state=abc" counts as a duplicate and is
        // refused.
        if (!slot || slot->has_value()) return std::nullopt;
        *slot = std::move(value);
    }
    // Checked before the code or error is looked at, so neither has an effect when the state is
    // missing or different.
    if (!state || *state != expected_state) return std::nullopt;
    if (code) {
        // A code and an error together contradict each other and are refused, whatever their
        // values.
        if (error || !is_code(*code)) return std::nullopt;
        return ParsedCallback{binding ? LoginCallback::BindingCode : LoginCallback::HandoffCode, std::move(*code)};
    }
    if (!error) return std::nullopt;
    if (*error == "cancelled") return ParsedCallback{LoginCallback::Cancelled, {}};
    if (binding && *error == "identity_conflict") return ParsedCallback{LoginCallback::IdentityConflict, {}};
    if (binding && *error == "reauthentication_required") {
        return ParsedCallback{LoginCallback::ReauthenticationRequired, {}};
    }
    // Any other error value ends here, the empty one included. So do the two binding errors when
    // they arrive in a login without binding.
    return ParsedCallback{LoginCallback::Failed, {}};
}

std::string render_login_result_page(LoginResult result) {
    // The views point at string literals, which outlive the page being built.
    struct Page {
        std::string_view title;
        std::string_view chinese;
        std::string_view symbol;
    };
    const Page shown = [result]() -> Page {
        switch (result) {
            case LoginResult::SignedIn: return {"You're signed in to Vokari", "登录成功，请返回 Vokari 开始使用。", "\u2713"};
            case LoginResult::GoogleLinked: return {"Google account linked", "Google 账号绑定成功，请返回 Vokari。", "\u2713"};
            case LoginResult::Cancelled: return {"Sign-in cancelled", "授权已取消，请返回 Vokari 重试。", "\u2013"};
            // Failed leaves the switch and shares the text below with any value outside the enum,
            // so the lambda returns a page in each case.
            case LoginResult::Failed: break;
        }
        return {"Unable to finish sign-in", "登录或绑定未完成，请返回 Vokari 查看详情并重试。", "!"};
    }();
    std::string page(kPageTemplate);
    // The texts go in without HTML escaping, which works because they are fixed literals. Text
    // from a request would have to be escaped first.
    replace_all(page, "{{title}}", shown.title);
    replace_all(page, "{{chinese}}", shown.chinese);
    replace_all(page, "{{symbol}}", shown.symbol);
    return page;
}

// Builds the complete response, head and page. The status is 200 for each result, failures
// included; the outcome is told in the page alone.
std::string login_result_answer(LoginResult result) {
    const std::string page = render_login_result_page(result);
    std::string answer =
        "HTTP/1.1 200 OK\r\n"
        "Content-Type: text/html; charset=utf-8\r\n"
        "Cache-Control: no-store\r\n"
        "X-Content-Type-Options: nosniff\r\n"
        "Referrer-Policy: no-referrer\r\n"
        "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'; base-uri "
        "'none'; form-action 'none'\r\n";
    // size() counts bytes, as Content-Length requires; the Chinese line takes more bytes than it
    // has characters.
    answer += "Content-Length: " + std::to_string(page.size()) + "\r\n";
    // The second CRLF ends the head, so further header fields must be added before this line.
    answer += "Connection: close\r\n\r\n";
    answer += page;
    return answer;
}

// Measures the template with its placeholders still in it, so a rendered page has a different
// size.
std::size_t login_page_template_size() { return kPageTemplate.size(); }

}  // namespace vokari::account
