#pragma once
// The account page's identity line.
#include <string>

#include "vokari/account/records.hpp"

namespace vokari::wiring {

// "Google · <e-mail>", "手机号 <masked>", or "Vokari 账号", then the user id, joined by " · ".
std::string account_identity_text(const account::User& user);

}  // namespace vokari::wiring
