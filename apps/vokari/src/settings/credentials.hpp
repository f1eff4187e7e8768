#pragma once
// The user's own provider keys: one record, kept in credentials.dpapi in the data folder as a
// small TOML document protected for the current user.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "vokari/core/app_paths.hpp"
#include "vokari/core/result.hpp"
#include "vokari/api/languages.hpp"

namespace vokari {

struct Credentials {
    std::optional<std::string> doubao;
    std::optional<std::string> gemini;
    std::optional<std::string> openai;
    std::optional<std::string> qwen;
    bool operator==(const Credentials&) const = default;

    // The field of a provider; nullptr for a value no provider has.
    std::optional<std::string>* field(api::ProviderKind provider);
    const std::optional<std::string>* field(api::ProviderKind provider) const;

    // The plaintext document: the present keys in the order doubao, gemini, openai, qwen.
    Result<std::string> serialize() const;
    // Unknown keys are skipped; a known key that is not a string fails. Messages never quote
    // the text, which holds the keys.
    static Result<Credentials> deserialize(std::string_view text);
};

namespace credentials {

// "credentials.dpapi" in the data folder.
std::filesystem::path credentials_path();

// No file gives the empty record. Any other failure (a file that cannot be inspected or read,
// does not unprotect, is not UTF-8 or not the expected TOML) is an error, and the file is left
// as it is.
Result<Credentials> load_credentials();

// Replaces the file through "credentials.<pid>.<ns>.tmp", refusing a leftover of that name.
Status save_credentials(const Credentials& record);

// Protection for the current user; inputs of 4 GiB or more are refused before the system is asked.
Result<std::string> dpapi_protect(std::string_view plain);
Result<std::string> dpapi_unprotect(std::string_view blob);

}  // namespace credentials

}  // namespace vokari
