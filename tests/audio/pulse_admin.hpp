#pragma once
// A small synchronous client of the test sound server for what the tests must do to it: load and
// unload their own null sinks, find and kill the stream of a sink.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vokari::audio::test {

// True when the test sound server is configured (PULSE_SERVER set).
bool have_sound_server();

class PulseAdmin {
public:
    PulseAdmin();
    ~PulseAdmin();
    PulseAdmin(const PulseAdmin&) = delete;
    PulseAdmin& operator=(const PulseAdmin&) = delete;

    bool connected() const { return context_ != nullptr; }
    std::optional<std::uint32_t> load_module(const std::string& name, const std::string& arguments);
    bool unload_module(std::uint32_t index);
    // The sink inputs playing into the named sink.
    std::vector<std::uint32_t> sink_inputs_of(const std::string& sink_name);
    bool kill_sink_input(std::uint32_t index);

private:
    void* mainloop_ = nullptr;
    void* context_ = nullptr;
};

// A null sink of the test's own, named uniquely, unloaded at the end of the test.
class TestSink {
public:
    TestSink(PulseAdmin& admin, const std::string& tag, std::uint32_t rate, std::uint32_t channels = 2);
    ~TestSink();
    bool loaded() const { return module_.has_value(); }
    const std::string& name() const { return name_; }
    std::string monitor() const { return name_ + ".monitor"; }
    // Unloads and loads the sink again under the same name at another rate.
    bool reload(std::uint32_t rate);
    void unload();
    bool load(std::uint32_t rate);

private:
    PulseAdmin& admin_;
    std::string name_;
    std::uint32_t channels_;
    std::optional<std::uint32_t> module_;
};

}  // namespace vokari::audio::test
