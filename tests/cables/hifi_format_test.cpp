/*
 * Checks how configure_hifi_format repairs a cable's endpoint formats, with detection, the format
 * policy and the engine check replaced by in-memory fakes. FormatRun wires them into
 * HifiFormatSteps: detect hands out queued CableDetection values, open_policy wraps the shared
 * FakePolicy, and check_engine counts its calls. A test fills the queue and adjusts the fake
 * first, then calls configure() and judges the result, the write log and the formats left behind.
 */
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "vokari/cables/cable_fault.hpp"
#include "vokari/cables/hifi_format.hpp"

namespace vokari::cables {
namespace {

using platform::WaveFormat;
using Kind = CableState::Kind;

// Endpoint formats in memory; writes can be made to fail and restorations to read back wrong.
struct FakePolicy final : platform::FormatPolicy {
    struct Formats {
        WaveFormat device, mix;
    };
    std::map<std::string, Formats> formats;
    std::function<bool(std::string_view, const WaveFormat&)> accepts = [](auto, auto&) { return true; };
    std::map<std::string, int> fail_writes;  // endpoint -> write number (1-based) that fails
    std::vector<std::string> writes;
    std::string missing_client;  // an endpoint whose audio client cannot be activated

    Result<void, Error> activate(std::string_view id) override {
        if (id == missing_client) return Err(ErrorCode::AudioEndpointNotFound, "Element not found. (0x80070490)");
        return {};
    }
    Result<WaveFormat, Error> device_format(std::string_view id) override {
        return formats.at(std::string(id)).device;
    }
    Result<WaveFormat, Error> mix_format(std::string_view id) override { return formats.at(std::string(id)).mix; }
    bool supports(std::string_view id, const WaveFormat& f) override { return accepts(id, f); }
    Result<void, Error> set_format(std::string_view id, const WaveFormat& d, const WaveFormat& m) override {
        // Logged before the failure check, because the count below must include the current
        // attempt: the first write to an id gives n = 1, matching the 1-based fail_writes.
        writes.emplace_back(id);
        const int n = static_cast<int>(std::count(writes.begin(), writes.end(), std::string(id)));
        auto it = fail_writes.find(std::string(id));
        // Equality makes just that one attempt fail. With fail_writes["hf-in"] = 1 the first write
        // is refused and leaves formats untouched, while the second, n = 2, goes through, so a
        // restoration can succeed after a failed change.
        if (it != fail_writes.end() && it->second == n) return Err(ErrorCode::AudioFormatNotSet, "Access is denied. (0x80070005)");
        formats[std::string(id)] = {d, m};
        return {};
    }
};

// Rates and ids take effect only for Ready and NeedsAttention; with another kind the routes and
// endpoints stay empty, so the zeros passed for NotInstalled are never used. The render rate comes
// first, although the endpoint list starts with the capture side.
CableDetection hifi(Kind kind, std::uint32_t render_rate, std::uint32_t capture_rate, std::string out = "hf-out",
                    std::string in = "hf-in") {
    CableDetection d;
    d.vbcable = CableState::of(Kind::NotInstalled);
    d.hifi = CableState::of(kind);
    if (kind == Kind::Ready || kind == Kind::NeedsAttention) {
        d.routes.listen_render_id = out;
        d.routes.listen_capture_id = in;
        d.endpoints = {{in, "", capture_rate, 2, audio::DeviceDirection::Input, false},
                       {out, "", render_rate, 2, audio::DeviceDirection::Output, false}};
    }
    return d;
}

// The step lambdas capture this, so a FormatRun must stay where it was constructed: the steps of a
// copy would still act on the old object.
struct FormatRun {
    std::shared_ptr<FakePolicy> policy = std::make_shared<FakePolicy>();
    // Must hold at least one entry before detect runs, since front() on an empty deque is
    // undefined.
    std::deque<CableDetection> detections;
    int policies_opened = 0, engine_checks = 0;
    HifiFormatSteps steps;

