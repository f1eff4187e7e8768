// The account client of start-up: the service address from the environment or the region probe.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "vokari/account/bootstrap.hpp"
#include "vokari/account/token_store.hpp"
#include "nodes_fixture.hpp"

namespace vokari::account {
namespace {

using namespace std::chrono_literals;
using testing::capture;
using testing::official;

// Start-up here reads VOKARI_SERVER_URL from the process environment, which outlives a test. It is
// therefore cleared on both sides: before, so that a value in the developer's shell cannot skip
// the probe, and after, so that one test's address does not reach the next.
class Bootstrap : public testing::TwoRegions {
protected:
    void SetUp() override {
        TwoRegions::SetUp();
        ::unsetenv("VOKARI_SERVER_URL");
    }
    void TearDown() override { ::unsetenv("VOKARI_SERVER_URL"); }

    // Result needs a value before the lambda assigns the real one, so the placeholder failure is
    // overwritten before capture returns. A caller that passes err gets the captured error text,
    // even when it is empty.
    Result<AccountClient> create(std::string* err = nullptr) {
        BootstrapOptions options;
        options.http = seams();
        Result<AccountClient> client = Fail(ErrorCode::None);
        auto lines = capture([&] { client = create_account_client(std::move(options)); });
        if (err) *err = lines.err;
        return client;
    }
    // Sums the probe requests seen by both fake regions, so zero proves that neither was asked.
    std::size_t region_probes() const {
        return cn.requests_to("/v1/public/account-node").size() + sg.requests_to("/v1/public/account-node").size();
    }
};

TEST_F(Bootstrap, TheFasterRegionBecomesTheServiceAddress) {
    // The delay makes the mainland region win by a wide margin, so the result does not hang on
    // scheduling.
    sg.set_delay("/v1/public/account-node", 300ms);
    std::string err;
    auto client = create(&err);
    ASSERT_TRUE(client) << client.error();
    EXPECT_EQ(client->base().origin(), official(kRegionCn));
    // The whole captured text is compared, so a second line or a changed prefix fails as well.
    EXPECT_EQ(err, "VOKARI_ACCOUNT_SERVICE origin=" + official(kRegionCn) + "\n");
    // Two attempts per region, without authorisation.
    EXPECT_EQ(cn.requests_to("/v1/public/account-node").size(), 2u);
    EXPECT_EQ(sg.requests_to("/v1/public/account-node").size(), 2u);
    EXPECT_FALSE(cn.requests_to("/v1/public/account-node")[0].header("authorization"));
}

TEST_F(Bootstrap, OnlyValidAnswersCount) {
    // The mainland region answers with another region's id: only sg-1 is measured.
    cn.set_region(std::string(kRegionSg), official(kRegionCn));
    // Singapore is slow on purpose: the mainland answer arrives first but carries the wrong node
    // id, so speed alone must not decide.
    sg.set_delay("/v1/public/account-node", 300ms);
    auto client = create();
    ASSERT_TRUE(client) << client.error();
    EXPECT_EQ(client->base().origin(), official(kRegionSg));
}

TEST_F(Bootstrap, NoAnswerAnywhereFallsBackToSingapore) {
    for (auto* peer : {&cn, &sg}) {
        // Two failures per region use up both attempts that a region gets. With one, the second
        // attempt could still be answered normally and the fallback would not be reached.
        for (int i = 0; i < 2; ++i) peer->script("/v1/public/account-node", peers::ScriptedAnswer{503, {}, ""});
    }
    auto client = create();
    ASSERT_TRUE(client) << client.error();
    EXPECT_EQ(client->base().origin(), official(kRegionSg));
}

TEST_F(Bootstrap, AnOfficialAddressFromTheEnvironmentSkipsTheProbe) {
    // Both spellings must reduce to the bare origin: the first has blanks and a trailing slash,
    // the second names the default https port.
    for (std::string given : {"  " + official(kRegionCn) + "/ ", official(kRegionCn) + ":443"}) {
        ::setenv("VOKARI_SERVER_URL", given.c_str(), 1);
        auto client = create();
        ASSERT_TRUE(client) << given << ": " << client.error();
        EXPECT_EQ(client->base().origin(), official(kRegionCn)) << given;
    }
    EXPECT_EQ(region_probes(), 0u);
}

TEST_F(Bootstrap, OtherAddressesAreRefused) {
    const std::string host = testing::host_of(kRegionCn);
    const Error refused(ErrorCode::ServiceAddressNotOfficial, "正式客户端仅信任官方 Vokari 服务；自定义地址仅限开发构建");
    // The refused addresses differ from the official origin in scheme, port, path, query mark,
    // fragment mark, user part or host. The last entry does not parse as an address and has an
    // error of its own.
    const std::pair<std::string, Error> cases[] = {
        {"http://" + host, refused},          {"https://" + host + ":8443", refused},
        {"https://" + host + "/v1", refused}, {"https://" + host + "/?", refused},
        {"https://" + host + "/#", refused},  {"https://user@" + host, refused},
        {"https://example.com", refused},     {"not a url", Error(ErrorCode::ServiceAddressInvalid, "VOKARI_SERVER_URL 无效")},
    };
    for (const auto& [given, failure] : cases) {
        ::setenv("VOKARI_SERVER_URL", given.c_str(), 1);
        std::string err;
        auto client = create(&err);
        ASSERT_FALSE(client) << given;
        EXPECT_EQ(client.error(), failure) << given;
        // A refused address must not be announced: the origin line belongs to a client that was
        // made.
        EXPECT_EQ(err, "") << given;
    }
    EXPECT_EQ(region_probes(), 0u);
}

// The window asks before the client exists, to know whether the landing restores a sign-in or
// offers the card at once: only a store of the service the client will reach counts.
TEST_F(Bootstrap, AStoredSignInIsLookedForAtTheServiceTheClientWillReach) {
    const auto cn_base = parse_url(official(kRegionCn)).value();
    const auto sg_base = parse_url(official(kRegionSg)).value();
    const auto local_base = parse_url("https://127.0.0.1:9").value();
    struct Case {
        const char* name;
        std::optional<std::string> server_url;  // none: unset
        std::optional<Url> stored;
        bool found;
    };
    // With no address given or an official one, a store of either official region counts, even if
    // it is not the one named. With an unusable address nothing counts, although a store exists.
    const Case cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, false},
        {"stored while the other region was faster", std::nullopt, cn_base, true},
        {"stored for the official address given", official(kRegionCn), sg_base, true},
        {"stored for another service only", std::nullopt, local_base, false},
        {"an address no client is made for", "not a url", sg_base, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh home for each case keeps a token saved by one from being found by the next.
        testing::TempHome own;
        if (c.server_url) {
            ::setenv("VOKARI_SERVER_URL", c.server_url->c_str(), 1);
        } else {
            ::unsetenv("VOKARI_SERVER_URL");
        }
        if (c.stored) {
            ASSERT_TRUE(save_token_store(*c.stored, "rt-1"));
        }
        EXPECT_EQ(stored_sign_in_found(), c.found);
    }
    // A data folder that is a file holds no store.
    testing::TempHome blocked;
    ::unsetenv("VOKARI_SERVER_URL");
    // Only the parent is created, so that the data folder's own path is free to be written as a
    // plain file. The stream is a temporary and is closed before the check.
    std::filesystem::create_directories(blocked.data_dir().parent_path());
    { std::ofstream(blocked.data_dir()) << "x"; }
    EXPECT_FALSE(stored_sign_in_found());
}

TEST(AccountNodeAnswer, Validation) {
    const std::string cn = official(kRegionCn);
    // Builds an answer whose version is right by default, so each refused answer below differs
    // from the accepted one in a single field.
    auto answer = [&](std::string node, std::string origin, std::string preferred, int version = 1) {
        AccountNodeProbe a;
        a.api_version = version;
        a.node_id = std::move(node);
        a.origin = std::move(origin);
        a.preferred_node = std::move(preferred);
        return a;
    };
    EXPECT_TRUE(is_valid_account_node(kRegionCn, cn, answer("cn-shanghai-1", cn, "sg-1")));
    // The origin is compared as exact text: one trailing slash is enough to refuse it.
    EXPECT_FALSE(is_valid_account_node(kRegionCn, cn, answer("cn-shanghai-1", cn + "/", "sg-1")));
    EXPECT_FALSE(is_valid_account_node(kRegionCn, cn, answer("sg-1", cn, "sg-1")));
    EXPECT_FALSE(is_valid_account_node(kRegionCn, cn, answer("cn-shanghai-1", cn, "sg-1", 2)));
    EXPECT_FALSE(is_valid_account_node(kRegionCn, cn, answer("cn-shanghai-1", cn, "auto")));
    // Leaving out geoip_attribution fails the parse, while the unknown key "extra" in the next
    // check is tolerated.
    EXPECT_FALSE(AccountNodeProbe::deserialize(R"({"api_version":1,"node_id":"a","origin":"b","preferred_node":"c"})"));
    EXPECT_TRUE(AccountNodeProbe::deserialize(
        R"({"api_version":1,"node_id":"a","origin":"b","preferred_node":"c","geoip_attribution":"","extra":[1]})"));
}

}  // namespace
}  // namespace vokari::account
