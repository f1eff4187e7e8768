// Each service's start against a server that sends a correct upgrade reply one byte at a time:
// the attempt ends at its bound with the connection time-out, not when the reply is done.
#include <gtest/gtest.h>

#include <functional>

#include "session_fixture.hpp"
#include "vokari/peers/trickling_server.hpp"
#include "vokari/providers/doubao/doubao_provider.hpp"
#include "vokari/providers/gemini/gemini_provider.hpp"
#include "vokari/providers/openai/openai_provider.hpp"
#include "vokari/providers/qwen/qwen_provider.hpp"

using namespace vokari::providers;
using namespace vokari::providers::test;
using vokari::peers::TricklingServer;

namespace {

// Runs every provider's start against a server that stalls at one of two stages and checks that
// the one-second attempt bound ends it. The table gives each service its path and a constructor;
// the test crosses its four rows with the two stages, eight runs in all, each with its own server
// and timings. The error's text and code are the same in all runs, and only its detail tells the
// stages apart.
struct TricklingService {
    const char* name;
    const char* path;
    std::function<std::unique_ptr<TranslationProvider>(const std::string& url, ProviderTimings)> provider;
};

const TricklingService kTricklingServices[] = {
    {"qwen", "/api-ws/v1/realtime?model=qwen3.8-livetranslate-flash-realtime",
     [](const std::string& url, ProviderTimings t) -> std::unique_ptr<TranslationProvider> {
         QwenProvider::Settings settings;
         settings.region = QwenRegion::Beijing;
         return std::make_unique<QwenProvider>("qk-trickle", std::nullopt, url, settings, t);
     }},
    {"doubao", "/api/v4/ast/v2/translate",
     [](const std::string& url, ProviderTimings t) -> std::unique_ptr<TranslationProvider> {
         return std::make_unique<DoubaoProvider>("dk-trickle", url, t);
     }},
    {"openai", "/v1/realtime/translations",
     [](const std::string& url, ProviderTimings t) -> std::unique_ptr<TranslationProvider> {
         return std::make_unique<OpenAiProvider>("ok-trickle", url, t);
     }},
    {"gemini", "/ws/live?key=gk-trickle",
     [](const std::string& url, ProviderTimings t) -> std::unique_ptr<TranslationProvider> {
         // This key repeats the one written in the row's path, as Gemini's address carries the key
         // too. The start ends while connecting, so no row's key affects the result.
         return std::make_unique<GeminiProvider>("gk-trickle", url, t);
     }},
};

class TricklingUpgrade : public SessionFixture {};

}  // namespace

TEST_F(TricklingUpgrade, EachServicesStartEndsAtTheAttemptBound) {
    using Stage = TricklingServer::Stage;
    for (const Stage stage : {Stage::UpgradeTrickle, Stage::Tls}) {
        for (const auto& service : kTricklingServices) {
            SCOPED_TRACE(std::string(service.name) + (stage == Stage::Tls ? ", silent TLS" : ", trickled upgrade"));
            TricklingServer::Options options;
            options.stage = stage;
            TricklingServer server(options);
            // Set-up is allowed 60 seconds against 1 second for the attempt, so the attempt bound
            // is what runs out first. With the two close together, the start could end on the
            // other deadline.
            ProviderTimings timings{kPatientSetup, {}, trusting_test_ca()};
            // Set on the finished struct so that the test CA root placed in connect stays beside
            // it.
            timings.connect.attempt_bound = std::chrono::seconds(1);
            auto provider = service.provider(server.url(service.path), timings);
            auto started = rt.run(provider->start({"en", "zh", false}, log.sender()));
            // An unexpected success ends the whole test here, skipping the remaining services and
            // stages, because the lines below read the error.
            ASSERT_FALSE(started);
            EXPECT_EQ(started.error().to_string(), "provider connection timed out");
            EXPECT_EQ(started.error().code, vokari::ErrorCode::ProviderConnectionTimeout);
            // The window names the stage the attempt was in when its bound passed.
            EXPECT_EQ(started.error().detail(), stage == Stage::Tls ? "tls" : "upgrade");
            // Exactly one connection shows that the timed-out attempt was not followed by another
            // within the same start.
            EXPECT_EQ(server.connections(), 1u);
            provider->close();
        }
    }
}
