// The audio host's event lines on its standard error, read as the listen capture reads them from
// the child's pipe. Whatever the bytes, reading must not crash, and the capture's rate is never
// set to 0.
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "devices/host_capture.hpp"

namespace {

using namespace vokari::devices;

// Effects run at once: the reader's calls are what is fuzzed.
struct Link final : ListenSessionLink {
    void renew_listen_if_current(const vokari::audio::GenerationCell&, std::uint64_t) override {}
    void post_to_ui(std::function<void()> effect) override { effect(); }
    void show_capture_loss(CaptureLoss) override {}
    void listen_source_lost() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    // Written from a thread, so that input longer than the pipe holds does not block.
    std::thread writer([&] {
        std::size_t done = 0;
        while (done < size) {
            const auto n = ::write(fds[1], data + done, size - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fds[1]);
    });
    const auto selection = vokari::audio::make_generation_cell(1);
    audio_sources::ReaderContext context{selection, 1, std::make_shared<std::atomic<bool>>(false),
                                         std::make_shared<Link>(),
                                         std::make_shared<std::atomic<std::uint32_t>>(48000)};
    audio_sources::read_host_events(context, vokari::platform::PipeReader(static_cast<std::intptr_t>(fds[0])));
    writer.join();
    if (context.sample_rate->load() == 0) {
        std::fprintf(stderr, "the capture's rate was set to 0\n");
        std::abort();
    }
    return 0;
}
