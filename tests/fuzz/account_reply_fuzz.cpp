// What the account service answers: the first two bytes are the HTTP status (big-endian, taken
// modulo 1000), the rest the body, read by every reader of a reply as the client reads it.
// Whatever the bytes, reading must not crash and every text meant for the user must be
// non-empty UTF-8.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vokari/account/bootstrap.hpp"
#include "vokari/account/event_upload.hpp"
#include "vokari/account/node_rules.hpp"
#include "vokari/account/records.hpp"
#include "vokari/account/requests.hpp"
#include "vokari/core/utf8.hpp"

namespace {

using namespace vokari::account;

void require_text(const std::string& text) {
    if (text.empty() || vokari::utf8::first_error(text)) {
        std::fprintf(stderr, "a user text is empty or not UTF-8: %s\n", text.c_str());
        std::abort();
    }
}

template <class T>
void read_as(const HttpResponse& response) {
    auto record = read_api_response<T>(response);
    if (!record) require_text(vokari::account::failure_text(record.error()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    HttpResponse response;
    response.status = static_cast<unsigned>((data[0] << 8 | data[1]) % 1000);
    response.body.assign(reinterpret_cast<const char*>(data) + 2, size - 2);
    response.path = "/v1/me";

    read_as<Profile>(response);
    read_as<TokenResponse>(response);
    read_as<LoginStart>(response);
    read_as<AuthCapabilities>(response);
    read_as<SmsSendResponse>(response);
    read_as<BoundResponse>(response);
    read_as<RechargeIntent>(response);
    if (auto sms = SmsSendResponse::deserialize(response.body)) {
        if (sms->valid_minutes() == 0 || sms->resend_wait_seconds() > 3600) std::abort();
    }
    if (auto error = ServerError::deserialize(response.body)) require_text(api_error_text(response.path, *error));
    (void)read_notice_body(response.body);

    if (auto nodes = ServiceNodes::deserialize(response.body)) {
        for (const auto& node : nodes->nodes) (void)node;
    }
    (void)NodeProbe::deserialize(response.body);
    (void)AccountNodeProbe::deserialize(response.body);
    (void)read_acknowledged(response.body);
    return 0;
}
