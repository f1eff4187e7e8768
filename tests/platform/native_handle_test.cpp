// The one owner of a system handle: closed exactly once, by release, replacement or the end of
// its owner, and handed on by a move.
#include "vokari/platform/native_handle.hpp"

#include <gtest/gtest.h>

#include "vokari/platform/child_process.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

using vokari::platform::NativeHandle;

#ifndef _WIN32
// Checks ownership of real descriptors by asking the system whether each number is still open,
// then runs a child process whose output pipe is taken, drained and closed. The descriptor checks
// are built only off Windows, while the child process check runs on both platforms.
int open_null() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }
bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(NativeHandle, ClosesOnceWhateverEndsItsOwnership) {
    const int first = open_null();
    ASSERT_GE(first, 0);
    {
        NativeHandle held(first);
        NativeHandle moved(std::move(held));
        // The source has to give the handle up, or both destructors would close the same number.
        EXPECT_FALSE(held.is_open());
        EXPECT_EQ(moved.get(), first);
        EXPECT_TRUE(is_open(first));
    }
    EXPECT_FALSE(is_open(first)) << "the moved-to owner closes it";

    const int second = open_null();
    // Opened before the reset, so the number of the closed second descriptor cannot be handed out
    // again before it is checked.
    const int third = open_null();
    NativeHandle held(second);
    held.reset(third);
    EXPECT_FALSE(is_open(second)) << "a replaced handle is closed";
    NativeHandle other;
    other = std::move(held);
    EXPECT_EQ(other.get(), third);
    // After the release the test owns the descriptor and has to close it itself.
    const auto kept = other.release();
    EXPECT_FALSE(other.is_open());
    EXPECT_TRUE(is_open(kept)) << "a released handle stays open";
    ::close(static_cast<int>(kept));
}
#endif

TEST(NativeHandle, AChildsPipesAreHandedOnAndClosed) {
    vokari::platform::ChildLaunch launch;
#ifdef _WIN32
    launch.program = "C:\\windows\\system32\\cmd.exe";
    launch.args = {"/c", "echo", "x"};
#else
    launch.program = "/bin/echo";
    launch.args = {"x"};
#endif
    launch.stdout_to = vokari::platform::ChildOutput::Pipe;
    auto child = vokari::platform::ChildProcess::spawn(launch);
    ASSERT_TRUE(child) << child.error().message;
    // The pipe is taken from the moved-to object, so the move has to carry the pipe along with the
    // child.
    auto moved = std::move(child).value();
    auto out = moved.take_stdout();
    ASSERT_TRUE(out && out->is_open());
    std::uint8_t buffer[16];
    std::size_t total = 0;
    for (;;) {
        auto got = out->read(buffer);
        ASSERT_TRUE(got);
        // A read of zero bytes is the end of the stream. Output may arrive in several pieces, so
        // the loop adds them up instead of trusting one read.
        if (*got == 0) break;
        total += *got;
    }
    EXPECT_GE(total, 1u);
    out->close();
    EXPECT_FALSE(out->is_open());
    EXPECT_TRUE(moved.wait());
}

}  // namespace
