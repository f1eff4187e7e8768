#pragma once
// What the RTC meeting client's tests share: the fake service, a signed-in client of it, a
// creation request and the lines the client wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "account_fixture.hpp"
#include "vokari/api/requests.hpp"
#include "vokari/core/log.hpp"
#include "vokari/peers/account_peer.hpp"

namespace vokari::account::rtc::testing {

using account::testing::make_client;
using account::testing::run;

inline api::CreateRequest speak_request(std::string create_id = "create-1") {
    api::CreateRequest request;
    request.create_id = std::move(create_id);
    request.client_instance_id = "client-1";
    request.provider = "doubao";
    request.price_version = "p-2026-01";
    api::DirectionRequest speak;
    speak.direction = api::Direction::Speak;
    speak.source_language = "zh";
    speak.target_language = "en";
    request.directions.push_back(speak);
    return request;
}

// The lines written to standard error that start with `prefix`, in order.
inline std::vector<std::string> err_lines_starting(const log::Capture& capture, std::string_view prefix) {
    std::vector<std::string> out;
    for (auto& text : capture.texts(log::Stream::Err))
        if (text.starts_with(prefix)) out.push_back(text);
    return out;
}

// Signs `client` in with a per-minute USD price for Doubao, so that a managed meeting may start.
inline void sign_in_with_doubao_price(const AccountClient& client, std::string access_token) {
    using namespace std::chrono_literals;
    auto s = client.state().lock();
    s->profile.emplace();
    s->profile->user.id = "user-1";
    s->profile->billing_unit = "per_minute";
    s->profile->wallet.currency = "USD";
    s->profile->model_prices["doubao"] = Price{"p-2026-01", "USD", 20000, std::nullopt, std::nullopt, std::nullopt};
    s->access_token = std::move(access_token);
    s->access_expires_at = client.now() + 1h;
}

class MeetingTest : public ::testing::Test {
public:
    peers::AccountPeer peer;
    AccountClient client = make_client(peer.base_url());
    std::string token = peer.issue_tokens().first;
    log::Capture capture;

    Url endpoint(std::string_view path) const { return *join_path(client.base(), path); }

    std::vector<std::string> lines_starting(std::string_view prefix) const { return err_lines_starting(capture, prefix); }
};

}  // namespace vokari::account::rtc::testing
