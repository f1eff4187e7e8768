#pragma once
// A handler test with a real account client: the fake account service over TLS, and a private
// home (the token store lives under it) per test.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "account/account_link.hpp"
#include "account/account_handlers.hpp"
#include "handler_fixture.hpp"
#include "vokari/peers/account_peer.hpp"

namespace handler_test {

class AccountClientTest : public HandlerTest {
protected:
    void attach_account_client(const std::string& name) {
        using namespace std::chrono_literals;
        home = temp_folder(name + "-" + std::to_string(++counter));
        ::setenv("APPDATA", (home / "appdata").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / "keys").c_str(), 1);
        account::AccountClientOptions options;
        options.base_url = peer.base_url();
        options.http.extra_roots_pem = {peers::AccountPeer::ca_pem()};
        options.http.exchange_deadline = 20s;
        options.now = [ahead = clock_ahead] { return std::chrono::steady_clock::now() + *ahead; };
        auto made = account::AccountClient::create(std::move(options));
        ASSERT_TRUE(made) << made.error();
        client.emplace(std::move(made).value());
        link->attach(*client);
        flows->link = link;
    }

    inline static int counter = 0;
    // How far the client's clock runs ahead of the real one: the token store's 30 s memory of a
    // failure passes without a wait.
    std::shared_ptr<std::chrono::nanoseconds> clock_ahead = std::make_shared<std::chrono::nanoseconds>(0);
    std::filesystem::path home;
    peers::AccountPeer peer;
    std::optional<account::AccountClient> client;
    std::shared_ptr<wiring::AccountLink> link = std::make_shared<wiring::AccountLink>();
    std::shared_ptr<actions::AccountFlows> flows = std::make_shared<actions::AccountFlows>();
};

}  // namespace handler_test
