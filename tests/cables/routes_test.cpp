/*
 * Checks the cable route rules against plain strings and a fake device tree: which route sets pass
 * validation, what publishing leaves in effect, and which endpoints count as cable endpoints. The
 * registry tests go through publish_routes and current_routes, which share state that outlasts a
 * single call, so the order of calls inside a test matters. Endpoint checks combine two sources,
 * the driver found by walking up the device tree and the IDs in the published routes.
 */
#include <gtest/gtest.h>

#include "fake_device_tree.hpp"
#include "vokari/cables/routes.hpp"

namespace vokari::cables {
namespace {

// Argument order is speak render, speak capture, listen render, listen capture; all four are
// strings, so a swapped pair would still compile.
CableRoutes routes(std::string sr, std::string sc, std::string lr, std::string lc) {
    return {std::move(sr), std::move(sc), std::move(lr), std::move(lc)};
}

struct ValidationCase {
    const char* name;
    CableRoutes routes;
    const char* error;  // nullptr: valid
};

// The rows also fix which error wins. With "a", "", "c", "" both pairs are half filled, and the
// missing complete pair is reported rather than the broken pairing. With "a", "a", "c ", "d" the
// repeated speak ID is reported ahead of the malformed listen ID.
TEST(CableRoutesValidation, FirstFindingIsTheResult) {
    const std::vector<ValidationCase> cases{
        {"speak pair only", routes("a", "b", "", ""), nullptr},
        {"both pairs", routes("a", "b", "c", "d"), nullptr},
        {"listen pair only", routes("", "", "c", "d"), nullptr},
        {"nothing complete", routes("a", "", "c", ""), "at least one complete Windows virtual cable pair is required"},
        {"all empty", routes("", "", "", ""), "at least one complete Windows virtual cable pair is required"},
        {"half listen", routes("a", "b", "c", ""), "Windows virtual cable render/capture IDs must be configured in pairs"},
        {"half speak", routes("", "b", "c", "d"), "Windows virtual cable render/capture IDs must be configured in pairs"},
        {"trailing space", routes("a", "b", "c ", "d"), "Windows virtual audio route listen_render_id is malformed"},
        {"leading tab", routes("\ta", "b", "", ""), "Windows virtual audio route speak_render_id is malformed"},
        {"no-break space", routes("a", "b\u00a0", "", ""), "Windows virtual audio route speak_capture_id is malformed"},
        {"ideographic space", routes("a", "b", "c", "\u3000d"), "Windows virtual audio route listen_capture_id is malformed"},
        {"inner space is fine", routes("a b", "c", "", ""), nullptr},
        {"reused capture", routes("a", "x", "c", "x"),
         "Windows virtual audio endpoint x is reused; Speak and Listen require separate cables"},
        {"malformed before reuse", routes("a", "a", "c ", "d"),
         "Windows virtual audio endpoint a is reused; Speak and Listen require separate cables"},
        {"byte-equal only", routes("a", "A", "", ""), nullptr},
    };
    for (const auto& c : cases) {
        auto r = validate_routes(c.routes);
        if (!c.error) {
            EXPECT_TRUE(r.has_value()) << c.name << ": " << (r ? "" : r.error().message);
        } else {
            // Stops the whole test when a bad row passes, because the next line reads error(),
            // which needs a failed result.
            ASSERT_FALSE(r.has_value()) << c.name;
            EXPECT_EQ(r.error().message, c.error) << c.name;
        }
    }
}

TEST(CableRouteRegistry, PublishingEmptiesFirst) {
    ASSERT_TRUE(publish_routes(routes("r1", "c1", "", "")).has_value());
    ASSERT_TRUE(current_routes().has_value());
    EXPECT_EQ(current_routes()->speak_render_id, "r1");

    // Invalid routes leave none in effect, not the earlier ones.
    auto bad = publish_routes(routes("r1", "c1", "r2", ""));
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().message, "Windows virtual cable render/capture IDs must be configured in pairs");
    auto now = current_routes();
    ASSERT_FALSE(now.has_value());
    EXPECT_EQ(now.error().message,
              "Open Settings > Audio devices to detect VB-CABLE and follow the Hi-Fi Cable setup guide; "
              "system/app capture remains available");

