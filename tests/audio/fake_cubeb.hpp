#pragma once
// libcubeb stand-ins for what a real sound server cannot do: a failing enumeration, devices with
// 64 or 17 channels, a null device handle, a refused start, hand-driven state changes.
#include <cubeb/cubeb.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "vokari/audio/cubeb_functions.hpp"

namespace vokari::audio::test {

struct FakeDevice {
    std::string id;
    std::string name;
    std::uint32_t channels = 2;
    std::uint32_t rate = 48000;
    cubeb_device_state state = CUBEB_DEVICE_STATE_ENABLED;
    bool null_handle = false;
    bool has_id = true;
};

struct FakeStream {
    cubeb_stream_params params{};
    std::uint32_t latency = 0;
    bool output = false;
    const void* device = nullptr;
    cubeb_data_callback data = nullptr;
    cubeb_state_callback state = nullptr;
    void* user = nullptr;
};

// One fake sound server per test process; tests set it up before starting a controller.
struct FakeCubeb {
    std::string backend = "fake";     // read once, when a controller starts
    std::vector<FakeDevice> devices;  // offered for both directions
    int enumerate_result = CUBEB_OK;
    int preferred_result = CUBEB_OK;
    std::uint32_t preferred_rate = 44100;
    int min_latency_result = CUBEB_OK;
    std::uint32_t min_latency = 0;
    int stream_init_result = CUBEB_OK;
    int start_result = CUBEB_OK;
    int starts = 0;  // stream_start calls, kept apart from `calls`
    std::vector<FakeStream> streams;  // every stream created, in order
    std::vector<std::string> calls;   // "stream_destroy", "destroy", ...

    static FakeCubeb& get();
    void reset();
    std::vector<std::string> calls_snapshot();
    FakeStream last_stream();
    std::mutex mutex;
};

CubebFunctions fake_functions();

}  // namespace vokari::audio::test
