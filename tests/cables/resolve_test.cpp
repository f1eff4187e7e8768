/*
 * Checks how configured endpoint ids and device names turn into cable pairs, and which error each
 * failure gives. Ids are looked up in device lists built by dev(), one at a time, as a Speak or
 * Listen pair, or as both pairs; the name tests go the other way and derive routes from device
 * names. The last test works on the routes that publish_routes() puts into effect instead of
 * passing them in.
 */
#include <gtest/gtest.h>

#include "vokari/audio/device_fault.hpp"
#include "vokari/audio/error.hpp"
#include "vokari/cables/resolve.hpp"

namespace vokari::cables {
namespace {

using audio::AudioDevice;
using audio::DeviceDirection;

AudioDevice dev(std::string id, DeviceDirection d, std::string name = "") {
    return {std::move(id), std::move(name), 48000, 2, d, false};
}

TEST(CableResolution, ConfiguredEndpointByIdAndDirection) {
    const Endpoints list{dev("x", DeviceDirection::Input), dev("y", DeviceDirection::Output),
                         dev("y", DeviceDirection::Output)};
    // x is listed as an Input, so the id alone is no match: asked for as Output it is missing.
    auto missing = find_configured_endpoint(list, "x", DeviceDirection::Output);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message, "configured Output endpoint x is unavailable");
    EXPECT_EQ(missing.error().code, ErrorCode::DeviceMissing);
    // The window learns which device is missing from the code, not from the words.
    EXPECT_EQ(audio::fault_text(missing.error()), "DEVICE_MISSING: x");
    auto ambiguous = find_configured_endpoint(list, "y", DeviceDirection::Output);
    ASSERT_FALSE(ambiguous.has_value());
    EXPECT_EQ(ambiguous.error().message, "configured Output endpoint y is ambiguous");
    // An ambiguous endpoint keeps its plain message, while a missing one is turned into
    // DEVICE_MISSING with the id.
    EXPECT_EQ(audio::fault_text(ambiguous.error()), "configured Output endpoint y is ambiguous");
    auto one = find_configured_endpoint(list, "x", DeviceDirection::Input);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->id, "x");
}

TEST(CableResolution, PairsAndTheirErrors) {
    const Endpoints capture{dev("sc", DeviceDirection::Input), dev("lc", DeviceDirection::Input)};
    const Endpoints render{dev("sr", DeviceDirection::Output), dev("lr", DeviceDirection::Output)};

    const CableRoutes speak_only{"sr", "sc", "", ""};
    // Each pair is judged on its own: the empty Listen ids fail here, and the same routes still
    // resolve for Speak below.
    auto listen = resolve_listen_cable(speak_only, capture, render);
    ASSERT_FALSE(listen.has_value());
    EXPECT_EQ(listen.error().message, "Windows Listen cable is not configured");
    auto speak = resolve_speak_cable(speak_only, capture, render);
    ASSERT_TRUE(speak.has_value());
    EXPECT_EQ(speak->render.id, "sr");
    EXPECT_EQ(speak->capture.id, "sc");

    const CableRoutes listen_only{"", "", "lr", "lc"};
    EXPECT_EQ(resolve_speak_cable(listen_only, capture, render).error().message,
              "Windows Speak cable is not configured");
    // The window words an unconfigured route by its kind, never by these words.
    using Fault = audio::DeviceFault;
    EXPECT_EQ(Fault::of(resolve_speak_cable(listen_only, capture, render).error()),
              (Fault{Fault::Kind::Unconfigured, "speak"}));
    EXPECT_EQ(Fault::of(listen.error()), (Fault{Fault::Kind::Unconfigured, "listen"}));

    // Validation comes first and passes through unchanged.
    EXPECT_EQ(resolve_listen_cable(CableRoutes{"sr", "x", "lr", "x"}, capture, render).error().message,
              "Windows virtual audio endpoint x is reused; Speak and Listen require separate cables");

    // The four ids are distinct, so validation passes and the lookup of the Listen capture end
    // fails. The Speak pair is complete, yet the whole call fails instead of returning half.
    auto both = resolve_cables(CableRoutes{"sr", "sc", "lr", "gone"}, capture, render);
    ASSERT_FALSE(both.has_value());
    EXPECT_EQ(both.error().message, "configured Input endpoint gone is unavailable");
    auto ok = resolve_cables(CableRoutes{"sr", "sc", "lr", "lc"}, capture, render);
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->second.render.id, "lr");
}

