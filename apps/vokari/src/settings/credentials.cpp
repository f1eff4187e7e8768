/*
 * Keeps the provider keys on disk as a protected TOML document. Saving turns the record into text,
 * protects it and hands the result to replace_file; loading reads, unprotects, checks the encoding
 * and parses. One field table drives both directions and the lookup by provider, so its order
 * fixes the file's key order and the index mapping together. On loading, bad content after
 * unprotecting is reported as invalid data, while file and protection errors are passed on as they
 * came.
 */
#include "settings/credentials.hpp"

#include <array>
#include <chrono>

#include "settings/record_fields.hpp"
#include "vokari/platform/dpapi.hpp"
#include "vokari/platform/fs.hpp"

namespace vokari {


namespace {

constexpr std::uint64_t kMaxBlobInput = 0xFFFFFFFFull;  // DPAPI blobs carry a 32-bit length

// Joins the process id and the nanoseconds since 1970 with a dot: process 4120 at 1.5 seconds past
// the epoch gives "4120.1500000000". A clock set before 1970 fails, as the count would be
// negative.
Result<std::string> middle_part() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    if (ns < 0) return Err(app_paths::io_failure("system clock reads earlier than 1970-01-01 00:00:00 UTC"));
    return std::to_string(platform::process_id()) + "." + std::to_string(ns);
}

}  // namespace

namespace {

// In provider order: a key's position is its provider's index.
constexpr toml_io::Field<Credentials> kKeyFields[] = {
    {"doubao", &Credentials::doubao},
    {"gemini", &Credentials::gemini},
    {"openai", &Credentials::openai},
    {"qwen", &Credentials::qwen},
};

}  // namespace

std::optional<std::string>* Credentials::field(api::ProviderKind provider) {
    // A provider's value is its key's position in the file's order.
    const auto index = static_cast<std::size_t>(provider);
    if (index >= std::size(kKeyFields)) return nullptr;
    // std::get throws unless the entry holds an optional text, so every field in this table must
    // be of that kind.
    return &(this->*std::get<std::optional<std::string> Credentials::*>(kKeyFields[index].member));
}

const std::optional<std::string>* Credentials::field(api::ProviderKind provider) const {
    // Casting const away is allowed here because the other overload only forms an address and
    // writes nothing.
    return const_cast<Credentials*>(this)->field(provider);
}

Result<std::string> Credentials::serialize() const {
    return toml_io::write(toml_io::write_fields<Credentials>(*this, kKeyFields));
}

Result<Credentials> Credentials::deserialize(std::string_view text) {
    VOKARI_TRY(toml::table root, toml_io::parse(text));
    toml_io::RecordReader r(root, "");
    Credentials out;
    VOKARI_TRY_STATUS(toml_io::read_fields<Credentials>(r, out, kKeyFields));
    return out;
}

namespace credentials {

std::filesystem::path credentials_path() { return app_paths::data_dir() / "credentials.dpapi"; }

Result<std::string> dpapi_protect(std::string_view plain) {
    // The largest accepted input is 4294967295 bytes; one more would not fit the 32-bit length.
    if (plain.size() > kMaxBlobInput) return Err(app_paths::io_failure("out of range integral type conversion attempted"));
    auto blob = platform::dpapi_protect(plain);
    if (!blob) return Err(blob.error());
    return std::move(blob).value();
}

Result<std::string> dpapi_unprotect(std::string_view blob) {
    if (blob.size() > kMaxBlobInput) return Err(app_paths::io_failure("out of range integral type conversion attempted"));
    auto plain = platform::dpapi_unprotect(blob);
    if (!plain) return Err(plain.error());
    return std::move(plain).value();
}

Result<Credentials> load_credentials() {
    auto path = credentials_path();
    // Only a file that is not there means "no keys yet"; anything else must not be mistaken
    // for it, or the next save would replace keys that exist.
    if (auto info = platform::file_info(path); !info) {
        if (platform::is_not_found(info.error())) return Credentials{};
        return Err(info.error());
    }
    auto blob = platform::read_file(path);
    if (!blob) return Err(blob.error());
    VOKARI_TRY(std::string plain, dpapi_unprotect(*blob));
    if (auto utf8 = toml_io::check_utf8(plain); !utf8) return Err(app_paths::invalid_data(utf8.error().message));
    auto record = Credentials::deserialize(plain);
    if (!record) return Err(app_paths::invalid_data(record.error().message));
    return std::move(record).value();
}

Status save_credentials(const Credentials& record) {
    // Temp names differ by process and time, so a later save would not reuse the name an
    // interrupted one left behind; leftovers are cleared here first.
    platform::remove_orphaned_temps(credentials_path().parent_path(), "credentials.");
    return app_paths::replace_file(credentials_path(), middle_part, app_paths::ExistingTemp::Fail,
                                   [&]() -> Result<std::string> {
                                       auto text = record.serialize();
                                       if (!text) return Err(app_paths::io_failure(text.error().message));
                                       // This callback hands over protected bytes only; the
                                       // plaintext stays in a local string.
                                       return dpapi_protect(*text);
                                   });
}

}  // namespace credentials

}  // namespace vokari
