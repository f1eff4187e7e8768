// The microphone privacy page is opened by its full system path: a program of that name earlier
// on the search path is never run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "vokari/platform/launch.hpp"

namespace vokari::voices {
namespace privacy_cases {

TEST(MicrophonePrivacyPage, SearchPathCannotChooseTheProgram) {
    const auto dir = std::filesystem::temp_directory_path() / ("vokari-path-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto marker = dir / "ran";
    const auto planted = dir / "pavucontrol";
    std::ofstream(planted) << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
    ::chmod(planted.c_str(), 0755);
    const char* old = std::getenv("PATH");
    const std::string saved = old ? old : "";
    ::setenv("PATH", (dir.string() + ":" + saved).c_str(), 1);
    auto started = platform::start_microphone_privacy_settings();
    ::setenv("PATH", saved.c_str(), 1);
    if (started) platform::reap_child(*started);
    EXPECT_FALSE(std::filesystem::exists(marker));
    std::filesystem::remove_all(dir);
}

}  // namespace privacy_cases
}  // namespace vokari::voices
