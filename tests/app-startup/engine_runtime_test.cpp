// The engine runtime's threads carry one name, so that a session's cost by thread tells the
// engine's share from the rest.
#include "startup/engine_runtime.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "eventually.hpp"

namespace vokari {
namespace {

#ifdef __linux__
// Linux lists each thread of the process as a folder whose comm file holds its name. The kernel
// cuts names to 15 characters, so a longer one would never match. A thread that ends during the
// walk fails the read and is not counted.
int threads_named(std::string_view name) {
    int n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name) ++n;
    }
    return n;
}

TEST(EngineRuntime, EveryWorkerCarriesTheEngineName) {
    using namespace std::chrono_literals;
    for (unsigned workers : {1u, 2u}) {
        SCOPED_TRACE(workers);
        engine::SessionAssembly session{engine::SessionOptions{}};
        // The counts below are exact, so no thread of the previous pass may be left over.
        ASSERT_EQ(threads_named(wiring::kEngineThreadName), 0);
        auto runtime = wiring::EngineRuntime::start(session, workers);
        ASSERT_TRUE(runtime) << runtime.error().message;
        EXPECT_TRUE(test::eventually([&] { return threads_named(wiring::kEngineThreadName) == static_cast<int>(workers); }));
        EXPECT_TRUE((*runtime)->stop_and_wait(20s));
        // A finished thread can stay listed briefly, hence the polling.
        EXPECT_TRUE(test::eventually([&] { return threads_named(wiring::kEngineThreadName) == 0; }));
    }
}
#endif

}  // namespace
}  // namespace vokari
