// A key that the service turns away, against each of the four fakes refusing it the way the
// service does: the start fails as a refused key, not as network trouble, and the key itself
// reaches no text.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "session_fixture.hpp"
#include "vokari/peers/doubao_peer.hpp"
#include "vokari/peers/gemini_peer.hpp"
#include "vokari/peers/connect_proxy.hpp"
#include "vokari/peers/openai_peer.hpp"
#include "vokari/peers/qwen_peer.hpp"
#include "vokari/providers/doubao/doubao_provider.hpp"
#include "vokari/providers/gemini/gemini_provider.hpp"
#include "vokari/providers/openai/openai_provider.hpp"
#include "vokari/providers/provider_hosts.hpp"
#include "vokari/providers/qwen/qwen_provider.hpp"

using namespace vokari::providers;
using namespace vokari::providers::test;
using namespace vokari::peers;

namespace {

// Starts each of the four providers for real against a peer that takes a single key, once with a
// wrong key and once with the right one. The kServices table pairs a factory for the peer with a
// factory for the provider that talks to it, so the first two tests are plain loops over its rows.
// Wrong-key starts end in expect_refused, which checks the error's code and searches its texts for
// the key. The last test leaves the table and sends Qwen to a workspace host through a proxy,
// where the provider has to find the address itself.
const std::string kRight = "right-key-1";
const std::string kWrong = "wrong-key-SECRET-9";

class RefusedKey : public SessionFixture {
protected:
    // The test CA has to be among the roots: the start must get through TLS before the key can be
    // judged, or it would fail for a reason that has nothing to do with the key.
    ProviderTimings timings() const { return ProviderTimings{kPatientSetup, {}, trusting_test_ca()}; }

    // The ASSERT_FALSE leaves only this helper, so after a start that wrongly succeeds the calling
    // loop still goes on to the next service.
    void expect_refused(TranslationProvider& provider, const char* service) {
        SCOPED_TRACE(service);
        auto r = rt.run(provider.start({"en", "zh", false}, log.sender()));
        ASSERT_FALSE(r);
        const ProviderError& e = r.error();
        EXPECT_EQ(e.code, vokari::ErrorCode::ProviderKeyRejected) << e.to_string();
        EXPECT_TRUE(e.coded_text().starts_with("PROVIDER_KEY_REJECTED: ")) << e.coded_text();
        // Both forms are searched because they are built differently: to_string gives the words
        // alone, coded_text puts the code's name before them.
        EXPECT_EQ(e.to_string().find(kWrong), std::string::npos) << e.to_string();
        EXPECT_EQ(e.coded_text().find(kWrong), std::string::npos) << e.coded_text();
    }
};

// Each service with its fake holding kRight as the one key it takes.
struct Service {
    const char* name;
    // The shared_ptr<void> hides the peer's type but keeps its deleter, so the right destructor
    // still runs when the row's fake goes out of scope.
    std::function<std::shared_ptr<void>()> fake;
    // The fake must come from the same row's factory: the lambdas cast the void pointer back to
    // their own peer type, and nothing checks that cast.
    std::function<std::unique_ptr<TranslationProvider>(void* fake, const std::string& key, ProviderTimings)> provider;
};

const Service kServices[] = {
    {"qwen (401 at the upgrade)",
     [] {
         QwenPeer::Script script;
         script.accepted_key = kRight;
         return std::make_shared<QwenPeer>(script);
     },
     [](void* fake, const std::string& key, ProviderTimings t) -> std::unique_ptr<TranslationProvider> {
         QwenProvider::Settings settings;
         settings.region = QwenRegion::Beijing;
         // No workspace is given but a URL is, so the provider connects straight to the fake. The
         // workspace test below does the reverse.
         return std::make_unique<QwenProvider>(key, std::nullopt, static_cast<QwenPeer*>(fake)->url(), settings, t);
     }},
    {"doubao (401 at the upgrade)",
     [] {
         DoubaoPeer::Script script;
         script.accepted_key = kRight;
         return std::make_shared<DoubaoPeer>(script);
     },
     [](void* fake, const std::string& key, ProviderTimings t) -> std::unique_ptr<TranslationProvider> {
         return std::make_unique<DoubaoProvider>(key, static_cast<DoubaoPeer*>(fake)->url(), t);
     }},
    {"openai (invalid_api_key, close 3000)",
     [] {
         OpenAiPeer::Script script;
         script.accepted_key = kRight;
         return std::make_shared<OpenAiPeer>(script);
     },
     [](void* fake, const std::string& key, ProviderTimings t) -> std::unique_ptr<TranslationProvider> {
         return std::make_unique<OpenAiProvider>(key, static_cast<OpenAiPeer*>(fake)->url(), t);
     }},
    {"gemini (close 1007)",
     [] {
         GeminiPeer::Script script;
         script.accepted_key = kRight;
         return std::make_shared<GeminiPeer>(script);
     },
     [](void* fake, const std::string& key, ProviderTimings t) -> std::unique_ptr<TranslationProvider> {
         // The key goes in twice, as an argument and in the URL's query, so an error that quoted
         // the address would show it and fail expect_refused.
         return std::make_unique<GeminiProvider>(key, static_cast<GeminiPeer*>(fake)->url() + "?key=" + key, t);
     }},
};

}  // namespace