    FormatRun() {
        policy->formats["hf-out"] = {WaveFormat::pcm(2, 44100, 16), WaveFormat::pcm(2, 44100, 16)};
        policy->formats["hf-in"] = {WaveFormat::pcm(2, 48000, 16), WaveFormat::pcm(2, 48000, 16)};
        steps.settle = std::chrono::milliseconds(0);
        steps.detect = [this]() -> Result<CableDetection, Error> {
            CableDetection d = detections.front();
            // The last entry stays, so detect can be called again and again. With NeedsAttention
            // and Ready queued, the first call returns NeedsAttention and later ones Ready.
            if (detections.size() > 1) detections.pop_front();
            return d;
        };
        steps.open_policy = [this]() -> Result<std::unique_ptr<platform::FormatPolicy>, Error> {
            ++policies_opened;
            // The fake outlives each run; hand out a forwarding wrapper.
            struct Forward final : platform::FormatPolicy {
                std::shared_ptr<FakePolicy> p;
                Result<WaveFormat, Error> device_format(std::string_view id) override { return p->device_format(id); }
                Result<WaveFormat, Error> mix_format(std::string_view id) override { return p->mix_format(id); }
                Result<void, Error> activate(std::string_view id) override { return p->activate(id); }
                bool supports(std::string_view id, const WaveFormat& f) override { return p->supports(id, f); }
                Result<void, Error> set_format(std::string_view id, const WaveFormat& d,
                                               const WaveFormat& m) override {
                    return p->set_format(id, d, m);
                }
            };
            auto f = std::make_unique<Forward>();
            f->p = policy;
            return std::unique_ptr<platform::FormatPolicy>(std::move(f));
        };
        steps.check_engine = [this](const std::vector<std::string>&) -> Result<void, Error> {
            ++engine_checks;
            return {};
        };
    }
    Result<CableDetection, Error> configure(std::optional<CableRoutes> routes = std::nullopt) {
        return configure_hifi_format(routes, steps);
    }
};

TEST(HifiFormat, ReadyCableOnlyRunsTheEngineCheck) {
    FormatRun r;
    // A Ready cable needs no format change, so the policy is not even opened, yet the engine check
    // still runs once.
    r.detections = {hifi(Kind::Ready, 48000, 48000)};
    auto d = r.configure();
    ASSERT_TRUE(d.has_value()) << d.error().message;
    EXPECT_EQ(r.policies_opened, 0);
    EXPECT_EQ(r.engine_checks, 1);
}

TEST(HifiFormat, DifferentRatesAreRepaired) {
    FormatRun r;
    r.detections = {hifi(Kind::NeedsAttention, 44100, 48000), hifi(Kind::Ready, 48000, 48000)};
    auto d = r.configure();
    ASSERT_TRUE(d.has_value()) << d.error().message;
    EXPECT_EQ(d->hifi.kind, Kind::Ready);
    // Render is written before capture, and capture is written too although it already stood at
    // 48000.
    EXPECT_EQ(r.policy->writes, (std::vector<std::string>{"hf-out", "hf-in"}));
    EXPECT_EQ(r.policy->formats["hf-out"].device, WaveFormat::pcm(2, 48000, 16));
    EXPECT_EQ(r.policy->formats["hf-out"].mix, WaveFormat::pcm(2, 48000, 16));
}

TEST(HifiFormat, AnEndpointWithoutAnAudioClientStopsBeforeAnyWrite) {
    FormatRun r;
    // hf-in comes second in write order. An empty write log therefore shows that both clients are
    // activated before hf-out is touched; a check made just before each write would have left
    // hf-out changed.
    r.policy->missing_client = "hf-in";
    r.detections = {hifi(Kind::NeedsAttention, 44100, 48000)};
    auto d = r.configure();
    ASSERT_FALSE(d.has_value());
    // The platform's own failure goes on with its code.
    EXPECT_EQ(d.error().code, ErrorCode::AudioEndpointNotFound);
    EXPECT_EQ(d.error().message, "Element not found. (0x80070490)");
    EXPECT_TRUE(r.policy->writes.empty());
}

TEST(HifiFormat, RefusalsWriteNothing) {
    struct Case {
        CableDetection detection;
        std::optional<CableRoutes> routes;
        const char* text;
        std::optional<CableFault> fault;  // what the window picks its own text by
        ErrorCode code;
    };
    // The first two rows have no endpoints to work on. In the third the cable could be repaired,
    // but the detected hf-out and hf-in differ from the selected other-out and other-in, so it is
    // refused with the general HifiFormatFailed code and no CableFault.
    const std::vector<Case> cases{
        {hifi(Kind::NotInstalled, 0, 0), std::nullopt,
         "Hi-Fi Cable endpoints are not ready; detect again after installing or restarting Windows",
         CableFault::HifiEndpointsNotReady, ErrorCode::HifiEndpointsNotReady},
        {hifi(Kind::RestartRequired, 0, 0), std::nullopt,
         "Hi-Fi Cable endpoints are not ready; detect again after installing or restarting Windows",
         CableFault::HifiEndpointsNotReady, ErrorCode::HifiEndpointsNotReady},
        {hifi(Kind::NeedsAttention, 44100, 48000), CableRoutes{"", "", "other-out", "other-in"},
         "Selected Hi-Fi Cable changed; detect the intended endpoints again", std::nullopt, ErrorCode::HifiFormatFailed},
    };
    for (const auto& c : cases) {
        FormatRun r;
        r.detections = {c.detection};
        auto d = r.configure(c.routes);
        ASSERT_FALSE(d.has_value());
        EXPECT_EQ(d.error().message, c.text);
        EXPECT_EQ(cable_fault_of(d.error()), c.fault);
        EXPECT_EQ(d.error().code, c.code);
        EXPECT_TRUE(r.policy->writes.empty());
    }
}

TEST(HifiFormat, FirstCandidateBothEndpointsAccept) {
    FormatRun r;
    r.detections = {hifi(Kind::NeedsAttention, 44100, 48000), hifi(Kind::Ready, 48000, 48000)};
    WaveFormat float_format = WaveFormat::pcm(2, 44100, 32);
    float_format.bytes[0] = 3;
    r.policy->formats["hf-out"] = {float_format, float_format};
    // The render side takes only 24-bit PCM.
    r.policy->accepts = [](std::string_view id, const WaveFormat& f) { return id != "hf-out" || f.bits() == 24; };
    ASSERT_TRUE(r.configure().has_value());
    // Capture would accept anything, so its ending at 24 bits shows that the render side's limit
    // decides for both and that a candidate needs the approval of each endpoint.
    EXPECT_EQ(r.policy->formats["hf-in"].device, WaveFormat::pcm(2, 48000, 24));

    FormatRun none;
    none.detections = {hifi(Kind::NeedsAttention, 44100, 48000)};
    none.policy->accepts = [](std::string_view id, const WaveFormat&) { return id != "hf-in"; };
    EXPECT_EQ(none.configure().error().message, "No common stereo 48 kHz format is supported");
}

TEST(HifiFormat, FailedWriteRestoresCaptureThenRender) {
    FormatRun r;
    r.detections = {hifi(Kind::NeedsAttention, 44100, 48000)};
    const auto before = r.policy->formats;
    r.policy->fail_writes["hf-in"] = 1;
    auto d = r.configure();
    ASSERT_FALSE(d.has_value());
    // The failed capture write is retried as a restoration, then the render side is restored.
    EXPECT_EQ(d.error().code, ErrorCode::AudioFormatNotSet);
    EXPECT_EQ(d.error().message, "Set audio format: Access is denied. (0x80070005)");
    // Attempts in order: hf-out is changed, hf-in fails (n = 1), hf-in is restored (n = 2), hf-out
    // is restored. Undoing runs in reverse and includes the endpoint whose write failed.
    EXPECT_EQ(r.policy->writes, (std::vector<std::string>{"hf-out", "hf-in", "hf-in", "hf-out"}));
    EXPECT_EQ(r.policy->formats["hf-out"].device, before.at("hf-out").device);

    FormatRun broken;
    broken.detections = {hifi(Kind::NeedsAttention, 44100, 48000)};
    broken.policy->fail_writes["hf-in"] = 1;
    // The second write to hf-out is its restoration, so here the undo itself fails. hf-in is
    // restored on its second write and goes unreported; the message keeps the original error first
    // and adds endpoint 0, the render side.
    broken.policy->fail_writes["hf-out"] = 2;
    EXPECT_EQ(broken.configure().error().message,
              "Set audio format: Access is denied. (0x80070005); restoration failed for endpoint 0: Set audio "
              "format: Access is denied. (0x80070005)");
}

TEST(HifiFormat, ChangedCableDuringSetupIsRestored) {
    FormatRun r;
    // The second detection is Ready but names other ids. Being Ready is not enough: the endpoints
    // found after the writes must be the ones that were configured.
    r.detections = {hifi(Kind::NeedsAttention, 44100, 48000), hifi(Kind::Ready, 48000, 48000, "new-out", "new-in")};
    const auto before = r.policy->formats;
    auto d = r.configure();
    ASSERT_FALSE(d.has_value());
    EXPECT_EQ(d.error().code, ErrorCode::HifiFormatFailed);
    EXPECT_EQ(d.error().message, "Hi-Fi Cable changed during setup; detect again");
    // hf-out is the side whose rate moved, from 44100 to 48000, so its old format coming back
    // shows the undo.
    EXPECT_EQ(r.policy->formats["hf-out"].device, before.at("hf-out").device);
    EXPECT_EQ(r.policy->formats["hf-in"].device, before.at("hf-in").device);
}

TEST(HifiFormat, PolicyUnavailable) {
    FormatRun r;
    r.detections = {hifi(Kind::NeedsAttention, 44100, 48000)};
    r.steps.open_policy = []() -> Result<std::unique_ptr<platform::FormatPolicy>, Error> {
        return Err(ErrorCode::AudioFormatPolicyUnavailable, "Class not registered (0x80040154)");
    };
    const auto d = r.configure();
    ASSERT_FALSE(d);
    EXPECT_EQ(d.error().code, ErrorCode::AudioFormatPolicyUnavailable);
    // The platform's code is kept and its text gets a prefix, whereas an activation failure passes
    // its text on unchanged.
    EXPECT_EQ(d.error().message, "Automatic audio configuration is unavailable: Class not registered (0x80040154)");
}

}  // namespace
}  // namespace vokari::cables
