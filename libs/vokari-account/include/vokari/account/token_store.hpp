#pragma once
// The token store: the refresh token, DPAPI-protected, in one file per service origin, and the
// session operations that keep the token in memory in step with it.
#include <filesystem>
#include <optional>
#include <string>

#include "vokari/account/session.hpp"

namespace vokari::account {

inline constexpr std::string_view kTokenStoreDamaged = "账户令牌存储损坏";
// The key that protects the stored sign-in is damaged and could not be replaced.
inline constexpr std::string_view kKeyFileDamaged = "登录凭据的密钥文件已损坏且无法替换，登录状态只保留到 Vokari 关闭";
// What a store holds once a sign-out could overwrite but not remove it.
inline constexpr std::string_view kSignedOutMark = "vokari-signed-out\n";
inline constexpr std::string_view kCannotClearStore = "无法清除安全存储中的登录状态，请重试退出登录";
// Signed out in this run, but the stored sign-in could neither be removed nor emptied; the
// system's reason goes in.
inline constexpr std::string_view kSignInLeft = "已退出登录，但本机保存的登录状态未能清除（{}），请检查数据文件夹后重试清除";

// "auth.dpapi" for the official origins, else "auth-<sha256 hex of the origin>.dpapi".
std::string token_store_name(const Url& base);
std::filesystem::path token_store_path(const Url& base);
Result<std::optional<std::string>> load_token_store(const Url& base);
Status save_token_store(const Url& base, std::string_view token);
// Removes the file, or where the folder refuses the removal overwrites it in place with
// kSignedOutMark, which reads as no sign-in. kCannotClearStore when neither can be done.
Status remove_token_store_file(const Url& base);
// Removes what a killed save left in the data folder: the temporaries of every origin's store.
void remove_token_store_leftovers();

Status ensure_refresh_token_loaded(const AccountClient& client);
Status persist_refresh_token(const AccountClient& client);
// The last try before the program ends: a failure of the last 30 s is tried again, not replayed,
// since the user may have freed the folder just before closing.
Status persist_refresh_token_at_exit(const AccountClient& client);
Status check_stored_refresh_token(const AccountClient& client, std::string_view token);
// kSignInLeft with the system's reason when the file could neither be removed nor marked; a
// failure of the store in the last 30 s is replayed instead.
Status delete_token_store(const AccountClient& client);
// Why a sign-out's stored sign-in is still on disk; none once it is gone or a new sign-in holds.
std::optional<Error> sign_in_left_reason(const AccountClient& client);
// The stored sign-in a sign-out left, removed again under the client's auth lock; success when
// nothing is left.
Task<Status> clear_left_sign_in(AccountClient client);
// The same at the program's end, without the lock: no account work runs any more.
Status clear_left_sign_in_at_exit(const AccountClient& client);
// Before a renewal spends the stored refresh token: the file must still hold `token` and take a
// write, or the token the service rotates in would live only until the program closes. A store
// that cannot be written holds the renewal back (SignInRenewalHeld, with the folder's reason).
Status ready_for_renewal(const AccountClient& client, std::string_view token);
// Why renewals are held back, while they are; none once the store took a write.
std::optional<Error> renewal_held_reason(const AccountClient& client);
// The held-back renewal's store tried again under the client's auth lock; a success lets the next
// renewal go ahead.
Task<Status> retry_held_renewal(AccountClient client);
Status install_tokens(const AccountClient& client, TokenResponse tokens);
// A new sign-in: a new generation, then the tokens, under the client's auth lock. A token that
// cannot be saved is kept in memory: the sign-in still succeeds.
Task<Status> sign_in_tokens(const AccountClient& client, TokenResponse tokens);
// Why the refresh token held in memory is not in the token store yet (the store's failure, empty
// when it has not failed); none when there is nothing unsaved.
std::optional<Error> unsaved_sign_in_reason(const AccountClient& client);
// Whether a failure of the token store is still answered from memory (or the state cannot be
// read): until then, trying the file again would only replay it.
bool token_store_failure_remembered(const AccountClient& client);
// At the user's word ("try again now"): the store's remembered failure is no longer replayed, so
// the next use of the store tries the file itself (the folder may have been freed meanwhile).
void forget_token_store_failure(const AccountClient& client);
// The sign-in held in memory, saved once more under the client's auth lock (so that no refresh
// writes the file at the same time).
Task<Status> save_held_sign_in(AccountClient client);

}  // namespace vokari::account
