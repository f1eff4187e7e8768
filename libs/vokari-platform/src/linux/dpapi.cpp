/*
 * Encrypts and decrypts small secrets with AES-256-GCM under a random key kept in a file of the
 * user's data folder. Protecting and unprotecting both go through load_or_create_key, which makes
 * the key on first use. A blob is the magic, the nonce, the ciphertext and the tag, in that order,
 * and decryption returns text only after the tag verifies. A blob that fails this check and a key
 * file of the wrong size report the same error number, which is_undecryptable recognises; a
 * damaged key file can then be renamed so that the next use creates a new one.
 */
#include "vokari/platform/dpapi.hpp"
#include "vokari/platform/native_handle.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

namespace vokari::platform {

namespace {

constexpr std::array<unsigned char, 4> kMagic{'V', 'K', 'D', '1'};
// 12 bytes is the default nonce length of GCM in OpenSSL, so no call is needed to set it.
constexpr std::size_t kNonceLen = 12;
constexpr std::size_t kTagLen = 16;
constexpr std::size_t kKeyLen = 32;
// A blob that does not verify; Windows reports its own "bad data" code in the same place.
constexpr int kBadBlob = EBADMSG;

using Key = std::array<unsigned char, kKeyLen>;

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

Result<Key> read_key(const std::filesystem::path& path) {
    auto bytes = read_file(path);
    if (!bytes) return Err(bytes.error());
    // A key file of another length is damaged, not missing: it gets the bad-blob code, so
    // load_or_create_key does not replace it.
    if (bytes->size() != kKeyLen) return Err(os_failure(kBadBlob));
    Key key;
    std::memcpy(key.data(), bytes->data(), kKeyLen);
    return key;
}

// Flushes the folder entry itself, since syncing a file does not guarantee that its name survives
// a power loss.
Result<void> sync_folder(const std::filesystem::path& dir) {
    const NativeHandle folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.is_open()) return Err(os_failure(errno));
    ::fsync(static_cast<int>(folder.get()));
    return {};
}

// Writes a fresh key under a private name, then links it into place: a second process that
// races us either wins the link or reads a complete key, never a half-written one.
Result<Key> create_key(const std::filesystem::path& path) {
    auto dir = path.parent_path();
    if (auto r = platform::create_directories(dir); !r) return Err(r.error());
    Key key;
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) return Err(os_failure(EIO));
    unsigned char salt[8];
    if (RAND_bytes(salt, sizeof salt) != 1) return Err(os_failure(EIO));
    // The name is "<key file>.<pid>.<16 hex digits>.tmp", the form remove_orphaned_temps parses.
    // The pid lets a later run recognise a leftover, and the random part keeps two threads of one
    // process apart.
    std::string suffix = "." + std::to_string(::getpid()) + ".";
    for (unsigned char b : salt) {
        static const char hex[] = "0123456789abcdef";
        suffix += hex[b >> 4];
        suffix += hex[b & 15];
    }
    auto temp = path;
    temp += suffix + ".tmp";
    // O_EXCL refuses an existing file, and mode 0600 leaves access to the owner alone from the
    // moment of creation.
    NativeHandle file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!file.is_open()) return Err(os_failure(errno));
    const int fd = static_cast<int>(file.get());
    bool ok = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    // errno is saved before the close and the unlink, which may overwrite it.
    int err = errno;
    file.reset();
    if (!ok) {
        ::unlink(temp.c_str());
        return Err(os_failure(err ? err : EIO));
    }
    // link fails with EEXIST where rename would replace the target. The loser of a race therefore
    // takes the winner's key, and no blob is encrypted under a key that was then overwritten.
    int rc = ::link(temp.c_str(), path.c_str());
    err = errno;
    ::unlink(temp.c_str());
    if (rc != 0) {
        if (err == EEXIST) return read_key(path);
        return Err(os_failure(err));
    }
    (void)sync_folder(dir);
    return key;
}

Result<Key> load_or_create_key(const std::filesystem::path& path) {
    // A creation killed between its write and its clean-up leaves a copy of a key behind.
    remove_orphaned_temps(path.parent_path(), path.filename().string() + ".");
    auto key = read_key(path);
    // Only a missing file leads to a new key. Any other failure is passed on, because a fresh key
    // could not open the blobs made with the old one.
    if (key || !is_not_found(key.error())) return key;
    return create_key(path);
}

bool absolute_var(const std::optional<std::filesystem::path>& v) { return v && !v->empty() && v->is_absolute(); }

// EVP takes int lengths; feed long inputs in pieces.
template <class Update>
bool update_chunks(std::string_view in, unsigned char* out, Update update) {
    std::size_t off = 0;
    while (off < in.size()) {
        int chunk = static_cast<int>(std::min<std::size_t>(in.size() - off, INT_MAX / 2));
        int outl = 0;
        if (!update(out + off, &outl, reinterpret_cast<const unsigned char*>(in.data()) + off, chunk)) return false;
        // GCM yields as many bytes as it is given, so one offset serves both input and output.
        // Empty input skips the loop and succeeds.
        if (outl != chunk) return false;
        off += static_cast<std::size_t>(chunk);
    }
    return true;
}

}  // namespace

Result<std::filesystem::path> dpapi_user_key_path() {
    // Empty or relative XDG values are ignored, as the base-directory rules ask.
    if (auto xdg = env_path("XDG_DATA_HOME"); absolute_var(xdg)) return *xdg / "Vokari" / "user.key";
    if (auto home = env_path("HOME"); home && !home->empty())
        return *home / ".local" / "share" / "Vokari" / "user.key";
    return Err(os_failure(ENOENT));
}

