#pragma once
// The frame both voice cloning services share: the HTTPS client with its time-outs, the API key
// check, the reference WAV check and one JSON exchange with a capped reply and the services'
// "code" test. Nothing is retried and no redirect is followed: a creation request that may have
// reached the service is never sent twice by this code.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "vokari/core/result.hpp"
#include "vokari/providers/enrollment/enrollment_error.hpp"

namespace vokari::providers::voice_enrollment {

inline constexpr std::size_t kReplyCap = 1024 * 1024;
inline constexpr std::size_t kUploadLimit = 10'000'000;  // files of this size and more are refused
inline constexpr std::size_t kQwenWavLimit = 7'499'982;  // keeps the base64 data URI under kUploadLimit
inline constexpr std::size_t kReferenceTextLimit = 2000;

struct TransportOptions {
    std::chrono::steady_clock::duration connect_timeout = std::chrono::seconds(10);
    std::chrono::steady_clock::duration overall_timeout = std::chrono::seconds(60);
#ifdef VOKARI_TEST_SEAMS
    // PEM certificates trusted beside the system store.
    std::vector<std::string> extra_roots_pem;
    // Where a host really is ("address" or "address:port"), instead of the resolver.
    std::function<std::optional<std::string>(std::string_view host)> resolve;
#endif
};

// A header value that carries a secret: never printed.
struct SensitiveHeader {
    std::string value;
};

// The key check of both services: blank is missing; control bytes other than TAB are refused.
// The value is the text unchanged (not trimmed).
Result<SensitiveHeader, Error> api_key_header(std::string_view text);

// "RIFF"/"WAVE" tags and the upload size limits; with `qwen_limits` also the data URI bound.
Result<void, Error> check_reference_wav(std::span<const std::uint8_t> wav, bool qwen_limits);

// A new random version-4 UUID, lower-case hyphenated.
std::string new_uuid_v4();

struct JsonRequest {
    std::string url;  // "https://host[:port]/path"
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::pair<std::string, SensitiveHeader>> secret_headers;
    nlohmann::json body;  // written compact, object keys in ascending order
};

class HttpClient {
public:
    struct Impl;
    explicit HttpClient(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
    // The reply's JSON, or the error by the result-unknown rules; `policy` is true for requests
    // that create or train a voice.
    boost::asio::awaitable<Result<nlohmann::json, Error>> send_json(JsonRequest request, std::string api_key,
                                                                    bool policy) const;

private:
    std::shared_ptr<Impl> impl_;
};

// "cannot initialize voice enrollment client" when the TLS set-up fails.
Result<HttpClient, Error> http_client(TransportOptions options = {});

// The reply rules after a status and a complete body arrived (exposed for the table tests).
Result<nlohmann::json, Error> read_reply(unsigned status, std::string_view body, std::string_view api_key, bool policy);

}  // namespace vokari::providers::voice_enrollment
