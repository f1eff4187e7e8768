/*
 * Checks drop-report thinning, whole-line logging, the guarded runner that turns exceptions into
 * text, and the shortening of thread names. Log output is observed either through gtest's capture
 * of the process streams or through a log::Capture object. Where a worker writes into the test's
 * locals, they are read only after join(), which orders the accesses.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "vokari/core/guarded_thread.hpp"
#include "vokari/core/log.hpp"
#include "vokari/core/utf8.hpp"
#include "vokari/platform/thread.hpp"

namespace vokari {
namespace {

TEST(Log, PowerOfTwo) {
    std::vector<std::uint64_t> logged;
    std::uint64_t dropped = 0;
    for (int i = 0; i < 70; ++i) {
        // Counted before the check, so the very first drop is reported. 70 drops give 7 reports,
        // and the next would come at 128.
        ++dropped;
        if (log::power_of_two(dropped)) logged.push_back(dropped);
    }
    EXPECT_EQ(logged, (std::vector<std::uint64_t>{1, 2, 4, 8, 16, 32, 64}));
    EXPECT_FALSE(log::power_of_two(0));  // a counter that wrapped
    EXPECT_TRUE(log::power_of_two(std::uint64_t{1} << 63));
    EXPECT_FALSE(log::power_of_two(~std::uint64_t{0}));
}

TEST(Log, WholeLinesToTheProcessStreams) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            // The part before the fill is 21 bytes, as t is a single digit: "VOKARI_TEST " is 12,
            // "thread=" 7, the digit and the space 2. With 2000 fill letters each line is 2021
            // bytes, and the letter differs per thread.
            const std::string text = "VOKARI_TEST thread=" + std::to_string(t) + " " + std::string(2000, 'a' + t);
            for (int i = 0; i < 50; ++i) log::err(text);
        });
    }
    // Joined before the captured text is fetched, so all 4 * 50 = 200 lines are in it.
    for (auto& t : threads) t.join();
    log::out("to stdout");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "to stdout\n");
    std::size_t lines = 0, start = 0;
    for (std::size_t nl; (nl = err.find('\n', start)) != std::string::npos; start = nl + 1, ++lines) {
        const std::string line = err.substr(start, nl - start);
        ASSERT_EQ(line.size(), 2021u) << "a line was split or mixed";
        const char fill = line.back();
        // The search starts at 21, past the prefix, so a single letter from another thread shows
        // up even when the length is right.
        EXPECT_EQ(line.find_first_not_of(fill, 21), std::string::npos) << "lines interleaved";
    }
    EXPECT_EQ(lines, 200u);
}

TEST(Log, CaptureTakesLinesInTestBuilds) {
    log::Capture capture;
    log::err("VOKARI_A one");
    log::out("VOKARI_B two");
    EXPECT_EQ(capture.texts(log::Stream::Err), (std::vector<std::string>{"VOKARI_A one"}));
    EXPECT_EQ(capture.lines(), (std::vector<log::Capture::Line>{{log::Stream::Err, "VOKARI_A one"},
                                                               {log::Stream::Out, "VOKARI_B two"}}));
}

TEST(GuardedThread, NoExceptionEscapes) {
    EXPECT_EQ(run_guarded([] {}), std::nullopt);
    EXPECT_EQ(run_guarded([] { throw std::runtime_error("boom"); }), "boom");
    // A thrown value that is no std::exception has no what(), so a fixed text stands in for it.
    EXPECT_EQ(run_guarded([] { throw 5; }), "unknown exception");

    std::string failure, name;
    std::thread t = spawn_guarded(
        "vokari-worker-thread-long",
        [&] {
            name = platform::current_thread_name();
            throw std::runtime_error("worker stopped");
        },
        [&](const std::string& text) {
            failure = text;
            throw std::logic_error("the report failed too");  // swallowed
        });
    t.join();
    EXPECT_EQ(failure, "worker stopped");
#ifdef __linux__
    // Linux holds a thread name of at most 15 bytes plus its terminator, and "vokari-worker-t" is
    // exactly 15.
    EXPECT_EQ(name, "vokari-worker-t");
#else
    EXPECT_EQ(name, "vokari-worker-thread-long");
#endif
}

TEST(ThreadName, CutOnACharacterBoundary) {
    struct Case {
        std::string name;
        std::size_t max;
        std::string prefix;
    };
    const Case cases[] = {
        {"short", 15, "short"},
        {"exactly-15-byte", 15, "exactly-15-byte"},
        {"sixteen-bytes-xx", 15, "sixteen-bytes-x"},
        {"音频采集线程工作", 15, "音频采集线"},      // 3-byte characters: 15 is a boundary
        {"a音频采集线程工作", 15, "a音频采集"},      // the 5th character would cross 15
        {"ab😀😀😀😀", 15, "ab😀😀😀"},            // 4-byte characters
        {"😀", 3, ""},
    };
    // The limit counts bytes: "ab" and three emoji take 2 + 3 * 4 = 14, and a fourth would need
    // 18.
    for (const auto& c : cases) EXPECT_EQ(utf8::cut(c.name, c.max), c.prefix) << c.name;

    std::thread t([] {
        platform::set_current_thread_name("a音频采集线程工作");
#ifdef __linux__
        EXPECT_EQ(platform::current_thread_name(), "a音频采集");
#else
        EXPECT_EQ(platform::current_thread_name(), "a音频采集线程工作");
#endif
    });
    t.join();
}

}  // namespace
}  // namespace vokari
