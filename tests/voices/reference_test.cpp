// The reference step: files read on a worker, the Qwen limits, stale results and the take that
// the creation flow gets.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "voices/reference_audio.hpp"

namespace vokari::voices {
namespace reference_cases {

// Test clips are generated in code, written as WAV files into a temporary directory and read back,
// either straight through read_reference_file or through a VoiceReferenceController. An import
// through the controller only starts a job: its result reaches the page when poll is called, so a
// test runs settle before it looks at the page or calls take. The recording case stops before a
// job starts, so no sound device is needed.
struct TempDir {
    TempDir() {
        // The process id keeps parallel test processes apart, and the counter keeps directories
        // within one process apart.
        path = std::filesystem::temp_directory_path() / ("vokari-ref-" + std::to_string(::getpid()) + "-" +
                                                         std::to_string(counter++));
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        // The error_code overload reports a failed removal instead of throwing, because an
        // exception leaving a destructor would end the whole test run.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        auto p = path / name;
        // The unnamed stream is closed at the end of this statement, so the bytes are in the file
        // before the path is returned. Writing the same name again replaces the old content, which
        // the limits test relies on for clip.wav.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    std::filesystem::path path;
    static inline int counter = 0;
};

// A tone, so the clip is not silent.
std::vector<std::uint8_t> wav(std::uint32_t rate, std::uint64_t frames) {
    std::vector<std::int16_t> samples(frames);
    // A sawtooth from -10000 (i % 50 = 0) to 9600 (i % 50 = 49), which stays inside the int16
    // range.
    for (std::uint64_t i = 0; i < frames; ++i) samples[i] = static_cast<std::int16_t>((i % 50) * 400 - 10000);
    auto clip = audio::reference::encode_reference_wav(rate, samples);
    EXPECT_TRUE(clip);
    return clip ? clip->bytes : std::vector<std::uint8_t>{};
}

void settle(VoiceReferenceController& c, ReferencePage& page) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Without the poll calls the job would stay pending even after its worker had finished. The
    // deadline turns a hung worker into a failure instead of an endless loop.
    while (c.job_pending() && std::chrono::steady_clock::now() < deadline) {
        c.poll(page);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A fatal assertion returns from this helper only; the calling test still runs its next lines.
    ASSERT_FALSE(c.job_pending());
}

TEST(ReferenceAudio, FileLimitsForEachService) {
    TempDir dir;
    struct Case {
        const char* name;
        std::uint32_t rate;
        std::uint64_t frames;
        bool doubao;
        int code;  // 0: accepted
    };
    // The Qwen cases sit on both sides of each edge: 3 s is 72,000 samples at 24 kHz and 60 s is
    // 1,440,000. The 96 kHz clips last about 39 s, so only their encoded size can refuse them.
    // With a 44-byte header, 3,749,969 samples make 7,499,982 bytes and 9,999,976 base64
    // characters; one more sample needs another group of four.
    const Case cases[] = {
        {"doubao 2 s at 16 kHz", 16000, 32000, true, 0},
        {"qwen 2 s at 16 kHz: the rate first", 16000, 32000, false, 6},
        {"qwen exactly 3 s", 24000, 72000, false, 0},
        {"qwen one sample short", 24000, 71999, false, 7},
        {"qwen exactly 60 s", 24000, 1'440'000, false, 0},
        {"qwen one sample over", 24000, 1'440'001, false, 8},
        {"qwen data uri at the edge", 96000, 3'749'969, false, 0},
        {"qwen data uri past it", 96000, 3'749'970, false, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = dir.write("clip.wav", wav(c.rate, c.frames));
        auto r = read_reference_file(path, c.doubao);
        if (c.code == 0) EXPECT_TRUE(r);
        else {
            ASSERT_FALSE(r);
            EXPECT_EQ(reference_state_code(r.error().code), c.code);
        }
    }
    // These zeros are no WAV either, yet the expected error is the size, so the size has to be
    // judged before the content.
    std::vector<std::uint8_t> huge(10'000'000, 0);
    EXPECT_EQ(read_reference_file(dir.write("huge.wav", huge), true).error().code, ErrorCode::ReferenceTooLarge);
    EXPECT_EQ(read_reference_file(dir.path / "missing.wav", true).error().code, ErrorCode::ReferenceUnreadable);
    EXPECT_EQ(read_reference_file(dir.write("junk.wav", std::vector<std::uint8_t>(100, 7)), true).error().code,
              ErrorCode::ReferenceNotUsable);
}

TEST(ReferenceAudio, ImportedClipBecomesTheTakeOfItsServiceOnly) {
    TempDir dir;
    // 237,024 frames are 9.876 s, shown rounded as 9.88 s. The control character in the name must
    // be gone from the name on the page.
    auto path = dir.write("my\x01voice.wav", wav(24000, 24000 * 9876 / 1000));
    VoiceReferenceController c({});
    ReferencePage page;
    page.english = true;
    c.start_reading(page);
    EXPECT_EQ(page.script_text, kEnglishScript);
    EXPECT_EQ(page.duration_text, "00:00");
    c.import_file(page, path);
    EXPECT_TRUE(page.job_pending);
    settle(c, page);
    EXPECT_EQ(page.state, 0);
    EXPECT_TRUE(page.has_clip);
    EXPECT_FALSE(page.job_pending);
    EXPECT_EQ(page.file_name, "myvoice.wav");
    EXPECT_EQ(page.info_text, "9.88 s · 24000 Hz · PCM16 mono");
    ASSERT_TRUE(c.take(false));
    EXPECT_FALSE(c.take(true)) << "prepared for Qwen, not for Doubao";
    const auto info = c.info();
    EXPECT_TRUE(info.active && info.has_clip);
    EXPECT_EQ(info.serial, 1u);
    EXPECT_TRUE(info.script_english);

    // A translation session starting closes the step and lets the clip go.
    page.session_active = true;
    // Setting the flag does nothing by itself; the controller acts on it in poll.
    c.poll(page);
    EXPECT_FALSE(page.has_clip);
    EXPECT_FALSE(c.take(false));
}

TEST(ReferenceAudio, ResultOfAClosedStepIsDropped) {
    TempDir dir;
    // Three seconds at 24 kHz is accepted for Qwen, so the empty page below comes from the release
    // and not from a refused file.
    auto path = dir.write("a.wav", wav(24000, 72000));
    VoiceReferenceController c({});
    ReferencePage page;
    c.start_reading(page);
    c.import_file(page, path);
    c.release(page);
    EXPECT_TRUE(page.job_pending) << "the worker still runs";
    settle(c, page);
    EXPECT_FALSE(page.job_pending);
    EXPECT_FALSE(page.has_clip);
    EXPECT_EQ(page.file_name, "");
}

TEST(ReferenceAudio, RecordingWithoutAMicrophoneSaysSoAtOnce) {
    // Deps has no microphone callback here, and the flag proves that the refusal comes before the
    // recorder is opened.
    bool opened = false;
    VoiceReferenceController::Deps deps;
    deps.open_recorder = [&](const MicChoice&) -> Result<audio::ReferenceRecorder> {
        opened = true;
        return Err(Error(ErrorCode::ReferenceMicrophoneUnusable));
    };
    VoiceReferenceController c(std::move(deps));
    ReferencePage page;
    c.start_reading(page);
    c.toggle_recording(page);
    EXPECT_EQ(page.state, kRefNoMicrophone);
    EXPECT_FALSE(page.job_pending);
    EXPECT_FALSE(opened);
}

TEST(ReferenceAudio, CodesAndTexts) {
    const std::pair<ErrorCode, int> mapped[] = {
        {ErrorCode::ReferenceUnreadable, 1},        {ErrorCode::ReferenceTooLarge, 2},
        {ErrorCode::ReferenceNoAudio, 5},           {ErrorCode::ReferenceTooShort, 7},
        {ErrorCode::ReferenceTooLong, 8},           {ErrorCode::ReferenceMicrophoneUnusable, 9},
        {ErrorCode::ReferenceStreamFailed, 10},     {ErrorCode::ReferenceIncomplete, 10},
        {ErrorCode::ReferenceUploadTooLarge, 14},   {ErrorCode::PreviewOutputUnavailable, 11},
        {ErrorCode::ReferenceLostBlocks, 10},       {ErrorCode::None, 10},
    };
    for (auto [code, page_code] : mapped) EXPECT_EQ(reference_state_code(code), page_code) << error_code_name(code);
    EXPECT_EQ(elapsed_text(0), "00:00");
    // Elapsed time is cut to whole seconds, not rounded: 59.9 s still reads 00:59.
    EXPECT_EQ(elapsed_text(59'900), "00:59");
    EXPECT_EQ(elapsed_text(60'000), "01:00");
    EXPECT_EQ(shown_file_name("/tmp/" + std::string(200, 'x')).size(), 160u);
}

}  // namespace reference_cases
}  // namespace vokari::voices
