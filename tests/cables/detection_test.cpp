/*
 * Runs detect_virtual_cables() on an in-memory device tree and a supplied endpoint list, so no
 * real driver is needed. Fixture starts with both cables healthy; a test then alters the tree, the
 * list or both, calls detect() and checks the resulting states, routes and fingerprint. The two
 * inputs are linked by endpoint id, so tests have to keep them in step. A failed listing is
 * expected as an error, whereas an absent or faulty cable is a state inside a successful result.
 */
#include <gtest/gtest.h>

#include "fake_device_tree.hpp"
#include "vokari/cables/detection.hpp"

namespace vokari::cables {
namespace {

using audio::AudioDevice;
using audio::DeviceDirection;
using Kind = CableState::Kind;

// The parameters run channels then rate, while the braces fill rate then channels; render("vb-16",
// 16) therefore changes the channel count and keeps 48000.
AudioDevice render(std::string id, std::uint16_t ch = 2, std::uint32_t rate = 48000) {
    return {std::move(id), "", rate, ch, DeviceDirection::Output, false};
}
AudioDevice capture(std::string id, std::uint16_t ch = 2, std::uint32_t rate = 48000) {
    return {std::move(id), "", rate, ch, DeviceDirection::Input, false};
}

// Both cables installed and healthy, each with a stereo pair below its driver node.
struct Fixture {
    test::FakeDeviceTree tree;
    std::vector<AudioDevice> endpoints;
    // Handles from add_driver(), used to edit a driver's node or hang more endpoints below it.
    // They are indexes into tree.nodes, so clearing that vector makes them stale.
    platform::DevNode vb = 0, hifi = 0;

    Fixture() {
        vb = tree.add_driver("vb", "VBAudioVACWDM");
        hifi = tree.add_driver("hifi", "VBAudioHFVAIO");
        tree.add_endpoint("vb-out", vb);
        tree.add_endpoint("vb-in", vb, 4);
        tree.add_endpoint("hf-out", hifi);
        tree.add_endpoint("hf-in", hifi, 4);
        // The ids must equal those given to the tree. The order is deliberately not sorted by id,
        // so the fingerprint check also proves an ordering.
        endpoints = {capture("vb-in"), capture("hf-in"), render("vb-out"), render("hf-out")};
    }
    Result<CableDetection, Error> detect() {
        // The callback copies endpoints when it is called, so edits made before detect() are seen.
        // Without the spelled-out return type the lambda would deduce a plain vector instead of a
        // Result.
        return detect_virtual_cables(tree, [this]() -> Result<std::vector<AudioDevice>, Error> { return endpoints; });
    }
};

TEST(CableDetection, BothReadyGiveRoutesAndFingerprint) {
    Fixture f;
    auto d = f.detect();
    ASSERT_TRUE(d.has_value()) << d.error().message;
    EXPECT_EQ(d->vbcable, CableState::of(Kind::Ready));
    EXPECT_EQ(d->hifi, CableState::of(Kind::Ready));
    EXPECT_EQ(d->routes, (CableRoutes{"vb-out", "vb-in", "hf-out", "hf-in"}));
    EXPECT_EQ(d->endpoints, f.endpoints);
    // Entries are id:rate:channels, sorted by id and joined with a bar: the input order vb-in,
    // hf-in, vb-out, hf-out becomes hf-in, hf-out, vb-in, vb-out.
    EXPECT_EQ(cable_fingerprint(*d), "hf-in:48000:2|hf-out:48000:2|vb-in:48000:2|vb-out:48000:2");
}

TEST(CableDetection, NoCableIsNoError) {
    test::FakeDeviceTree tree;
    tree.add_endpoint("speaker", std::nullopt);
    auto d = detect_virtual_cables(tree, []() -> Result<std::vector<AudioDevice>, Error> {
        return std::vector<AudioDevice>{render("speaker")};
    });
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->vbcable.kind, Kind::NotInstalled);
    EXPECT_EQ(d->hifi.kind, Kind::NotInstalled);
    EXPECT_TRUE(d->routes.all_empty());
    EXPECT_EQ(cable_fingerprint(*d), "");
}

TEST(CableDetection, ListingAttempts) {
    using O = platform::DeviceIdList::Outcome;
    {
        Fixture f;
        // The two scripted changes use up the first two calls; the queue is then empty, so the
        // third call returns the real list and detection succeeds.
        f.tree.list_outcomes = {O::Changed, O::Changed};
        EXPECT_TRUE(f.detect().has_value());
        EXPECT_EQ(f.tree.list_calls, 3);
    }
    {
        Fixture f;
        // A third change in a row uses up the attempts and becomes an error that asks for another
        // refresh.
        f.tree.list_outcomes = {O::Changed, O::Changed, O::Changed};
        auto d = f.detect();
        ASSERT_FALSE(d.has_value());
        EXPECT_EQ(d.error().message, "Audio devices changed during detection; refresh again");
    }
    {
        Fixture f;
        // A hard failure keeps its own message even when it follows a change.
        f.tree.list_outcomes = {O::Changed, O::SizeFailed};
        auto d = f.detect();
        ASSERT_FALSE(d.has_value());
        EXPECT_EQ(d.error().message, "Cannot enumerate Windows audio driver identities");
    }
    {
        Fixture f;
        auto d = detect_virtual_cables(f.tree, []() -> Result<std::vector<AudioDevice>, Error> {
            return Err(ErrorCode::AudioEnumerate, "cubeb enumerate: failed");
        });
        ASSERT_FALSE(d.has_value());
        EXPECT_EQ(d.error().message, "cubeb enumerate: failed");
    }
}

TEST(CableDetection, HardwareIdRecognition) {
    Fixture f;
    // Letter case is ignored but the whole id has to agree: the upper-case form is recognised,
    // while the one with a suffix leaves its cable NotInstalled.
    f.tree.nodes[f.vb].hardware_ids = {"VBAUDIOVACWDM"};
    f.tree.nodes[f.hifi].hardware_ids = {"VBAudioHFVAIO_extra"};
    auto d = f.detect();
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->vbcable.kind, Kind::Ready);
    EXPECT_EQ(d->hifi.kind, Kind::NotInstalled);
    EXPECT_TRUE(d->routes.listen_render_id.empty());
}

