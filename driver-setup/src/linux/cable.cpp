// VB-CABLE on the sound server: a null sink tagged with the cable's hardware id stands for the
// driver's device node and its render endpoint, a remap source on the sink's monitor for its
// capture endpoint. Installing loads the two modules.
#include <algorithm>
#include <map>
#include <optional>

#include "vokari/small_programs/pulse_connection.hpp"
#include "vokari/cables/cable_names.hpp"
#include "vokari/driver_setup/setup.hpp"

namespace vokari::driver_setup {

namespace {

namespace pulse = small_programs::pulse;
using cables::kVbCable;

constexpr std::chrono::seconds kServerLimit{10};

struct Device {
    std::uint32_t index = 0;
    std::string name;
    std::uint8_t channels = 0;
    std::uint32_t rate = 0;
    std::uint32_t owner_module = PA_INVALID_INDEX;
    std::uint32_t monitor_of_sink = PA_INVALID_INDEX;  // sources only
    std::map<std::string, std::string> props;

    std::string prop(std::string_view key) const {
        const auto it = props.find(std::string(key));
        return it == props.end() ? std::string() : it->second;
    }
};

template <class Info>
Device device_of(const Info& info) {
    Device d;
    d.index = info.index;
    d.name = info.name != nullptr ? info.name : "";
    d.channels = info.sample_spec.channels;
    d.rate = info.sample_spec.rate;
    d.owner_module = info.owner_module;
    void* state = nullptr;
    while (const char* key = pa_proplist_iterate(info.proplist, &state)) {
        const char* value = pa_proplist_gets(info.proplist, key);
        if (value != nullptr) d.props[key] = value;
    }
    return d;
}

struct Snapshot {
    std::vector<Device> sinks;
    std::vector<Device> sources;
};

Result<std::unique_ptr<pulse::Connection>, Error> connect(pulse::Clock::time_point deadline) {
    return pulse::Connection::open("vokari-driver-setup", deadline, "the sound server did not answer", ErrorCode::DriverSetup);
}

Result<Snapshot, Error> snapshot(pulse::Connection& c, pulse::Clock::time_point deadline) {
    Snapshot s;
    const bool sinks = c.complete(pa_context_get_sink_info_list(
                                      c.context(),
                                      [](pa_context*, const pa_sink_info* info, int eol, void* user) {
                                          if (eol == 0 && info != nullptr) {
                                              static_cast<Snapshot*>(user)->sinks.push_back(device_of(*info));
                                          }
                                      },
                                      &s),
                                  deadline);
    const bool sources = sinks && c.complete(pa_context_get_source_info_list(
                                                 c.context(),
                                                 [](pa_context*, const pa_source_info* info, int eol, void* user) {
                                                     if (eol == 0 && info != nullptr) {
                                                         Device d = device_of(*info);
                                                         d.monitor_of_sink = info->monitor_of_sink;
                                                         static_cast<Snapshot*>(user)->sources.push_back(std::move(d));
                                                     }
                                                 },
                                                 &s),
                                             deadline);
    if (!sources) return Err(failure(cables::kSoundServerUnlisted));
    return s;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
               return fold(x) == fold(y);
           });
}

std::vector<const Device*> cable_nodes(const Snapshot& s) {
    std::vector<const Device*> nodes;
    for (const auto& sink : s.sinks) {
        if (equal_ignoring_ascii_case(sink.prop(cables::kHardwareIdProperty), kVbCable.hardware_id)) {
            nodes.push_back(&sink);
        }
    }
    return nodes;
}

audio::AudioDevice endpoint_of(const Device& d, audio::DeviceDirection direction) {
    return {d.name, d.prop(cables::kDescriptionProperty), d.rate, d.channels, direction, false};
}

std::string properties(std::string_view description, std::string_view form_factor) {
    return "\"device.description='" + std::string(description) + "' " + std::string(cables::kFormFactorProperty) + "=" +
           std::string(form_factor) + " " + std::string(cables::kHardwareIdProperty) + "=" +
           std::string(kVbCable.hardware_id) + "\"";
}

std::optional<std::uint32_t> load_module(pulse::Connection& c, const char* name, const std::string& argument,
                                         pulse::Clock::time_point deadline) {
    std::optional<std::uint32_t> loaded;
    const bool done = c.complete(pa_context_load_module(
                                     c.context(), name, argument.c_str(),
                                     [](pa_context*, std::uint32_t index, void* user) {
                                         if (index != PA_INVALID_INDEX) *static_cast<std::optional<std::uint32_t>*>(user) = index;
                                     },
                                     &loaded),
                                 deadline);
    return done ? loaded : std::nullopt;
}

