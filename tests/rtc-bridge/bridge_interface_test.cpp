// The bridge library as the program sees it: the argument rules of each export, the registry
// that refuses handles it did not make, the io paths, the fault line that names no token and the
// beat's quality and fault lines of each slot.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <algorithm>
#include <bit>

#include "rtc_fixture.hpp"
#include "vokari/rtc_desktop/bridge_api.hpp"

namespace {

using namespace vokari::rtc_desktop;
using vokari::rtc_test::eventually;
using vokari::rtc_test::kAppId;
using vokari::rtc_test::SimWorld;

std::int32_t no_pull(void*, std::int16_t*, std::int32_t) { return 0; }

class BridgeInterface : public ::testing::Test {
protected:
    void SetUp() override {
        auto loaded = load_bridge(VOKARI_RTC_BRIDGE, VOKARI_RTC_SIM, kAppId, &no_pull, &context_);
        ASSERT_TRUE(loaded.has_value()) << reply_text(loaded.error());
        api_ = std::move(*loaded);
        h_ = api_.handle;
    }
    void TearDown() override { api_.destroy(h_); }

    // A second instance of the bridge: the far side of a slot.
    void* far_side() {
        void* far = nullptr;
        EXPECT_EQ(api_.create(reinterpret_cast<const std::uint16_t*>(api_.sdk_path.c_str()), kAppId.c_str(), &no_pull,
                              &context_, &far),
                  0);
        return far;
    }
    // The far side's slot 0 and this instance's `slot` in one room; true once both are up.
    bool join_both(void* far, std::uint32_t slot, const char* token) {
        if (api_.join(far, 0, "room", "t", 22, 11) != 0 || api_.join(h_, slot, "room", token, 11, 22) != 0) return false;
        return eventually([&] {
            api_.tick(far);
            api_.tick(h_);
            return api_.status(far, 0) == 1 && api_.status(h_, slot) == 1;
        });
    }

