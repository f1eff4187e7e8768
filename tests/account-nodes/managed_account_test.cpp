// The account as the engine drives it: node choice, then the relay transport on that node.
#include "account/managed_account.hpp"
#include "nodes_fixture.hpp"
#include "vokari/engine/meeting_transport.hpp"

namespace vokari::account {
namespace {

using testing::official;
using testing::run;

class ManagedAccountTest : public testing::TwoRegions {
protected:
    void TearDown() override { end_uploader(client); }
    AccountClient client = signed_in_client();
    ManagedAccount account{client};
};

TEST_F(ManagedAccountTest, TheRelayTransportIsBuiltOnTheChosenNodeAndHoldsTheAdmission) {
    sg.set_service_nodes(node_list({{"cn-shanghai-1", official(kRegionCn)}}));
    testing::CapturedLines lines;
    Result<engine::NodeChoice, std::string> node = Err(std::string());
    lines = testing::capture([&] { node = run(account.select_node(engine::ProviderKind::Doubao, "meeting", "auto")); });
    ASSERT_TRUE(node) << node.error();
    EXPECT_EQ(node->node_id, "cn-shanghai-1");
    EXPECT_EQ(node->origin, official(kRegionCn));
    EXPECT_FALSE(node->rtc);

    auto held = acquire_start_admission(client, 0, "meeting", kNodeAuto, false);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->admission()->holders, 2u);  // the choice's share and this one
    EXPECT_EQ(held->admission()->pinned_node, (ServiceNode{"cn-shanghai-1", official(kRegionCn)}));

    engine::AccountServices::ManagedRequest request;
    request.node = *node;
    request.kind = engine::ProviderKind::Doubao;
    request.config.managed_route = providers::ManagedRoute{};
    request.config.managed_route->mode = "meeting";
    auto transport = run(account.create_managed_transport(request));
    ASSERT_TRUE(transport) << transport.error();
    EXPECT_EQ(held->admission()->holders, 2u);
    (*transport)->stop_now();
    (*transport)->stop_now();
    EXPECT_EQ(held->admission()->holders, 1u);
    // Nothing chosen any more: a second transport has no node to go to.
    EXPECT_FALSE(run(account.create_managed_transport(request)));
}

TEST_F(ManagedAccountTest, StartsOfASignedInUserRecordTheirEvents) {
    auto admission = account.new_start_admission("meeting", "managed");
    ASSERT_TRUE(admission);
    auto* events = dynamic_cast<EngineClientEvents*>((*admission)->client_events.get());
    ASSERT_NE(events, nullptr);
    events->record("session_error", "runtime", "network", std::string_view("PROVIDER_CONNECTION_TIMEOUT"), engine::kListen);
    EXPECT_TRUE(events->events().has_recorded(ClientEventKind::StartFailed, 1));
    ASSERT_TRUE(sg.wait_requests("/v1/client-events", 1));
    EXPECT_EQ(account.new_start_admission("meeting", "other").error(), "翻译模式无效");
    EXPECT_EQ(*account.provider_proxy_url("qwen"), "wss://" + testing::host_of(kRegionSg) + "/v1/proxy/qwen/realtime");
}

}  // namespace
}  // namespace vokari::account
