// The reference step on the test sound server: a take recorded from the test microphone goes
// through the recorder's worker jobs, and a clip plays to its end on an output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "voices/reference_audio.hpp"

namespace vokari::voices {
namespace device_cases {

bool wait_polling(VoiceReferenceController& c, ReferencePage& page, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        c.poll(page);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

class ReferenceOnDevices : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("VOKARI_TEST_AUDIO")) GTEST_SKIP() << "needs the test sound server (scripts/start-test-audio.sh)";
    }
};

TEST_F(ReferenceOnDevices, SilentTakeFromTheMicrophoneIsRefusedAsSilent) {
    VoiceReferenceController::Deps deps;
    deps.microphone = [] { return std::optional<MicChoice>(MicChoice::id("test_mic")); };
    VoiceReferenceController c(std::move(deps));
    ReferencePage page;
    page.provider_doubao = true;
    c.start_reading(page);
    c.toggle_recording(page);
    ASSERT_TRUE(page.job_pending);
    ASSERT_TRUE(wait_polling(c, page, [&] { return !c.job_pending(); }));
    ASSERT_TRUE(page.recording) << "state " << page.state;
    // The step's reading shows the elapsed time while the take grows.
    ASSERT_TRUE(wait_polling(c, page, [&] { return page.duration_text == "00:01"; }));
    c.toggle_recording(page);
    EXPECT_FALSE(page.recording);
    ASSERT_TRUE(wait_polling(c, page, [&] { return !c.job_pending(); }));
    EXPECT_EQ(page.state, 5) << "nothing was played into the microphone";
    EXPECT_FALSE(page.has_clip);
}

// The saved microphone choice is read as the meeting's picker reads it: a user who never picked
// one has "default", which is the sound server's default source, the test microphone here.
TEST_F(ReferenceOnDevices, TheSavedMicrophoneChoiceIsResolvedAsTheMeetingResolvesIt) {
    struct Case {
        std::string key;
        bool records;
    };
    const std::vector<Case> cases = {
        {"default", true},
        {"uid:test_mic", true},
        {"device:Test Microphone", true},
        {"uid:no_such_microphone", false},
        {"device:No Such Microphone", false},
        {"Test Microphone", false},  // a bare text is no saved key
    };
    for (const auto& k : cases) {
        VoiceReferenceController::Deps deps;
        deps.microphone = [key = k.key] { return std::optional<MicChoice>(MicChoice::from_key(key)); };
        VoiceReferenceController c(std::move(deps));
        ReferencePage page;
        page.provider_doubao = true;
        c.start_reading(page);
        c.toggle_recording(page);
        ASSERT_TRUE(wait_polling(c, page, [&] { return !c.job_pending(); })) << k.key;
        EXPECT_EQ(page.recording, k.records) << k.key << ": state " << page.state;
        EXPECT_EQ(page.state, k.records ? 0 : kRefNoMicrophone) << k.key;
        if (page.recording) {
            c.toggle_recording(page);
            ASSERT_TRUE(wait_polling(c, page, [&] { return !c.job_pending(); })) << k.key;
        }
    }
}

TEST_F(ReferenceOnDevices, PreviewPlaysToItsEnd) {
    std::vector<std::int16_t> samples(24000 / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>((i % 48) * 500 - 12000);
    auto clip = audio::reference::encode_reference_wav(24000, samples);
    ASSERT_TRUE(clip);
    const auto path = std::filesystem::temp_directory_path() / ("vokari-preview-" + std::to_string(::getpid()) + ".wav");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(clip->bytes.data()), static_cast<std::streamsize>(clip->bytes.size()));

    VoiceReferenceController::Deps deps;
    deps.listen_output = [] { return std::string("uid:headset_b"); };
    VoiceReferenceController c(std::move(deps));
    ReferencePage page;
    page.provider_doubao = true;
    c.start_reading(page);
    c.import_file(page, path);
    ASSERT_TRUE(wait_polling(c, page, [&] { return !c.job_pending(); }));
    ASSERT_TRUE(page.has_clip) << "state " << page.state;
    c.toggle_preview(page);
    ASSERT_TRUE(wait_polling(c, page, [&] { return !c.job_pending(); }));
    EXPECT_FALSE(c.take(true)) << "no take while it plays";
    ASSERT_TRUE(wait_polling(c, page, [&] { return !page.previewing && !c.job_pending() && c.take(true) != nullptr; }));
    EXPECT_EQ(page.state, 0);
    std::filesystem::remove(path);
}

}  // namespace device_cases
}  // namespace vokari::voices