    SimWorld world_{{{"playout_devices", {{{"name", std::string(127, 'n')}, {"id", "ok"}},
                                          {{"name", std::string(128, 'n')}, {"id", "too-long"}}}}}};
    int context_ = 0;
    RtcBridgeApi api_;
    void* h_ = nullptr;
};

TEST_F(BridgeInterface, CreateRefusesBadArguments) {
    const auto path = reinterpret_cast<const std::uint16_t*>(api_.sdk_path.c_str());
    void* out = nullptr;
    int other = 0;
    EXPECT_EQ(api_.create(nullptr, kAppId.c_str(), &no_pull, &other, &out), -1);
    EXPECT_EQ(api_.create(path, kAppId.c_str(), &no_pull, &other, nullptr), -1);
    EXPECT_EQ(api_.create(path, kAppId.substr(1).c_str(), &no_pull, &other, &out), -1);
    EXPECT_EQ(api_.create(path, (kAppId + "0").c_str(), &no_pull, &other, &out), -1);
    EXPECT_EQ(api_.create(path, "0123456789abcdef0123456789abcdeg", &no_pull, &other, &out), -1);
    EXPECT_EQ(api_.create(path, kAppId.c_str(), &no_pull, nullptr, &out), -1);
    EXPECT_EQ(api_.create(path, kAppId.c_str(), nullptr, &other, &out), -1);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(api_.create(path, kAppId.c_str(), nullptr, nullptr, &out), 0);
    api_.destroy(out);
}

TEST_F(BridgeInterface, HandlesTheLibraryDidNotMakeAreRefusedOrIgnored) {
    int foreign = 0;
    api_.destroy(&foreign);
    api_.destroy(nullptr);
    EXPECT_EQ(api_.devices(&foreign, 0), -1);
    EXPECT_EQ(api_.tick(&foreign), -1);
    VokariRtcBlock block{};
    EXPECT_EQ(api_.poll(&foreign, 0, &block), -1);
    // A destroyed handle is no longer live.
    void* second = nullptr;
    ASSERT_EQ(api_.create(reinterpret_cast<const std::uint16_t*>(api_.sdk_path.c_str()), kAppId.c_str(), &no_pull,
                          &context_, &second),
              0);
    api_.destroy(second);
    EXPECT_EQ(api_.status(second, 0), -1);
    api_.destroy(second);
}

TEST_F(BridgeInterface, ArgumentRulesAsATable) {
    char name[256];
    char id[256];
    const std::int16_t pcm[480] = {};
    VokariRtcBlock block{};
    const std::string long_token(4097, 't');
    struct Case {
        const char* what;
        std::int32_t got;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"devices of direction 2", api_.devices(h_, 2), -1},
        {"playout devices", api_.devices(h_, 0), 2},
        {"device with a 127-byte name", api_.device(h_, 0, 0, name, 256, id, 256), 0},
        {"device with a 128-byte name", api_.device(h_, 0, 1, name, 256, id, 256), -1},
        {"device at the count", api_.device(h_, 0, 2, name, 256, id, 256), -1},
        {"device at -1", api_.device(h_, 0, -1, name, 256, id, 256), -1},
        {"device into a small buffer", api_.device(h_, 0, 0, name, 127, id, 256), -1},
        {"device with zero capacity", api_.device(h_, 0, 0, name, 256, id, 0), -1},
        {"device with a null buffer", api_.device(h_, 0, 0, nullptr, 256, id, 256), -1},
        {"select at the count", api_.select(h_, 0, 2), -1},
        {"select at -1", api_.select(h_, 1, -1), -1},
        {"select", api_.select(h_, 0, 1), 0},
        {"io flag 2", api_.io(h_, 2, 0), -1},
        {"join slot 34", api_.join(h_, 34, "room", "t", 1, 2), -1},
        {"join empty channel", api_.join(h_, 0, "", "t", 1, 2), -1},
        {"join 65-byte channel", api_.join(h_, 0, std::string(65, 'c').c_str(), "t", 1, 2), -1},
        {"join empty token", api_.join(h_, 0, "room", "", 1, 2), -1},
        {"join 4097-byte token", api_.join(h_, 0, "room", long_token.c_str(), 1, 2), -1},
        {"join local uid 0", api_.join(h_, 0, "room", "t", 0, 2), -1},
        {"join remote uid 0", api_.join(h_, 0, "room", "t", 1, 0), -1},
        {"join remote equal to local", api_.join(h_, 0, "room", "t", 3, 3), -1},
        {"leave slot 34", api_.leave(h_, 34), -1},
        {"leave an empty slot", api_.leave(h_, 33), 0},
        {"renew slot 34", api_.renew(h_, 34, "t"), -1},
        {"renew an empty slot", api_.renew(h_, 0, "t"), -2},
        {"send at 44.1 kHz", api_.send(h_, 0, pcm, 441, 44100, 0), -1},
        {"send 480 frames at 16 kHz", api_.send(h_, 0, pcm, 480, 16000, 0), -1},
        {"send a negative timestamp", api_.send(h_, 0, pcm, 480, 48000, -1), -1},
        {"send a timestamp past 32 bits", api_.send(h_, 0, pcm, 480, 48000, 0x100000000LL), -1},
        {"send without samples", api_.send(h_, 0, nullptr, 480, 48000, 0), -1},
        {"send on an empty slot", api_.send(h_, 0, pcm, 160, 16000, 0), -2},
        {"poll source 35", api_.poll(h_, 35, &block), -1},
        {"poll without a block", api_.poll(h_, 1, nullptr), -1},
        {"poll an empty capture", api_.poll(h_, 0, &block), 0},
        {"play 479 frames", api_.play(h_, pcm, 479), -1},
        {"play while playout is off", api_.play(h_, pcm, 480), -2},
        {"tick", api_.tick(h_), 0},
        {"status slot 34", api_.status(h_, 34), -1},
        {"status of an empty slot", api_.status(h_, 0), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST_F(BridgeInterface, DevicesCannotChangeWhileAPathIsOnAndTheCaptureFlows) {
    ASSERT_EQ(api_.io(h_, 1, 0), 0);
    EXPECT_EQ(api_.select(h_, 1, 0), -4);
    VokariRtcBlock block{};
    ASSERT_TRUE(eventually([&] { return api_.poll(h_, 0, &block) == 1; }));
    EXPECT_EQ(block.sample_rate, 48000u);
    EXPECT_EQ(block.channels, 1u);
    EXPECT_EQ(block.frames, 480u);
    EXPECT_EQ(block.uid, 0u);
    ASSERT_EQ(api_.io(h_, 0, 0), 0);
    EXPECT_EQ(api_.select(h_, 1, 0), 0);
    // Switching the capture off drops what it had queued.
    EXPECT_EQ(api_.poll(h_, 0, &block), 0);
}

TEST_F(BridgeInterface, ThePlayRingFillsWhileTheSdkDrainsItEveryTenMilliseconds) {
    ASSERT_EQ(api_.io(h_, 0, 1), 0);
    const std::int16_t frames[960] = {};
    bool full = false;
    for (int i = 0; i < 100 && !full; ++i) full = api_.play(h_, frames, 480) == -4;
    EXPECT_TRUE(full);
    ASSERT_EQ(api_.io(h_, 0, 0), 0);
}

TEST_F(BridgeInterface, AFaultedSlotIsReportedOnceAndTheLineNamesNoToken) {
    const std::string token = "secret-token-7f3a";
    ASSERT_EQ(api_.join(h_, 0, "room", token.c_str(), 11, 22), 0);
    ASSERT_EQ(api_.join(h_, 0, "room", token.c_str(), 11, 22), -2);
    ASSERT_TRUE(eventually([&] {
        api_.tick(h_);
        return api_.status(h_, 0) == 1;
    }));
    ASSERT_TRUE(world_.hub().fault("room", 11));
    ASSERT_TRUE(eventually([&] { return api_.status(h_, 0) == -2; }));
    VokariRtcBlock block{};
    ::testing::internal::CaptureStderr();
    const auto first = api_.poll(h_, 1, &block);
    const auto second = api_.poll(h_, 1, &block);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(first, -3);
    EXPECT_EQ(second, -3);
    EXPECT_EQ(err, "VOKARI_RTC_NATIVE_POLL_FAULT slot=0\n");
    EXPECT_EQ(err.find(token), std::string::npos);
    EXPECT_EQ(api_.send(h_, 0, block.pcm, 480, 48000, 0), -2);
    // Leaving frees the slot for a new join.
    EXPECT_EQ(api_.leave(h_, 0), 0);
    EXPECT_EQ(api_.status(h_, 0), 0);
    EXPECT_EQ(api_.join(h_, 0, "room", token.c_str(), 11, 22), 0);
}

// A slot reads as up only once a beat has subscribed its far side: what the far side sends from
// then on arrives, even when it answers the very moment it sees the slot up.
TEST_F(BridgeInterface, ASlotIsUpOnlyWhenItsFarSideIsHeard) {
    void* far = nullptr;
    ASSERT_EQ(api_.create(reinterpret_cast<const std::uint16_t*>(api_.sdk_path.c_str()), kAppId.c_str(), &no_pull,
                          &context_, &far),
              0);
    ASSERT_EQ(api_.join(far, 0, "room", "t", 22, 11), 0);
    ASSERT_EQ(api_.join(h_, 0, "room", "t", 11, 22), 0);
    ASSERT_TRUE(eventually([&] {
        api_.tick(far);
        return api_.status(far, 0) == 1;
    }));
    // The near side beats only while it is not up, so the far side's first block is sent with no
    // beat in between.
    ASSERT_TRUE(eventually([&] {
        if (api_.status(h_, 0) == 1) return true;
        api_.tick(h_);
        return false;
    }));
    std::int16_t pcm[480];
    for (int i = 0; i < 480; ++i) pcm[i] = static_cast<std::int16_t>(i + 1);
    ASSERT_EQ(api_.send(far, 0, pcm, 480, 48000, 7), 0);
    VokariRtcBlock block{};
    EXPECT_TRUE(eventually([&] { return api_.poll(h_, 1, &block) == 1; })) << "the far side's first block was lost";
    EXPECT_EQ(block.timestamp_ms, 7u);
    EXPECT_EQ(block.pcm[479], 480);
    api_.destroy(far);
}

// Standard error into a file while it lives, readable at any time.
class ErrorLines {
public:
    ErrorLines() : path_(::testing::TempDir() + "bridge-err-" + std::to_string(::getpid())) {
        std::fflush(stderr);
        saved_ = ::dup(2);
        FILE* file = std::fopen(path_.c_str(), "w");
        ::dup2(::fileno(file), 2);
        std::fclose(file);
    }
    ~ErrorLines() {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        std::remove(path_.c_str());
    }
    std::vector<std::string> lines() const {
        std::fflush(stderr);
        std::ifstream in(path_);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    std::size_t count(const std::string& line) const {
        const auto all = lines();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), line));
    }

private:
    std::string path_;
    int saved_ = -1;
};

// Each beat tells what happened to a slot since the last one: received blocks dropped for want
// of a poll (when their count passes a power of two), a re-connection and its end, and the
// slot's failure, once per join; the lines name the slot and never its token.
TEST_F(BridgeInterface, TheBeatWritesEachSlotsQualityAndFaultLines) {
    void* far = far_side();
    ASSERT_NE(far, nullptr);
    const std::string token = "secret-token-51c2";
    ASSERT_TRUE(join_both(far, 3, token.c_str()));
    ErrorLines err;
    const auto beat_until = [&](const std::string& line) {
        return eventually([&] {
            api_.tick(h_);
            return err.count(line) > 0;
        });
    };

    // 64 blocks more than the slot keeps, none polled.
    std::int16_t pcm[480] = {};
    for (int i = 0; i < 264; ++i) ASSERT_EQ(api_.send(far, 0, pcm, 480, 48000, i * 10), 0);
    EXPECT_TRUE(beat_until("VOKARI_RTC_NATIVE_QUALITY slot=3 dropped_blocks=64")) << ::testing::PrintToString(err.lines());
    std::uint64_t last = 0;
    for (const auto& line : err.lines()) {
        const std::string prefix = "VOKARI_RTC_NATIVE_QUALITY slot=3 dropped_blocks=";
        if (line.rfind(prefix, 0) != 0) continue;
        const auto count = std::stoull(line.substr(prefix.size()));
        EXPECT_GT(std::bit_floor(count), std::bit_floor(last)) << line << ": no new power of two passed";
        last = count;
    }

    ASSERT_TRUE(world_.hub().set_reconnecting("room", 11, true));
    EXPECT_TRUE(beat_until("VOKARI_RTC_NATIVE_QUALITY slot=3 reconnecting=true")) << ::testing::PrintToString(err.lines());
    ASSERT_TRUE(world_.hub().set_reconnecting("room", 11, false));
    EXPECT_TRUE(beat_until("VOKARI_RTC_NATIVE_QUALITY slot=3 reconnecting=false")) << ::testing::PrintToString(err.lines());

    ASSERT_TRUE(world_.hub().fault("room", 11));
    EXPECT_TRUE(beat_until("VOKARI_RTC_NATIVE_FAULT slot=3 cause=connection")) << ::testing::PrintToString(err.lines());
    for (int i = 0; i < 5; ++i) api_.tick(h_);
    EXPECT_EQ(err.count("VOKARI_RTC_NATIVE_FAULT slot=3 cause=connection"), 1u) << "once per join";

    // A slot left as soon as a poll shows its fault, before any beat, still tells it, once.
    ASSERT_EQ(api_.leave(h_, 3), 0);
    // The hub finds a member by its uid: until slot 3's member has gone, a fault could reach it
    // instead of slot 4's.
    ASSERT_TRUE(eventually([&] { return world_.hub().members("room") == 1; }));
    ASSERT_EQ(api_.join(h_, 4, "room", token.c_str(), 11, 22), 0);
    ASSERT_TRUE(eventually([&] {
        api_.tick(h_);
        return api_.status(h_, 4) == 1;
    }));
    ASSERT_TRUE(world_.hub().fault("room", 11));
    VokariRtcBlock block{};
    ASSERT_TRUE(eventually([&] { return api_.poll(h_, 5, &block) == -3; }));
    ASSERT_EQ(api_.leave(h_, 4), 0);
    EXPECT_EQ(err.count("VOKARI_RTC_NATIVE_FAULT slot=4 cause=connection"), 1u) << ::testing::PrintToString(err.lines());
    for (int i = 0; i < 3; ++i) api_.tick(h_);
    EXPECT_EQ(err.count("VOKARI_RTC_NATIVE_FAULT slot=4 cause=connection"), 1u);
    for (const auto& line : err.lines()) {
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find("slot=0"), std::string::npos) << "the far side's instance is another: " << line;
    }
    api_.destroy(far);
}

}  // namespace

