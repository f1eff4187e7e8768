#include "vokari/audio_host/command.hpp"

#include <array>
#include <limits>
#include <map>

#include <nlohmann/json.hpp>

#include "vokari/core/utf8.hpp"

namespace vokari::audio_host {

Error failure(std::string text) { return Error(ErrorCode::AudioHost, std::move(text)); }

std::optional<std::uint64_t> parse_unsigned(std::string_view text, std::uint64_t max) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (max - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

namespace {

constexpr std::array<std::string_view, 4> kFlags = {"--target", "--exclude-pids", "--expected-exe", "--expected-start"};

std::optional<std::uint32_t> positive_pid(std::string_view text) {
    const auto v = parse_unsigned(text, std::numeric_limits<std::uint32_t>::max());
    if (!v || *v == 0) return std::nullopt;
    return static_cast<std::uint32_t>(*v);
}

}  // namespace

Result<HostCommand, Error> parse_arguments(const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "--list") return HostCommand{true, {}};
    if (args.size() % 2 != 0) return Err(failure("arguments must be flag/value pairs"));
    std::map<std::string_view, std::string_view> values;
    for (std::size_t i = 0; i < args.size(); i += 2) {
        const std::string_view flag = args[i];
        bool known = false;
        for (auto f : kFlags) known = known || f == flag;
        if (!known || values.contains(flag)) return Err(failure("unknown or duplicate argument"));
        values[flag] = args[i + 1];
    }
    const auto value = [&](std::string_view flag) -> std::optional<std::string_view> {
        const auto it = values.find(flag);
        if (it == values.end()) return std::nullopt;
        return it->second;
    };

    CaptureRequest request;
    const auto excluded = value("--exclude-pids");
    if (!excluded) return Err(failure("one excluded parent PID is required"));
    const auto excluded_pid = positive_pid(*excluded);
    if (!excluded_pid) return Err(failure("exactly one positive excluded PID is required"));
    request.excluded_pid = *excluded_pid;

    const auto target = value("--target");
    if (!target) return Err(failure("target is required"));
    const auto exe = value("--expected-exe");
    const auto start = value("--expected-start");
    if (*target == "system") {
        if (exe || start) return Err(failure("process identity is not valid for system capture"));
        return HostCommand{false, std::move(request)};
    }
    constexpr std::string_view kPidPrefix = "pid:";
    const auto target_pid =
        target->starts_with(kPidPrefix) ? positive_pid(target->substr(kPidPrefix.size())) : std::nullopt;
    if (!target_pid) return Err(failure("target must be system or pid:N"));
    request.target_pid = *target_pid;
    if (!exe || exe->empty()) return Err(failure("expected executable is required"));
    request.expected_exe = std::string(*exe);
    const auto start_time = start ? parse_unsigned(*start, std::numeric_limits<std::uint64_t>::max()) : std::nullopt;
    if (!start_time || *start_time == 0) return Err(failure("expected process creation time is required"));
    request.expected_start = *start_time;
    return HostCommand{false, std::move(request)};
}

std::string error_event(std::string_view message) {
    // Members in name order; a text that is not UTF-8 is mended rather than refused.
    nlohmann::ordered_json event;
    event["code"] = "capture_failed";
    event["event"] = "error";
    event["message"] = utf8::replace_invalid(message);
    return event.dump();
}

std::string format_event(std::string_view backend) {
    nlohmann::ordered_json event;
    event["backend"] = std::string(backend);
    event["channels"] = 1;
    event["event"] = "format";
    event["sampleFormat"] = "s16le";
    event["sampleRate"] = 48000;
    return event.dump();
}

}  // namespace vokari::audio_host
