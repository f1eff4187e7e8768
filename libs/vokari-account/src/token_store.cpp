#include "vokari/account/token_store.hpp"

#include <fmt/format.h>
#include <fstream>
#include <openssl/evp.h>

#include "vokari/core/app_paths.hpp"
#include "vokari/core/utf8.hpp"
#include "vokari/platform/dpapi.hpp"
#include "vokari/platform/fs.hpp"

namespace vokari::account {
namespace {

constexpr auto kRemember = std::chrono::seconds(30);
// Far beyond any token's life, and far from the clock's range.
constexpr std::uint64_t kMaxLifetimeSeconds = 10ull * 365 * 24 * 3600;

std::string sha256_hex(std::string_view text) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), md, &len, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i) {
        out += kHex[md[i] >> 4];
        out += kHex[md[i] & 15];
    }
    return out;
}

// Remembered-failure step 1: a recent failure is answered again without touching the file.
Status replay_failure(const AccountClient& client) {
    auto guard = lock_state(client);
    if (!guard) return Fail(guard.error());
    const AccountSession& s = **guard;
    if (s.token_store_error && s.token_store_error_until > client.now()) return Fail(*s.token_store_error);
    return {};
}

// Remembered-failure step 3; the step's own result is what the operation reports.
template <class T>
Result<T> remember(const AccountClient& client, Result<T> result) {
    auto guard = lock_state(client);
    if (!guard) return Fail(guard.error());
    AccountSession& s = **guard;
    if (result) {
        s.token_store_error.reset();
    } else {
        s.token_store_error = result.error();
        s.token_store_error_until = client.now() + kRemember;
    }
    return result;
}

}  // namespace

std::string token_store_name(const Url& base) {
    if (is_official_origin(base)) return "auth.dpapi";
    return "auth-" + sha256_hex(base.origin()) + ".dpapi";
}

std::filesystem::path token_store_path(const Url& base) { return app_paths::data_dir() / token_store_name(base); }

Result<std::optional<std::string>> load_token_store(const Url& base) {
    auto bytes = platform::read_file(token_store_path(base));
    if (!bytes) {
        if (platform::is_not_found(bytes.error())) return std::optional<std::string>();
        return Fail(ErrorCode::CredentialsStoreFailed, bytes.error().message);
    }
    // Marked by a sign-out whose folder refused the removal.
    if (*bytes == kSignedOutMark) return std::optional<std::string>();
    auto plain = platform::dpapi_unprotect(*bytes);
    if (!plain) {
        // The system's words alone ("Bad message") tell the user nothing.
        if (platform::is_undecryptable(plain.error())) {
            return Fail(ErrorCode::CredentialsUnreadable,
                        "登录凭据无法解密：文件已损坏，或由其他用户或密钥保护（" + plain.error().message + "）");
        }
        return Fail(ErrorCode::CredentialsStoreFailed, plain.error().message);
    }
    if (!utf8::valid(*plain)) return Fail(ErrorCode::CredentialsStoreFailed, kTokenStoreDamaged);
    return std::optional<std::string>(std::move(*plain));
}

Status save_token_store(const Url& base, std::string_view token) {
    const auto path = token_store_path(base);
    if (auto made = platform::create_directories(path.parent_path()); !made) return Fail(ErrorCode::CredentialsStoreFailed, made.error().message);
    auto blob = platform::dpapi_protect(token);
    // A key file that is no key decrypts nothing: the new sign-in gets a new key.
    if (!blob && platform::is_undecryptable(blob.error())) {
        auto aside = platform::dpapi_set_aside_damaged_key();
        if (!aside) return Fail(ErrorCode::CredentialsKeyDamaged);
        if (*aside) blob = platform::dpapi_protect(token);
    }
    if (!blob && platform::is_undecryptable(blob.error())) return Fail(ErrorCode::CredentialsKeyDamaged);
    if (!blob) return Fail(ErrorCode::CredentialsStoreFailed, blob.error().message);
    // Written and flushed before the rename, so a crash leaves the old file or the new one.
    auto temp = path;
    temp.replace_extension(".dpapi.tmp");
    auto saved = app_paths::replace_file_via(path, temp, app_paths::ExistingTemp::Reuse, *blob);
    if (!saved) return Fail(ErrorCode::CredentialsStoreFailed, saved.error().message);
    return {};
}

