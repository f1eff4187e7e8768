#pragma once
// A short-lived, blocking connection to the user's sound server for introspection and module
// loading. Every call runs the private main loop until its operation completes.
#include <pulse/pulseaudio.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vokari::platform::pulse {

// A sink or source.
struct DeviceInfo {
    std::uint32_t index = 0;
    std::string name;
    std::string description;
    std::uint32_t owner_module = 0;
    std::uint32_t rate = 0;
    std::uint8_t channels = 0;
    std::map<std::string, std::string> props;
    std::string sample_format;  // "s16le", "float32le", ...
};

using SinkInfo = DeviceInfo;

struct SourceInfo : DeviceInfo {
    std::optional<std::uint32_t> monitor_of_sink;
};

struct ModuleInfo {
    std::uint32_t index = 0;
    std::string name;
    std::string argument;
};

class Session {
public:
    // Connects with the client name; nullptr when the server cannot be reached.
    static std::unique_ptr<Session> connect(const char* client_name);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    std::optional<std::vector<SinkInfo>> sinks();
    std::optional<std::vector<SourceInfo>> sources();
    std::optional<std::vector<ModuleInfo>> modules();
    std::optional<std::uint32_t> load_module(const std::string& name, const std::string& argument);
    bool unload_module(std::uint32_t index);
    // The server's cookie, new at every start of the server.
    std::optional<std::uint32_t> server_cookie();
    // The server's last error text.
    std::string last_error() const;

private:
    Session() = default;
    bool run(pa_operation* op);
    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
};

}  // namespace vokari::platform::pulse
