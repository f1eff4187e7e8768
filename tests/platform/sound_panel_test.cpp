#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "test_env.hpp"
#include "vokari/platform/launch.hpp"

using namespace vokari;
using vokari::testing::EnvGuard;
using vokari::testing::spit;
using vokari::testing::TempDir;

#ifndef _WIN32
// A program of the same name earlier on the search path must never be the one that opens: the
// sound settings and the microphone settings come from the system's own folder.
TEST(SoundPanel, ProgramComesFromTheSystemFolderNotTheSearchPath) {
    TempDir dir;
    const auto marker = dir.path() / "ran";
    const auto impostor = dir.path() / "pavucontrol";
    spit(impostor, "#!/bin/sh\ntouch '" + marker.string() + "'\n");
    ASSERT_EQ(::chmod(impostor.c_str(), 0755), 0);
    EnvGuard env;
    env.set("PATH", dir.path().string());
    // A real panel found in the system folder has no display to stay open on.
    env.unset("DISPLAY");
    env.unset("WAYLAND_DISPLAY");

    for (auto start : {&platform::start_sound_control_panel, &platform::start_microphone_privacy_settings}) {
        auto started = start();
        if (started) platform::reap_child(started.value());
        else {
            EXPECT_EQ(started.error().code, ErrorCode::SoundSettingsNotInstalled);
            EXPECT_EQ(started.error().message, "The sound control panel (pavucontrol) is not installed");
        }
        EXPECT_FALSE(std::filesystem::exists(marker));
    }
}
#endif