Result<std::string> dpapi_protect_with_key_file(const std::filesystem::path& key_file,
                                                         std::string_view plain) {
    VOKARI_TRY(Key key, load_or_create_key(key_file));
    std::array<unsigned char, kNonceLen> nonce;
    // Every call draws a new nonce: repeating one under the same key would break GCM's secrecy and
    // its tag.
    if (RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1) return Err(os_failure(EIO));

    // The overhead is 4 + 12 + 16 = 32 bytes, so a 3-byte text gives a 35-byte blob with its
    // ciphertext at offset 16 and its tag at 19.
    std::string blob(kMagic.size() + kNonceLen + plain.size() + kTagLen, '\0');
    auto* out = reinterpret_cast<unsigned char*>(blob.data());
    std::memcpy(out, kMagic.data(), kMagic.size());
    std::memcpy(out + kMagic.size(), nonce.data(), kNonceLen);
    unsigned char* cipher = out + kMagic.size() + kNonceLen;

    Ctx ctx(EVP_CIPHER_CTX_new());
    int outl = 0;
    // The update with a null output feeds the magic in as additional data: the tag covers it
    // though it is not encrypted. Decryption must feed the same bytes before the ciphertext.
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &outl, kMagic.data(), static_cast<int>(kMagic.size())) == 1 &&
              update_chunks(plain, cipher,
                            [&](unsigned char* o, int* ol, const unsigned char* i, int il) {
                                return EVP_EncryptUpdate(ctx.get(), o, ol, i, il) == 1;
                            }) &&
              EVP_EncryptFinal_ex(ctx.get(), cipher + plain.size(), &outl) == 1 && outl == 0 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagLen),
                                  cipher + plain.size()) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    if (!ok) return Err(os_failure(EIO));
    return blob;
}

Result<std::string> dpapi_unprotect_with_key_file(const std::filesystem::path& key_file,
                                                           std::string_view blob) {
    const std::size_t overhead = kMagic.size() + kNonceLen + kTagLen;
    // This check comes before the key is touched, so a foreign or short blob creates no key file.
    // It also keeps the length subtraction below from wrapping; exactly 32 bytes is an empty text.
    if (blob.size() < overhead || std::memcmp(blob.data(), kMagic.data(), kMagic.size()) != 0)
        return Err(os_failure(kBadBlob));
    // A missing key is created here too, so a blob whose key file was lost ends in the bad-blob
    // error, not in "not found".
    VOKARI_TRY(Key key, load_or_create_key(key_file));

    const auto* in = reinterpret_cast<const unsigned char*>(blob.data());
    const unsigned char* nonce = in + kMagic.size();
    std::string_view cipher = blob.substr(kMagic.size() + kNonceLen, blob.size() - overhead);
    unsigned char tag[kTagLen];
    std::memcpy(tag, in + blob.size() - kTagLen, kTagLen);

    std::string plain(cipher.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    Ctx ctx(EVP_CIPHER_CTX_new());
    int outl = 0;
    bool setup = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
                 EVP_DecryptUpdate(ctx.get(), nullptr, &outl, kMagic.data(), static_cast<int>(kMagic.size())) == 1 &&
                 update_chunks(cipher, out,
                               [&](unsigned char* o, int* ol, const unsigned char* i, int il) {
                                   return EVP_DecryptUpdate(ctx.get(), o, ol, i, il) == 1;
                               }) &&
                 EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagLen), tag) == 1;
    // The final step compares the tag. Until it succeeds the decrypted bytes are unproven, so on
    // failure they are wiped and not returned.
    bool verified = setup && EVP_DecryptFinal_ex(ctx.get(), out + cipher.size(), &outl) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    if (!verified) {
        OPENSSL_cleanse(plain.data(), plain.size());
        // A failed setup is a library fault (EIO); only a tag mismatch is blamed on the blob or
        // its key.
        return Err(os_failure(setup ? kBadBlob : EIO));
    }
    return plain;
}

Result<std::string> dpapi_protect(std::string_view plain) {
    VOKARI_TRY(auto key_file, dpapi_user_key_path());
    return dpapi_protect_with_key_file(key_file, plain);
}

Result<std::string> dpapi_unprotect(std::string_view blob) {
    VOKARI_TRY(auto key_file, dpapi_user_key_path());
    return dpapi_unprotect_with_key_file(key_file, blob);
}

bool is_undecryptable(const Error& error) { return error.code == ErrorCode::IoOsError && error.number == kBadBlob; }

// Returns true only when a damaged file was moved away. A good key and a missing file both give
// false, and a file that cannot be read for another reason is an error and stays in place.
Result<bool> dpapi_set_aside_damaged_key_file(const std::filesystem::path& key_file) {
    auto key = read_key(key_file);
    if (key) {
        OPENSSL_cleanse(key->data(), key->size());
        return false;
    }
    if (is_not_found(key.error())) return false;
    if (!is_undecryptable(key.error())) return Err(key.error());
    auto aside = key_file;
    aside += ".bad";
    // The rename replaces an earlier ".bad" file. The name does not end in ".tmp", so the orphan
    // clean-up leaves it alone.
    if (::rename(key_file.c_str(), aside.c_str()) != 0) return Err(os_failure(errno));
    (void)sync_folder(key_file.parent_path());
    return true;
}

Result<bool> dpapi_set_aside_damaged_key() {
    VOKARI_TRY(auto key_file, dpapi_user_key_path());
    return dpapi_set_aside_damaged_key_file(key_file);
}

}  // namespace vokari::platform
