#pragma once
// Sign-in and linking: Google through the system browser, SMS codes, and phone linking.
#include <functional>
#include <string>

#include "vokari/account/async_lock.hpp"
#include "vokari/account/client_ops.hpp"
#include "vokari/account/session.hpp"

namespace vokari::account {

// Opens an address in the system browser; "无法打开系统浏览器" when it cannot.
using BrowserOpener = std::function<Status(const std::string& url)>;
Status open_in_browser(const std::string& url);
// Whether an address the service sent may be opened: https, no credentials, on the service's
// host, an official web host or Google's sign-in host.
bool is_openable_service_address(std::string_view url, const Url& base);

Task<Result<Profile>> google_sign_in(const AccountClient& client, const BrowserOpener& open_browser);
Task<Result<Profile>> google_sign_in_task(AccountClient client, CancelReceiver cancel,
                                              BrowserOpener open_browser = open_in_browser);

Task<Status> google_bind(const AccountClient& client, const AccountIdentity& identity,
                             const BrowserOpener& open_browser);
Task<Result<Profile>> google_bind_task(AccountClient client, CancelReceiver cancel,
                                           BrowserOpener open_browser = open_in_browser);

Task<Result<SmsSendResponse>> sms_send_code(AccountClient client, std::string phone, CancelReceiver cancel);
Task<Result<Profile>> sms_verify(AccountClient client, std::string challenge_id, std::string code,
                                     CancelReceiver cancel);

Task<Result<SmsSendResponse>> bind_sms_send(AccountClient client, std::string phone, CancelReceiver cancel);
Task<Result<Profile>> bind_sms_verify(AccountClient client, std::string challenge_id, std::string code,
                                          CancelReceiver cancel);

// The send step raced against cancellation: nothing when cancelled.
Task<std::optional<Result<HttpResponse>>> select_request_or_cancel(const CancelReceiver& cancel,
                                                                       const AccountClient& client,
                                                                       HttpRequest request);

}  // namespace vokari::account
