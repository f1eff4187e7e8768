#include "vokari/platform/format_policy.hpp"

#include <algorithm>
#include <chrono>
#include <regex>
#include <thread>

#include "pulse_session.hpp"

namespace vokari::platform {
namespace {

struct Found {
    pulse::DeviceInfo info;
    bool is_sink = false;
};

std::optional<Found> find(pulse::Session& s, std::string_view id) {
    if (auto sinks = s.sinks()) {
        for (auto& k : *sinks) {
            if (k.name == id) return Found{k, true};
        }
    }
    if (auto sources = s.sources()) {
        for (auto& k : *sources) {
            if (k.name == id && !k.monitor_of_sink) return Found{k, false};
        }
    }
    return std::nullopt;
}

// The sound server keeps one sample format per device: it is both the device and the mix format.
WaveFormat wave_format(const pulse::DeviceInfo& d, const std::string& sample_format) {
    if (sample_format == "float32le") {
        WaveFormat f = WaveFormat::pcm(d.channels, d.rate, 32);
        f.bytes[0] = 3;  // IEEE float
        return f;
    }
    const std::uint16_t bits = sample_format == "s24le" ? 24 : sample_format == "s32le" ? 32 : 16;
    return WaveFormat::pcm(d.channels, d.rate, bits);
}

std::string format_name(const WaveFormat& f) {
    if (f.tag() == 3) return "float32le";
    return f.bits() == 24 ? "s24le" : f.bits() == 32 ? "s32le" : "s16le";
}

// Replaces or appends a top-level key=value of a module argument.
std::string with_argument(std::string args, const std::string& key, const std::string& value) {
    const std::regex re("(^|\\s)" + key + "=[^\\s\"]+");
    if (std::regex_search(args, re)) return std::regex_replace(args, re, "$1" + key + "=" + value);
    return args + " " + key + "=" + value;
}

// A source on this sink's monitor follows the sink's new format (a format of its own would make
// the server switch the sink back to it).
std::string following_master(std::string args) {
    for (const char* key : {"rate", "channels", "format"}) {
        args = std::regex_replace(args, std::regex(std::string("(^|\\s)") + key + "=[^\\s\"]+"), "");
    }
    return args;
}

// The server answers an unload before it frees the module. A null sink loaded meanwhile under the
// same name is registered as "name.2", and the cable's own name is gone for good once the old one
// is freed. Waits, bounded, until none of these modules is listed; past the bound
// the reload is tried anyway, which at worst leaves what it left before.
void wait_until_unloaded(pulse::Session& s, const std::vector<std::uint32_t>& indexes) {
    for (int i = 0; i < 500; ++i) {
        auto modules = s.modules();
        if (!modules) return;
        const bool listed = std::any_of(modules->begin(), modules->end(), [&](const pulse::ModuleInfo& m) {
            return std::find(indexes.begin(), indexes.end(), m.index) != indexes.end();
        });
        if (!listed) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

class PulseFormatPolicy final : public FormatPolicy {
public:
    Result<WaveFormat, Error> device_format(std::string_view id) override { return read(id); }
    Result<WaveFormat, Error> mix_format(std::string_view id) override { return read(id); }
    bool supports(std::string_view, const WaveFormat& f) override {
        return f.channels() == 2 && ((f.tag() == 1 && (f.bits() == 16 || f.bits() == 24 || f.bits() == 32)) ||
                                     (f.tag() == 3 && f.bits() == 32));
    }
    Result<void, Error> set_format(std::string_view id, const WaveFormat& device, const WaveFormat&) override {
        auto s = pulse::Session::connect("vokari-format");
        if (!s) return Err(ErrorCode::SoundServerUnreachable, "Cannot reach the sound server");
        auto found = find(*s, id);
        auto modules = s->modules();
        if (!found || !modules) return Err(ErrorCode::AudioEndpointNotFound, "Endpoint not found: " + std::string(id));
        const pulse::ModuleInfo* own = nullptr;
        std::vector<pulse::ModuleInfo> dependents;  // remap sources on this sink's monitor
        for (const auto& m : *modules) {
            if (m.index == found->info.owner_module) own = &m;
            if (found->is_sink && m.argument.find("master=" + found->info.name + ".monitor") != std::string::npos) {
                dependents.push_back(m);
            }
        }
        if (!own) return Err(ErrorCode::AudioFormatNotSet, "Endpoint has no module of its own: " + std::string(id));
        std::string args = with_argument(own->argument, "rate", std::to_string(device.rate()));
        args = with_argument(args, "channels", std::to_string(device.channels()));
        args = with_argument(args, "format", format_name(device));
        const pulse::ModuleInfo original = *own;
        std::vector<std::uint32_t> unloaded;
        for (const auto& d : dependents) {
            if (s->unload_module(d.index)) unloaded.push_back(d.index);
        }
        if (!s->unload_module(original.index)) return Err(ErrorCode::AudioFormatNotSet, "Unload module: " + s->last_error());
        unloaded.push_back(original.index);
        wait_until_unloaded(*s, unloaded);
        std::string error;
        if (!s->load_module(original.name, args)) {
            error = "Load module: " + s->last_error();
            s->load_module(original.name, original.argument);
        }
        for (const auto& d : dependents) s->load_module(d.name, following_master(d.argument));
        if (!error.empty()) return Err(ErrorCode::AudioFormatNotSet, error);
        return {};
    }

private:
    Result<WaveFormat, Error> read(std::string_view id) {
        auto s = pulse::Session::connect("vokari-format");
        if (!s) return Err(ErrorCode::SoundServerUnreachable, "Read audio format: Cannot reach the sound server");
        auto found = find(*s, id);
        if (!found) return Err(ErrorCode::AudioEndpointNotFound, "Read audio format: endpoint not found");
        return wave_format(found->info, found->info.sample_format);
    }
};

}  // namespace

Result<std::unique_ptr<FormatPolicy>, Error> open_format_policy() {
    return std::unique_ptr<FormatPolicy>(std::make_unique<PulseFormatPolicy>());
}

Result<void, Error> check_engine_format(const std::vector<std::string>& ids) {
    auto s = pulse::Session::connect("vokari-format");
    if (!s) return Err(ErrorCode::SoundServerUnreachable, "Cannot reach the sound server");
    for (const auto& id : ids) {
        auto found = find(*s, id);
        if (!found) return Err(ErrorCode::AudioEndpointNotFound, "Endpoint not found: " + id);
        if (found->info.rate != 48000 || found->info.channels != 2) {
            return Err(ErrorCode::AudioEngineFormatMismatch, "Audio engine format did not update to stereo 48 kHz");
        }
    }
    return {};
}

}  // namespace vokari::platform
