#pragma once
// What every journey case sets up around the program: its own folder, the test CA the program
// trusts, the speech that the microphone and the meeting play, recordings of the sinks, and the
// program's process, ended with the case.
#include <cstdlib>
#include <iostream>
#include <random>

#include <gtest/gtest.h>

#include "journey_support.hpp"
#include "vokari/peers/test_ca.hpp"

namespace vokari::journey {

class JourneyFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "no test audio server (scripts/start-test-audio.sh)";
        if (!fs::exists(VOKARI_JOURNEY_PROGRAM)) {
            if (std::getenv("VOKARI_JOURNEY_REQUIRED")) FAIL() << "no journey program: run scripts/journey-build.sh";
            GTEST_SKIP() << "no journey program at " << VOKARI_JOURNEY_PROGRAM << " (scripts/journey-build.sh)";
        }
        dir = fs::temp_directory_path() / ("vokari-journey-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir / "home");
        // The program trusts the file VOKARI_DEV_TRUST_PEM names: the CA of this process's fakes.
        std::ofstream(dir / "trust.pem") << vokari::peers::TestCa::shared().cert_pem();
        speech = dir / "speech.wav";
        meeting = dir / "meeting.wav";
        ASSERT_EQ(run({"espeak-ng", "-w", speech.string(), "你好，今天的会议现在开始。"}), 0);
        ASSERT_EQ(run({"espeak-ng", "-v", "en", "-w", meeting.string(), "Good morning, can you hear me?"}), 0);
    }
    void TearDown() override {
        if (program.started()) program.kill_now();
        for (auto& r : recorders) r.second.terminate();
        if (!dir.empty() && !std::getenv("VOKARI_JOURNEY_KEEP") && !HasFailure()) fs::remove_all(dir);
        if (!dir.empty() && HasFailure()) std::cout << "journey files kept in " << dir << std::endl;
    }

    int run(const std::vector<std::string>& args) {
        Process p(args, {}, dir / "tool.out", dir / "tool.err", true);
        return p.wait_exit(60s).value_or(-1);
    }

    // A recording of what a sink plays, raw 48 kHz mono.
    void record(const std::string& monitor) {
        recorders.emplace(monitor, Process({"parec", "--raw", "--format=s16le", "--rate=48000", "--channels=1",
                                            "--latency-msec=20", "--device=" + monitor},
                                           {}, dir / (monitor + ".raw"), dir / (monitor + ".err"), true));
    }
    std::size_t heard(const std::string& monitor, double hz) {
        return tone_frames(read_raw(dir / (monitor + ".raw")), hz);
    }

    // The speaker talks into the microphone and the meeting plays on the headphones, again and
    // again while `until` does not hold.
    bool speak_until(const std::function<bool()>& until, Clock::duration limit) {
        std::optional<Process> mic, bus;
        return wait_for(
            [&] {
                if (until()) return true;
                if (!mic || !mic->running())
                    mic.emplace(std::vector<std::string>{"paplay", "--device=test_mic_feed", speech.string()},
                                std::map<std::string, std::string>{}, dir / "mic.out", dir / "mic.err", true);
                if (!bus || !bus->running())
                    bus.emplace(std::vector<std::string>{"paplay", "--device=headset_a", meeting.string()},
                                std::map<std::string, std::string>{}, dir / "bus.out", dir / "bus.err", true);
                return false;
            },
            limit, 250ms);
    }


    fs::path dir, speech, meeting;
    Process program;
    std::map<std::string, Process> recorders;
};

}  // namespace vokari::journey
