// The start-up's step record: each step measured from the end of the one before.
#include <gtest/gtest.h>

#include <chrono>

#include "startup/startup_lines.hpp"

namespace {

using namespace std::chrono_literals;
using vokari::startup::StartupSteps;

TEST(StartupSteps, EachStepCountsFromTheEndOfTheOneBefore) {
    const StartupSteps::Clock::time_point began{};
    StartupSteps steps(began);
    EXPECT_EQ(steps.line(), "VOKARI_STARTUP_STEPS");
    steps.mark("services", began + 40ms);
    steps.mark("window", began + 250ms);
    // A step that ends in the same instant, and one under a millisecond, count as 0.
    steps.mark("bind", began + 250ms);
    steps.mark("engine", began + 250ms + 900us);
    steps.mark("first_frame", began + 1251ms);
    EXPECT_EQ(steps.line(), "VOKARI_STARTUP_STEPS services_ms=40 window_ms=210 bind_ms=0 engine_ms=0 first_frame_ms=1000");
}

}  // namespace
