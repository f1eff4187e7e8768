#pragma once
// Two fake regions of the product's service, reached at their official host names through the
// test resolver, so that the release rules (https, port 443, the allow-list) run unchanged. The
// sg-1 peer is the account service; the account is signed in with client events on.
#include <gtest/gtest.h>

#include <future>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <nlohmann/json.hpp>

#include "../account/account_fixture.hpp"
#include "vokari/account/bootstrap.hpp"
#include "vokari/account/client_ops.hpp"
#include "vokari/account/event_upload.hpp"
#include "vokari/account/token_store.hpp"
#include "vokari/api/version.hpp"

namespace vokari::account::testing {

inline std::string official(std::string_view region) { return std::string(*api::official_service_origin(region)); }
inline std::string host_of(std::string_view region) { return parse_url(official(region))->host; }

class TwoRegions : public ::testing::Test {
protected:
    TempHome home;
    peers::AccountPeer cn{{host_of(kRegionCn)}};
    peers::AccountPeer sg{{host_of(kRegionSg)}};
    TestClock clock;

    void SetUp() override {
        cn.set_region(std::string(kRegionCn), official(kRegionCn));
        sg.set_region(std::string(kRegionSg), official(kRegionSg));
    }
    // Ends the event uploader of a client: its channel closes and its thread goes.
    static void end_uploader(const AccountClient& client) {
        client.state().lock()->nodes.client_events.reset();
        for (int i = 0; i < 500 && running_uploaders() != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(running_uploaders(), 0u);
    }

    HttpClientOptions seams() const {
        HttpClientOptions http;
        http.extra_roots_pem = {peers::AccountPeer::ca_pem()};
        http.exchange_deadline = std::chrono::seconds(20);
        const std::string cn_host = host_of(kRegionCn), sg_host = host_of(kRegionSg);
        const auto cn_port = cn.port(), sg_port = sg.port();
        http.resolve = [=](std::string_view host) -> std::optional<std::string> {
            if (host == cn_host) return "127.0.0.1:" + std::to_string(cn_port);
            if (host == sg_host) return "127.0.0.1:" + std::to_string(sg_port);
            return std::nullopt;
        };
        return http;
    }

    // A client of the service at `region`'s official origin, signed in there.
    AccountClient signed_in_client(std::string_view region = kRegionSg) {
        peers::AccountPeer& service = region == kRegionCn ? cn : sg;
        service.set_client_events(true);
        AccountClientOptions options;
        options.base_url = official(region);
        options.http = seams();
        options.now = clock.fn();
        auto client = AccountClient::create(std::move(options));
        EXPECT_TRUE(client);
        auto [access, refresh] = service.issue_tokens();
        EXPECT_TRUE(save_token_store(client->base(), refresh));
        auto profile = run(sync_profile(*client));
        EXPECT_TRUE(profile) << profile.error();
        return std::move(*client);
    }

    static std::string node_list(std::initializer_list<std::pair<std::string, std::string>> nodes,
                                 std::optional<std::string> preferred = std::nullopt, std::string reason = "geo") {
        nlohmann::ordered_json j;
        j["api_version"] = 1;
        j["ttl_seconds"] = 60;
        j["preferred_node"] = preferred ? nlohmann::ordered_json(*preferred) : nlohmann::ordered_json(nullptr);
        j["reason"] = reason;
        j["nodes"] = nlohmann::ordered_json::array();
        for (const auto& [id, origin] : nodes) j["nodes"].push_back({{"node_id", id}, {"origin", origin}});
        j["geoip_attribution"] = "";
        return j.dump();
    }
};

// Captures what a block writes on standard output and standard error.
struct CapturedLines {
    std::string out, err;
};
template <class F>
CapturedLines capture(F&& body) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    body();
    CapturedLines lines;
    lines.out = ::testing::internal::GetCapturedStdout();
    lines.err = ::testing::internal::GetCapturedStderr();
    return lines;
}

inline bool has_line(const std::string& text, std::string_view prefix) {
    std::size_t at = 0;
    while (at < text.size()) {
        auto end = text.find('\n', at);
        if (std::string_view(text).substr(at, end - at).starts_with(prefix)) return true;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return false;
}

}  // namespace vokari::account::testing