namespace {

// The simulated SDK of `VOKARI_LOCAL_RTC_STALL`: right after the join it holds what the slot
// receives and hands 240 blocks over at once, more than the bridge keeps, so some are lost even
// though every beat polls; once, so the next 240 all arrive.
class StalledSdk : public BridgeInterface {
protected:
    SimWorld stalled_{{{"remote_stall", {{"after_s", 0}, {"blocks", 240}}}}};
};

TEST_F(StalledSdk, AStallHandsOverMoreThanThePollKeepsOnce) {
    void* far = far_side();
    ASSERT_NE(far, nullptr);
    ASSERT_TRUE(join_both(far, 3, "t"));
    ErrorLines err;
    const std::string prefix = "VOKARI_RTC_NATIVE_QUALITY slot=3 dropped_blocks=";
    const auto dropped = [&] {
        std::uint64_t last = 0;
        for (const auto& line : err.lines())
            if (line.rfind(prefix, 0) == 0) last = std::stoull(line.substr(prefix.size()));
        return last;
    };
    std::size_t polled = 0;
    VokariRtcBlock block{};
    const auto send_polling = [&](int blocks, int from) {
        std::int16_t pcm[480] = {};
        for (int i = 0; i < blocks; ++i) {
            ASSERT_EQ(api_.send(far, 0, pcm, 480, 48000, (from + i) * 10), 0);
            while (api_.poll(h_, 4, &block) == 1) ++polled;
            api_.tick(h_);
        }
    };
    send_polling(239, 0);
    // No poll from the block that ends the stall until the held ones are handed over: a poll
    // between two of them (a busy machine parks the SDK's thread mid-handover) would make room
    // that a real stall never leaves.
    {
        std::int16_t pcm[480] = {};
        ASSERT_EQ(api_.send(far, 0, pcm, 480, 48000, 239 * 10), 0);
    }
    ASSERT_TRUE(eventually([&] {
        api_.tick(h_);
        return dropped() > 0;
    })) << polled << " polled; " << ::testing::PrintToString(err.lines());
    // Every held block handed over (the newest is the 240th the slot received) before the count
    // of the lost is read.
    ASSERT_TRUE(eventually([&] {
        bool newest = false;
        while (api_.poll(h_, 4, &block) == 1) {
            ++polled;
            newest = newest || block.sequence >= 240;
        }
        return newest;
    })) << polled;
    for (int i = 0; i < 3; ++i) api_.tick(h_);
    EXPECT_LE(polled + dropped(), 240u) << "a lost block is never polled";
    const std::uint64_t lost = dropped();
    polled = 0;
    // The next 240 one at a time, each polled before the next is sent: a busy machine that parks
    // the SDK's thread then never piles up more than one block, so only a second stall could lose one.
    for (int i = 0; i < 240; ++i) {
        std::int16_t pcm[480] = {};
        ASSERT_EQ(api_.send(far, 0, pcm, 480, 48000, (240 + i) * 10), 0);
        const std::size_t before = polled;
        ASSERT_TRUE(eventually([&] {
            while (api_.poll(h_, 4, &block) == 1) ++polled;
            api_.tick(h_);
            return polled > before;
        })) << polled << " polled of the next " << i + 1;
    }
    ASSERT_EQ(polled, 240u);
    for (int i = 0; i < 3; ++i) api_.tick(h_);
    EXPECT_EQ(dropped(), lost) << "the stall comes once per connection";
    api_.destroy(far);
}

}  // namespace