    ASSERT_TRUE(publish_routes(routes("r1", "c1", "r2", "c2")).has_value());
    // Four empty IDs publish successfully and clear the routes, although validate_routes rejects
    // the same set.
    ASSERT_TRUE(publish_routes(routes("", "", "", "")).has_value());
    EXPECT_FALSE(current_routes().has_value());
}

TEST(CableRouteRegistry, CableEndpointByDriverOrByRoutes) {
    test::FakeDeviceTree tree;
    auto driver = tree.add_driver("vb", "vbaudiovacwdm");
    // This node has no hardware ID of its own, so "under-vb" is recognised only if the walk goes
    // on to the driver above it.
    auto mid = tree.add({"MID", {}, platform::DevNodeStatus{platform::kDnStarted, 0}, driver});
    tree.add_endpoint("under-vb", mid);
    tree.add_endpoint("plain", std::nullopt);
    tree.add_endpoint("named", std::nullopt);

    // Clears the routes first, so the checks below depend on the driver alone.
    ASSERT_TRUE(publish_routes(routes("", "", "", "")).has_value());
    EXPECT_TRUE(is_cable_endpoint(tree, "under-vb"));
    EXPECT_FALSE(is_cable_endpoint(tree, "plain"));
    EXPECT_FALSE(is_cable_endpoint(tree, "named"));
    EXPECT_FALSE(is_cable_endpoint(tree, "missing"));

    ASSERT_TRUE(publish_routes(routes("named", "other", "", "")).has_value());
    // "named" has no parent node, so only the published routes can make this true.
    EXPECT_TRUE(is_cable_endpoint(tree, "named"));
    // The listen IDs are empty here, and an empty endpoint ID must not match them.
    EXPECT_FALSE(is_cable_endpoint(tree, ""));
    // Leaves no routes in effect for whatever test runs next in the same process.
    ASSERT_TRUE(publish_routes(routes("", "", "", "")).has_value());
}

TEST(CableRouteRegistry, DriverWalkCoversOwnNodeAndSevenParents) {
    test::FakeDeviceTree tree;
    // A chain: driver <- n1 <- ... ; the endpoint sits `depth` nodes below the driver.
    for (int depth : {1, 7, 8}) {
        test::FakeDeviceTree t;
        std::optional<platform::DevNode> parent = t.add_driver("hifi", "VBAudioHFVAIO");
        // Adds depth - 1 nodes: none for 1, so the driver is the direct parent; six for 7, making
        // the driver the seventh parent; seven for 8, one too far.
        for (int i = 1; i < depth; ++i) parent = t.add({"N" + std::to_string(i), {}, {}, parent});
        t.add_endpoint("ep", parent);
        // Own node plus seven parents: a driver eight levels up is out of reach.
        EXPECT_EQ(is_vb_audio_endpoint(t, "ep"), depth <= 7) << depth;
    }
    // The endpoint's own node counts.
    tree.add({platform::endpoint_instance_id("self"), {"VBAudioVACWDM"}, platform::DevNodeStatus{}, std::nullopt});
    // The node has no parent, so the match can come only from its own hardware ID.
    EXPECT_TRUE(is_vb_audio_endpoint(tree, "self"));
}

// The whole ID is compared, not a part of it: a 14-byte ID with a suffix, one with a "ROOT\"
// prefix and a 12-byte one all fail.
TEST(CableHardwareIds, ExactlyThirteenBytesIgnoringAsciiCase) {
    EXPECT_TRUE(is_any_cable_hardware_id("VBAudioVACWDM"));
    EXPECT_TRUE(is_any_cable_hardware_id("VBAUDIOHFVAIO"));
    EXPECT_FALSE(is_any_cable_hardware_id("VBAudioVACWDM2"));
    EXPECT_FALSE(is_any_cable_hardware_id("ROOT\\VBAudioVACWDM"));
    EXPECT_FALSE(is_any_cable_hardware_id("VBAudioVACWD"));
}

}  // namespace
}  // namespace vokari::cables