void remove_token_store_leftovers() {
    platform::remove_temps(app_paths::data_dir(), [](std::string_view name) {
        constexpr std::string_view kPrefix = "auth-", kSuffix = ".dpapi.tmp";
        if (name == "auth.dpapi.tmp") return true;
        if (name.size() != kPrefix.size() + 64 + kSuffix.size() || !name.starts_with(kPrefix) || !name.ends_with(kSuffix))
            return false;
        return name.substr(kPrefix.size(), 64).find_first_not_of("0123456789abcdef") == std::string_view::npos;
    });
}

namespace {

// The system's reason when the file could neither be removed nor marked signed out; none once it
// holds no sign-in.
std::optional<std::string> clear_token_store_file(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (!ec || ec == std::errc::no_such_file_or_directory) return std::nullopt;
    // A folder that refuses the removal may still let its file be written. A write cut short
    // leaves a file that no longer reads as a sign-in either.
    {
        std::ofstream marked(path, std::ios::binary | std::ios::trunc);
        marked << kSignedOutMark;
        marked.flush();
        if (marked) return std::nullopt;
    }
    return ec.message();
}

}  // namespace

Status remove_token_store_file(const Url& base) {
    if (clear_token_store_file(token_store_path(base))) return Fail(ErrorCode::SignOutIncomplete, kCannotClearStore);
    return {};
}

Status ensure_refresh_token_loaded(const AccountClient& client) {
    {
        auto guard = lock_state(client);
        if (!guard) return Fail(guard.error());
        if (!(*guard)->token_store_unloaded) return {};
    }
    if (auto replay = replay_failure(client); !replay) return replay;
    auto loaded = remember(client, load_token_store(client.base()));
    if (!loaded) return Fail(loaded.error());
    auto guard = lock_state(client);
    if (!guard) return Fail(guard.error());
    (*guard)->refresh_token = std::move(*loaded);
    (*guard)->token_store_unloaded = false;
    return {};
}

namespace {

Status persist(const AccountClient& client, bool replay_remembered) {
    std::string copy;
    {
        auto guard = lock_state(client);
        if (!guard) return Fail(guard.error());
        if (!(*guard)->token_store_dirty) return {};
        if (!(*guard)->refresh_token) return Fail(ErrorCode::AccountStateUnavailable);
        copy = *(*guard)->refresh_token;
    }
    if (replay_remembered) {
        if (auto replay = replay_failure(client); !replay) return replay;
    }
    auto saved = remember(client, save_token_store(client.base(), copy));
    if (!saved) return saved;
    auto guard = lock_state(client);
    if (!guard) return Fail(guard.error());
    // A token installed meanwhile keeps the flag, so a later call saves it.
    if ((*guard)->refresh_token == copy) (*guard)->token_store_dirty = false;
    return {};
}

}  // namespace

Status persist_refresh_token(const AccountClient& client) { return persist(client, true); }

Status persist_refresh_token_at_exit(const AccountClient& client) { return persist(client, false); }

Status check_stored_refresh_token(const AccountClient& client, std::string_view token) {
    if (auto replay = replay_failure(client); !replay) return replay;
    Status result;
    auto stored = load_token_store(client.base());
    if (!stored) {
        result = Fail(stored.error());
    } else if (!*stored || **stored != token) {
        result = Fail(ErrorCode::AccountStateUnavailable);
    }
    return remember(client, std::move(result));
}

Status delete_token_store(const AccountClient& client) {
    if (auto replay = replay_failure(client); !replay) return replay;
    Status cleared;
    if (const auto refused = clear_token_store_file(token_store_path(client.base()))) {
        cleared = Fail(ErrorCode::SignOutIncomplete, fmt::format(fmt::runtime(kSignInLeft), *refused));
    }
    return remember(client, std::move(cleared));
}

std::optional<Error> sign_in_left_reason(const AccountClient& client) {
    auto guard = client.state().lock();
    if (guard.poisoned() || guard->profile) return std::nullopt;
    return guard->sign_in_left;
}

Status clear_left_sign_in_at_exit(const AccountClient& client) {
    if (!sign_in_left_reason(client)) return {};
    // Asked for now (or at the end): the folder may have been freed since the last try.
    forget_token_store_failure(client);
    Status cleared = delete_token_store(client);
    auto guard = lock_state(client);
    if (!guard) return Fail(guard.error());
    if ((*guard)->profile) return {};
    (*guard)->sign_in_left = cleared ? std::nullopt : std::optional<Error>(cleared.error());
    return cleared;
}

Task<Status> clear_left_sign_in(AccountClient client) {
    auto held = co_await client.auth_lock().lock();
    co_return clear_left_sign_in_at_exit(client);
}

