#pragma once
// What the simulated SDK is set up with: its devices, its microphone and the media hub to reach.
// Read from the JSON file that "VOKARI_SIM_RTC_SETTINGS" names, else the defaults below.
#include <cstdint>
#include <string>
#include <vector>

namespace vokari::sim_rtc {

struct SimDevice {
    std::string name;
    std::string id;
};

struct SimSettings {
    std::vector<SimDevice> playout{{"Simulated Speakers", "sim-playout"}};
    std::vector<SimDevice> recording{{"Simulated Microphone", "sim-recording"}};
    std::string hub_host = "127.0.0.1";
    std::uint16_t hub_port = 0;  // 0: no hub, connections fail
    double tone_hz = 440.0;
    double tone_level = 0.25;
    // 48 kHz mono samples of a WAV file used as the microphone, looped; empty: the tone.
    std::vector<std::int16_t> recording_samples;
    // Where the playout thread appends what it pulls, raw 48 kHz mono 16-bit (the left channel),
    // so that a test can hear the SDK's speakers; empty: pulled frames are dropped.
    std::string playout_record;
    bool service_init_fails = false;
    // An SDK thread that stalls: this long after a connection joined it holds the next
    // `stall_blocks` received blocks and then hands them over at once, more than a poll takes.
    // Negative: never.
    double stall_after_s = -1;
    std::size_t stall_blocks = 300;
};

// False when the named file is unreadable or malformed.
bool load_settings(SimSettings& settings);

}  // namespace vokari::sim_rtc