// A load the server answered with a refusal (it runs, but loads no module: module loading is
// switched off, or it is not allowed to us) is told apart from a server that is gone.
Error load_failure(const pulse::Connection& c, const std::string& what) {
    const int code = pa_context_errno(c.context());
    const bool refused = !c.failed() && (code == PA_ERR_MODINITFAILED || code == PA_ERR_ACCESS ||
                                         code == PA_ERR_NOTSUPPORTED || code == PA_ERR_NOTIMPLEMENTED);
    return refused ? Error(ErrorCode::DriverSetupRefused, what + ": " + c.error_text()) : failure(what + ": " + c.error_text());
}

// The cable's capture end: a remap source on the monitor of the sink `master`.
bool load_capture_end(pulse::Connection& c, std::string_view master, pulse::Clock::time_point deadline) {
    const std::string source_args = "source_name=" + std::string(kVbCable.source_name) + " master=" +
                                    std::string(master) + ".monitor source_properties=" +
                                    properties(kVbCable.source_description, "microphone");
    return load_module(c, "module-remap-source", source_args, deadline).has_value();
}

}  // namespace

// Sinks are render endpoints; sources are capture endpoints except the sinks' monitors, which
// have no endpoint of their own.
Result<std::vector<audio::AudioDevice>, Error> list_audio_endpoints() {
    const auto deadline = pulse::Clock::now() + kServerLimit;
    auto c = connect(deadline);
    if (!c) return Err(failure(cables::kSoundServerUnreachable));
    VOKARI_TRY(const Snapshot s, snapshot(**c, deadline));
    std::vector<audio::AudioDevice> out;
    for (const auto& source : s.sources) {
        if (source.monitor_of_sink == PA_INVALID_INDEX) out.push_back(endpoint_of(source, audio::DeviceDirection::Input));
    }
    for (const auto& sink : s.sinks) out.push_back(endpoint_of(sink, audio::DeviceDirection::Output));
    return out;
}

Result<Outcome, Error> install_vbcable(const std::filesystem::path&) {
    const auto deadline = pulse::Clock::now() + kServerLimit;
    VOKARI_TRY(auto c, connect(deadline));
    // A cable that appeared since the detection is judged, never replaced.
    VOKARI_TRY(const Snapshot s, snapshot(*c, deadline));
    const auto nodes = cable_nodes(s);
    if (!nodes.empty()) {
        if (nodes.front()->prop(cables::kDevnodeStatusProperty).empty()) return Outcome{false};
        return Err(failure("Existing VB-CABLE device is not healthy; check Device Manager or restart Windows. "
                           "No driver was replaced."));
    }
    const std::string sink_args = "sink_name=" + std::string(kVbCable.sink_name) +
                                  " rate=48000 channels=2 sink_properties=" +
                                  properties(kVbCable.sink_description, "speaker");
    const auto sink = load_module(*c, "module-null-sink", sink_args, deadline);
    if (!sink) return Err(load_failure(*c, "register cable device"));
    if (!load_capture_end(*c, kVbCable.sink_name, deadline)) {
        Error why = load_failure(*c, "install signed cable");
        // Undo the half that was made, as a failed driver update removes its new device.
        (void)c->complete(pa_context_unload_module(c->context(), *sink, nullptr, nullptr), deadline);
        return Err(std::move(why));
    }
    return Outcome{false};
}

// The cable's device (its sink) is there without its capture end: the module that was unloaded is
// loaded again, on the sink that is there; the sink itself is never replaced.
Result<Outcome, Error> complete_vbcable(const std::filesystem::path&) {
    const auto deadline = pulse::Clock::now() + kServerLimit;
    VOKARI_TRY(auto c, connect(deadline));
    VOKARI_TRY(const Snapshot s, snapshot(*c, deadline));
    const auto nodes = cable_nodes(s);
    if (nodes.size() != 1) return Outcome{true};
    const Device& node = *nodes.front();
    const bool capture_there = std::any_of(s.sources.begin(), s.sources.end(), [&](const Device& source) {
        return source.monitor_of_sink == PA_INVALID_INDEX &&
               equal_ignoring_ascii_case(source.prop(cables::kHardwareIdProperty), kVbCable.hardware_id);
    });
    if (capture_there) return Outcome{true};
    if (!load_capture_end(*c, node.name, deadline)) return Err(load_failure(*c, "install signed cable"));
    return Outcome{false};
}

}  // namespace vokari::driver_setup