namespace {

constexpr std::string_view kRenewalHeld =
    "数据文件夹无法写入：{}。为免丢失登录状态，Vokari 在可以写入之前不续期登录，请释放磁盘空间或检查文件夹权限";

// Records the outcome of a try at the store before a renewal; a store that cannot be used holds
// renewals back, any other failure (another token in the file) is told as it is.
Status note_renewal_store(const AccountClient& client, Status tried) {
    auto guard = lock_state(client);
    if (!guard) return Fail(guard.error());
    if (tried) {
        (*guard)->renewal_held.reset();
        return tried;
    }
    if (tried.error().code != ErrorCode::CredentialsStoreFailed || tried.error().message == kTokenStoreDamaged) return tried;
    Error held(ErrorCode::SignInRenewalHeld, fmt::format(fmt::runtime(kRenewalHeld), failure_words(tried.error())));
    (*guard)->renewal_held = held;
    return Fail(std::move(held));
}

}  // namespace

Status ready_for_renewal(const AccountClient& client, std::string_view token) {
    if (auto checked = check_stored_refresh_token(client, token); !checked) return note_renewal_store(client, checked);
    // The same token written again through the temporary file: every step the rotated token's
    // save takes is tried before the service is asked for it.
    Status written = remember(client, save_token_store(client.base(), token));
    return note_renewal_store(client, std::move(written));
}

std::optional<Error> renewal_held_reason(const AccountClient& client) {
    auto guard = client.state().lock();
    if (guard.poisoned() || guard->logged_out) return std::nullopt;
    return guard->renewal_held;
}

Task<Status> retry_held_renewal(AccountClient client) {
    auto held = co_await client.auth_lock().lock();
    std::optional<std::string> token;
    {
        auto guard = lock_state(client);
        if (!guard) co_return Fail(guard.error());
        if (!(*guard)->renewal_held) co_return Status{};
        // A token held unsaved has nothing stored to lose: its own save is what is retried.
        if ((*guard)->token_store_dirty || !(*guard)->refresh_token) {
            (*guard)->renewal_held.reset();
            co_return Status{};
        }
        token = (*guard)->refresh_token;
    }
    co_return ready_for_renewal(client, *token);
}

Status install_tokens(const AccountClient& client, TokenResponse tokens) {
    {
        auto guard = lock_state(client);
        if (!guard) return Fail(guard.error());
        AccountSession& s = **guard;
        const std::uint64_t life = tokens.expires_in_seconds > 30 ? tokens.expires_in_seconds - 30 : 0;
        s.access_token = std::move(tokens.access_token);
        s.access_expires_at = client.now() + std::chrono::seconds(std::min(life, kMaxLifetimeSeconds));
        s.refresh_token = std::move(tokens.refresh_token);
        s.logged_out = false;
        s.token_store_dirty = true;
        s.token_store_unloaded = false;
        s.refresh_idempotency_key.reset();
    }
    return persist_refresh_token(client);
}

Task<Status> sign_in_tokens(const AccountClient& client, TokenResponse tokens) {
    auto held = co_await client.auth_lock().lock();
    {
        auto guard = lock_state(client);
        if (!guard) co_return Fail(guard.error());
        (*guard)->generation += 1;
        (*guard)->profile.reset();
        // What was remembered about the stored sign-in (one that cannot be decrypted, say) is
        // about the file this sign-in replaces: its save gets its own try.
        (*guard)->token_store_error.reset();
        (*guard)->renewal_held.reset();
    }
    // The tokens stay in memory when the save fails; the caller reads why from the session.
    (void)install_tokens(client, std::move(tokens));
    co_return Status{};
}

std::optional<Error> unsaved_sign_in_reason(const AccountClient& client) {
    auto guard = client.state().lock();
    if (guard.poisoned()) return std::nullopt;
    const AccountSession& s = *guard;
    if (s.logged_out || !s.token_store_dirty || !s.refresh_token) return std::nullopt;
    return s.token_store_error.value_or(Error());
}

bool token_store_failure_remembered(const AccountClient& client) {
    auto guard = client.state().lock();
    if (guard.poisoned()) return true;
    return guard->token_store_error.has_value() && guard->token_store_error_until > client.now();
}

void forget_token_store_failure(const AccountClient& client) {
    auto guard = client.state().lock();
    if (guard.poisoned()) return;
    // The failure itself stays: it still says why a sign-in is unsaved until a write succeeds.
    guard->token_store_error_until = client.now();
}

Task<Status> save_held_sign_in(AccountClient client) {
    auto held = co_await client.auth_lock().lock();
    co_return persist_refresh_token(client);
}

}  // namespace vokari::account
