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

class MeetingTest : public ::testing::Test {
public:
    peers::AccountPeer peer;
    AccountClient client = make_client(peer.base_url());
    std::string token = peer.issue_tokens().first;
    log::Capture capture;

    Url endpoint(std::string_view path) const { return *join_path(client.base(), path); }

    std::vector<std::string> lines_starting(std::string_view prefix) const {
        std::vector<std::string> out;
        for (auto& text : capture.texts(log::Stream::Err))
            if (text.starts_with(prefix)) out.push_back(text);
        return out;
    }
};

}  // namespace vokari::account::rtc::testing
