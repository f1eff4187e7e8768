#include "account/account_identity.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

namespace vokari::wiring {

std::string account_identity_text(const account::User& user) {
    const auto has = [&](std::string_view m) {
        return std::find(user.login_methods.begin(), user.login_methods.end(), m) != user.login_methods.end();
    };
    std::vector<std::string> parts;
    if (has("google")) parts.push_back("Google · " + user.email.value_or("邮箱未提供"));
    if (has("sms")) parts.push_back("手机号 " + user.phone_masked.value_or("已绑定"));
    if (parts.empty()) parts.emplace_back("Vokari 账号");
    parts.push_back(user.id);
    std::string text;
    for (const auto& p : parts) text += (text.empty() ? "" : " · ") + p;
    return text;
}

}  // namespace vokari::wiring