TEST(CableResolution, VbCableNameRule) {
    struct Case {
        const char* name;
        DeviceDirection direction;
        bool matches;
    };
    // The names cross over: programs play into CABLE Input, so it is a render device, and CABLE
    // Output is a capture device. The suffix must match in case and end the name, so lower case or
    // a trailing space is refused, while the text before it may differ, as with Speakers. The
    // 16-channel variant is refused in either case and with or without the space in 16 Ch.
    const std::vector<Case> cases{
        {"CABLE Input (VB-Audio Virtual Cable)", DeviceDirection::Output, true},
        {"CABLE Output (VB-Audio Virtual Cable)", DeviceDirection::Input, true},
        {"CABLE Output (VB-Audio Virtual Cable)", DeviceDirection::Output, false},
        {"CABLE Input (VB-Audio Virtual Cable)", DeviceDirection::Input, false},
        {"cable in 16ch (VB-Audio Virtual Cable)", DeviceDirection::Output, false},
        {"CABLE In 16 Ch (VB-Audio Virtual Cable)", DeviceDirection::Output, false},
        {"Speakers (VB-Audio Virtual Cable)", DeviceDirection::Output, true},
        {"(VB-Audio Virtual Cable)", DeviceDirection::Output, true},
        {"CABLE Input (vb-audio virtual cable)", DeviceDirection::Output, false},
        {"CABLE Input (VB-Audio Virtual Cable) ", DeviceDirection::Output, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(matches_vbcable_name(dev("id", c.direction, c.name), c.direction), c.matches) << c.name;
    }
}

TEST(CableResolution, RoutesByName) {
    const Endpoints list{dev("in", DeviceDirection::Input, "CABLE Output (VB-Audio Virtual Cable)"),
                         dev("out", DeviceDirection::Output, "CABLE Input (VB-Audio Virtual Cable)"),
                         dev("16", DeviceDirection::Output, "CABLE In 16ch (VB-Audio Virtual Cable)")};
    // The 16ch device is left out, so one render end remains; counted as a match, it would make
    // the render side ambiguous.
    auto r = vbcable_routes_by_name(list);
    ASSERT_TRUE(r.has_value());
    ASSERT_TRUE(r->has_value());
    EXPECT_EQ(**r, (CableRoutes{"out", "in", "", ""}));

    Endpoints half{list[1]};
    // A lone render end gives a success holding an empty optional, not an error.
    EXPECT_FALSE(vbcable_routes_by_name(half)->has_value());

    Endpoints two = list;
    // Speakers passes the name rule, so two render ends now match; that is an error, not a silent
    // pick of the first.
    two.push_back(dev("out2", DeviceDirection::Output, "Speakers (VB-Audio Virtual Cable)"));
    auto multiple = vbcable_routes_by_name(two);
    ASSERT_FALSE(multiple.has_value());
    EXPECT_EQ(multiple.error().message, "Multiple VB-CABLE endpoints match; reconnect the intended cable");
}

TEST(CableResolution, SpeakOutputWithoutRoutesGivesTheSettingsHint) {
    // Routes outlive a single test, so they are cleared first; ones left in effect earlier could
    // change both results below.
    ASSERT_TRUE(publish_routes(CableRoutes{}).has_value());
    auto s = open_speak_cable_output(nullptr);
    ASSERT_FALSE(s.has_value());
    EXPECT_EQ(s.error().message,
              "Open Settings > Audio devices to detect VB-CABLE and follow the Hi-Fi Cable setup guide; "
              "system/app capture remains available");
    EXPECT_FALSE(listen_cable_ready());
}

}  // namespace
}  // namespace vokari::cables