TEST(CableDetection, DuplicateDriverLeavesTheOtherCableAlone) {
    Fixture f;
    f.tree.add_driver("vb2", "VBAudioVACWDM");
    auto d = f.detect();
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->vbcable, CableState::attention("Duplicate driver devices; check Device Manager",
                                                CableState::Fault::DuplicateDevices));
    EXPECT_EQ(d->hifi.kind, Kind::Ready);
    EXPECT_TRUE(d->routes.speak_render_id.empty());
    EXPECT_EQ(d->routes.listen_render_id, "hf-out");
    // The hifi pair still has its routes, yet the fingerprint stays empty because one cable is not
    // Ready.
    EXPECT_EQ(cable_fingerprint(*d), "");
}

TEST(CableDetection, DeviceStatus) {
    struct Case {
        std::optional<platform::DevNodeStatus> status;
        CableState expected;
    };
    const CableState not_started =
        CableState::attention("Driver is not started; check Device Manager and restart Windows", CableState::Fault::NotStarted);
    // The first row has the restart problem without the started flag, so restart must be decided
    // before not started. The fourth is started but carries problem 22, so the flag alone is not
    // enough for Ready.
    const std::vector<Case> cases{
        {platform::DevNodeStatus{0, platform::kProblemNeedRestart}, CableState::of(Kind::RestartRequired)},
        {platform::DevNodeStatus{platform::kDnStarted | platform::kDnNeedRestart, 0},
         CableState::of(Kind::RestartRequired)},
        {platform::DevNodeStatus{0, 0}, not_started},
        {platform::DevNodeStatus{platform::kDnStarted, 22}, not_started},
        // An unreadable status skips the restart step and counts as not started.
        {std::nullopt, not_started},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.tree.nodes[f.vb].status = c.status;
        auto d = f.detect();
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->vbcable, c.expected);
        EXPECT_EQ(d->hifi.kind, Kind::Ready);
    }
}