TEST_F(RefusedKey, EachServiceRefusesTheWrongKey) {
    for (const auto& service : kServices) {
        // Declared before the provider and so destroyed after it: the peer is still there while
        // the provider is torn down.
        auto fake = service.fake();
        auto provider = service.provider(fake.get(), kWrong, timings());
        expect_refused(*provider, service.name);
    }
}

// The right key passes each fake: the refusals above are the key's, not the fake's.
TEST_F(RefusedKey, TheAcceptedKeyStarts) {
    for (const auto& service : kServices) {
        SCOPED_TRACE(service.name);
        auto fake = service.fake();
        auto provider = service.provider(fake.get(), kRight, timings());
        auto started = rt.run(provider->start({"en", "zh", false}, log.sender()));
        // The streamed part runs only when the check fails, so error() is not read from a start
        // that succeeded.
        EXPECT_TRUE(started) << started.error().to_string();
        provider->close();
    }
}

// A workspace's own host turns the key away as the service's main host does: the start reads a
// refused key there too, and a key it takes starts, through a proxy that alone resolves the host.
TEST_F(RefusedKey, QwenBehindAWorkspaceAddressReadsTheRefusalAsTheKeys) {
    const std::string domain(hosts::kQwenBeijingWorkspaceDomain);
    QwenPeer::Script script;
    script.accepted_key = kRight;
    // The provider connects by a name under the workspace domain, not by the fake's own url(), so
    // the certificate is made for a wildcard over that domain.
    script.cert_hosts = {"*" + domain};
    QwenPeer fake(script);
    ConnectProxy proxy;
    proxy.map_domain(domain, "127.0.0.1", fake.server().port());
    // Both spellings are cleared, so a proxy or an exemption set on the machine running the test
    // cannot steer the connection away from the proxy set next.
    const char* const proxy_vars[] = {"HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy", "NO_PROXY", "no_proxy"};
    for (const char* v : proxy_vars) ::unsetenv(v);
    ::setenv("HTTPS_PROXY", proxy.address().c_str(), 1);
    QwenProvider::Settings settings;
    settings.region = QwenRegion::Beijing;
    QwenProvider refused(kWrong, "ws-local", std::nullopt, settings, timings());
    expect_refused(refused, "qwen workspace");
    QwenProvider taken(kRight, "ws-local", std::nullopt, settings, timings());
    auto started = rt.run(taken.start({"en", "zh", false}, log.sender()));
    EXPECT_TRUE(started) << started.error().to_string();
    taken.close();
    ::unsetenv("HTTPS_PROXY");
    // Without this check the test could pass on a route that never touched the proxy.
    EXPECT_FALSE(proxy.requests().empty()) << "the sessions went to the workspace's host";
}