TEST(CableDetection, EndpointSplit) {
    const CableState ambiguous =
        CableState::attention("Ambiguous cable endpoints; check Device Manager", CableState::Fault::AmbiguousEndpoints);
    struct Case {
        const char* name;
        std::vector<AudioDevice> extra;
        CableState expected;
    };
    // Only stereo endpoints compete for a cable's pair: one with 16 channels or 1 leaves it Ready,
    // while a second stereo one on either side makes the choice ambiguous.
    const std::vector<Case> cases{
        {"16-channel render plays no part", {render("vb-16", 16)}, CableState::of(Kind::Ready)},
        {"second stereo capture", {capture("vb-in2")}, ambiguous},
        {"second stereo render", {render("vb-out2")}, ambiguous},
        {"mono capture plays no part", {capture("vb-mono", 1)}, CableState::of(Kind::Ready)},
    };
    for (const auto& c : cases) {
        Fixture f;
        for (const auto& e : c.extra) {
            // The extra endpoint goes both below the driver and into the list; with only one of
            // the two, detection could not tie it to the cable.
            f.tree.add_endpoint(e.id, f.vb);
            f.endpoints.push_back(e);
        }
        auto d = f.detect();
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->vbcable, c.expected) << c.name;
    }
    {
        // Two stereo renders and no stereo capture: not ready, not ambiguous.
        Fixture f;
        f.tree.add_endpoint("vb-out2", f.vb);
        f.endpoints = {render("vb-out"), render("vb-out2"), capture("hf-in"), render("hf-out")};
        auto d = f.detect();
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->vbcable.kind, Kind::NotReady);
    }
}

TEST(CableDetection, VbCableRenderNeedsSpeakersFormFactor) {
    Fixture f;
    f.tree.form_factors["vb-out"] = 3;  // headphones
    auto d = f.detect();
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->vbcable.kind, Kind::NotReady);

    Fixture g;
    // With no entry the fake returns nullopt, which has to count as a wrong form factor and not as
    // a pass.
    g.tree.form_factors.erase("vb-out");  // unreadable
    EXPECT_EQ(g.detect()->vbcable.kind, Kind::NotReady);

    // Only VB-CABLE's render side is asked: Hi-Fi Cable's render form factor does not matter.
    Fixture h;
    h.tree.form_factors["hf-out"] = 3;
    EXPECT_EQ(h.detect()->hifi.kind, Kind::Ready);
}

TEST(CableDetection, HifiRatesMustMatch) {
    struct Case {
        std::uint32_t render_rate, capture_rate;
        const char* text;
    };
    // Equality alone does not pass: 0 / 0 agree with each other and must still be reported as
    // differing.
    for (const auto& c : std::vector<Case>{
             {44100, 48000,
              "Hi-Fi Cable sample rates differ (44100 / 48000 Hz); set both ends to stereo 48 kHz in mmsys.cpl"},
             {0, 0, "Hi-Fi Cable sample rates differ (0 / 0 Hz); set both ends to stereo 48 kHz in mmsys.cpl"}}) {
        Fixture f;
        f.endpoints = {capture("vb-in"), capture("hf-in", 2, c.capture_rate), render("vb-out"),
                       render("hf-out", 2, c.render_rate)};
        auto d = f.detect();
        ASSERT_TRUE(d.has_value());
        CableState differ = CableState::attention(c.text, CableState::Fault::SampleRatesDiffer);
        differ.render_rate = c.render_rate;
        differ.capture_rate = c.capture_rate;
        EXPECT_EQ(d->hifi, differ);
        // The pair goes with this state, so the format can be repaired.
        EXPECT_EQ(d->routes.listen_render_id, "hf-out");
        EXPECT_EQ(d->routes.listen_capture_id, "hf-in");
        EXPECT_EQ(cable_fingerprint(*d), "");
    }
    // VB-CABLE's rates are never compared.
    Fixture f;
    f.endpoints = {capture("vb-in", 2, 44100), capture("hf-in"), render("vb-out"), render("hf-out")};
    EXPECT_EQ(f.detect()->vbcable.kind, Kind::Ready);
}

TEST(CableDetection, EndpointDepthBelowDriver) {
    for (int depth : {8, 9}) {
        Fixture f;
        // Drops the fixture's nodes so the chain can be built afresh. From here f.hifi is stale
        // and must not be used.
        f.tree.nodes.clear();
        f.tree.form_factors.clear();
        f.vb = f.tree.add_driver("vb", "VBAudioVACWDM");
        std::optional<platform::DevNode> parent = f.vb;
        // Adds depth - 1 links, which puts vb-out exactly depth steps below the driver: 7 links
        // for depth 8, still found, and 8 links for depth 9, one step too far.
        for (int i = 1; i < depth; ++i) parent = f.tree.add({"N" + std::to_string(i), {}, {}, parent});
        f.tree.add_endpoint("vb-out", parent);
        f.tree.add_endpoint("vb-in", f.vb);
        auto d = f.detect();
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->vbcable.kind, depth <= 8 ? Kind::Ready : Kind::NotReady) << depth;
    }
}

}  // namespace
}  // namespace vokari::cables
